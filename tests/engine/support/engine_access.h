#pragma once
// Run states that a test of one routine needs and no front end may make: the
// scanner still running while a test plays its part, counters already under
// way when a routine starts. And the options the routines' tests run with.
#include <cstdint>

#include "engine/mirror_engine.h"

namespace tessik {

struct CMirrorEngineTestAccess {
    static void SetScanning(CMirrorEngine& engine, bool scanning) { engine.m_bScanning = scanning ? 1 : 0; }
    static void SetBytesCopied(CMirrorEngine& engine, std::int64_t bytes) { engine.m_nBytesCopied = bytes; }
    static void SetFilePos(CMirrorEngine& engine, std::int32_t pos) { engine.m_nFilePos = pos; }
    static CopyTiming Timing(const CMirrorEngine& engine) { return engine.Timing(); }
    // The queue, to give it a small window and look at what it holds.
    static JobQueue& Jobs(CMirrorEngine& engine) { return engine.m_jobs; }
};

namespace test {

// The options of a run that carries security information.
inline RunOptions CopyingSecurity() {
    RunOptions options;
    options.m_bCopySecurity = true;
    return options;
}

}  // namespace test
}  // namespace tessik
