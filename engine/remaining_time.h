#pragma once
// The time a run has left, priced at the pace of its recent past: the files
// and the bytes the whole run (all its workers together) finished per second
// of wall time over the last few seconds. The workers' own chunk times do not
// say how fast the run goes: four workers sharing a disk each take four times
// as long per chunk, and how many of them are busy changes as the run goes
// (the worker count adapts; the last large file is copied by one worker).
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

// Where the prices of a reading are measured: the files over the work
// finished between two marks, the large chunks' bytes over another two. A
// chunk's time and bytes are counted when it ends, so the bytes' window ends
// at the mark where the count last grew, and the time since then, up to one
// chunk's, is taken off what is left (the chunks in progress have done that
// much of it).
struct PriceWindows {
    WorkMark m_filesSince;  // all zero: the run's start
    WorkMark m_bytesSince;
    WorkMark m_bytesUntil;
};

// The milliseconds of copying still ahead at `reading`. The pace splits each
// window's wall time between the files and the bytes of large chunks as the
// workers' time inside jobs was split over it; the bytes left beyond what
// files like those done would hold are the large chunks' to come. Where the
// bytes' window shows no large chunk they are priced at the whole run's bytes
// per second (on the long side: the small files' own cost is in it), where
// the files' window shows no finished file the files at the whole run's pace.
// -1 while nothing has been measured.
std::int64_t RemainingMillis(const ProgressReading& reading, const PriceWindows& windows);

// The remaining time of the readings of one run after another, each priced
// over a recent window of the run. A reading whose wall time goes back (a new
// run) starts the history again. Safe to call from any thread.
class CRemainingTime {
public:
    // The window: a fifth of the wall time so far, within these bounds, and
    // longer where it would hold fewer finished files or large-chunk bytes
    // than these (each kind priced over its own window).
    static constexpr std::int64_t kShortestWindowMicros = 3'000'000;
    static constexpr std::int64_t kLongestWindowMicros = 30'000'000;
    static constexpr std::int32_t kWindowFiles = 64;
    static constexpr std::int64_t kWindowChunkBytes = std::int64_t{192} << 20;  // 24 chunks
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
