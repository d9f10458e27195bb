#pragma once
// Run states that a test of one routine needs and no run makes by itself:
// counters already under way when a routine starts. And the options the
// routines' tests run with.
#include <cstdint>

#include "engine/run.h"

namespace tessik {

struct RunTestAccess {
    static void SetBytesCopied(Run& run, std::int64_t bytes) { run.m_nBytesCopied = bytes; }
    static void SetFilePos(Run& run, std::int32_t pos) { run.m_nFilePos = pos; }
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
