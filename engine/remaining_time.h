#pragma once
// The time a run has left, priced at the pace of its recent past: the bytes
// the whole run (all its workers together) moved per second of wall time
// over the last few seconds. The workers' own times do not say how fast the
// run goes: four workers sharing a disk each take four times as long per
// chunk, workers whose small files wait behind large reads add up waiting
// time, and how many of them are busy changes as the run goes (the worker
// count adapts; the last large file is copied by one worker).
#include <cstdint>
#include <deque>
#include <mutex>

#include "progress_snapshot.h"

namespace tessik {

// What a reading says of the work finished so far, by the wall time of
// copying it was taken at.
struct WorkMark {
    std::int64_t m_nWallMicros = 0;
    std::int64_t m_nJobMicros = 0;
    std::int64_t m_nChunkMicros = 0;
    std::int64_t m_nChunkBytes = 0;
    std::int64_t m_nBytesCopied = 0;
    std::int32_t m_nFilesDone = 0;
};

WorkMark MarkOf(const ProgressReading& reading);

// The milliseconds of copying still ahead at `reading`: the bytes left at
// the bytes per second of wall time between the marks `since` and `until`
// (the whole run's start, all zero, and the reading itself for the whole run
// so far); the files left at the files per second there when no byte was
// moved (empty files). A large chunk's bytes are counted when it ends, so
// the window ends at the mark where the count last grew, and the time since
// then, up to one chunk's, is taken off (the chunks in progress have done
// that much). -1 while nothing has been measured.
std::int64_t RemainingMillisBetween(const ProgressReading& reading, const WorkMark& since, const WorkMark& until);

// The remaining time of the readings of one run after another, each priced
// over a recent window of the run. A reading whose counts go back (a new
// run) starts the history again. Safe to call from any thread.
class CRemainingTime {
public:
    // The window: a fifth of the wall time so far, within these bounds, and
    // longer where it would hold fewer bytes and files than these, so that
    // the work counted in whole chunks does not sway it.
    static constexpr std::int64_t kShortestWindowMicros = 3'000'000;
    static constexpr std::int64_t kLongestWindowMicros = 30'000'000;
    static constexpr std::int32_t kWindowFiles = 64;
    static constexpr std::int64_t kWindowBytes = std::int64_t{64} << 20;  // 8 chunks
    // The history kept: what the longest window can need.
    static constexpr std::int64_t kOldestMarkMicros = 300'000'000;
    static constexpr std::size_t kMostMarks = 4096;

    // Adds `reading` to the history and returns its remaining milliseconds
    // (-1 while nothing has been measured).
    std::int64_t Estimate(const ProgressReading& reading);

private:
    std::mutex m_lock;
    std::deque<WorkMark> m_marks;  // by wall time, oldest first
};

}  // namespace tessik
