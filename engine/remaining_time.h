#pragma once
// The time a run has left, priced at the pace of its recent past. The work
// left is split three ways, each at its own cost as the window measured it:
// the files (opening, creating, finishing each), the bytes of small files
// (moved in small chunks, much of their time the call) and the bytes of
// large files (moved in large chunks). That work, in the workers' job time,
// is turned into wall time at the window's wall time per job time: the
// workers' own times do not say how fast the run goes (four workers sharing
// a disk each take four times as long per chunk), but their shares say what
// the run's wall time went to. A run that copied small files first and has
// large ones left thus prices their bytes at what the small files' bytes
// cost, not at what the small files cost whole; and where a small chunk's
// time is mostly its call (a fast source), at what a byte of it costs
// beside the call.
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
    std::int64_t m_nSmallChunkMicros = 0;
    std::int32_t m_nLargeCopies = 0;  // workers copying large files at the reading
    std::int64_t m_nJobMicrosInProgress = 0;
    // The sums of the smaller chunks one by one (CopyTiming's).
    std::int64_t m_nSmallChunks = 0;
    std::int64_t m_nSmallChunkBytes = 0;
    double m_fSmallChunkBytesSquared = 0;
    double m_fSmallChunkBytesMicros = 0;
};

WorkMark MarkOf(const ProgressReading& reading);

// The job micros a byte of the smaller chunks between the marks cost beside
// the cost of each chunk: the slope of a least-squares fit of their times
// against their sizes. -1 where the fit says nothing: too few chunks, sizes
// too nearly alike, a slope at or below zero, or a cost of each chunk
// beside its bytes (over a millisecond) that is a wait and not a call.
double SmallChunkByteMicros(const WorkMark& since, const WorkMark& until);

// The milliseconds of copying still ahead at `reading`, priced over the
// window between the marks `since` and `until` (the whole run's start, all
// zero, and the reading itself for the whole run so far): the files left at
// the window's job time per file, the bytes left that small files hold (as
// many per file as the run's small files held so far) at the small chunks'
// job time per byte, the rest at the large chunks' (the run's so far where
// the window holds none, else the small chunks', or where the fit of the
// small chunks says a byte costs less beside each call, that slope on one
// worker), all at the window's wall time per job time; but no sooner than
// the workers copying large files at the reading get through the large
// bytes left at that job time (a file is one worker's, however many others
// the window's small files kept busy).
// The window's wall time per job time counts the jobs in progress at its
// ends, which chunks of seconds leave uncounted for as long. A large
// chunk's bytes are counted when it ends, so the window ends at the mark
// where the count last grew, and the time since then, up to one chunk's,
// is taken off (the chunks in progress have done that much). -1 while
// nothing has been measured.
std::int64_t RemainingMillisBetween(const ProgressReading& reading, const WorkMark& since, const WorkMark& until);

// The remaining time of the readings of one run after another, each priced
// over a recent window of the run. A reading whose counts go back (a new
// run) starts the history again. Safe to call from any thread.
class CRemainingTime {
public:
    // The window: a fifth of the wall time so far, within these bounds (in
    // a run's first seconds no more than its later half), and longer where
    // it would hold fewer bytes than these (or, where no large file is
    // copied, fewer files), so that the work counted in whole chunks does
    // not sway it: a chunk more or less in a window of 16 moves the
    // estimate by a sixteenth.
    static constexpr std::int64_t kShortestWindowMicros = 3'000'000;
    static constexpr std::int64_t kLongestWindowMicros = 30'000'000;
    static constexpr std::int32_t kWindowFiles = 64;
    static constexpr std::int64_t kWindowBytes = std::int64_t{128} << 20;  // 16 chunks
    // Nothing is priced in a run's first second: its figures then tell of
    // its start (the first folders made, the worker count climbing) more
    // than of its pace, and read many times the time left.
    static constexpr std::int64_t kFirstEstimateMicros = 1'000'000;
    // The history kept: what the longest window can need.
    static constexpr std::int64_t kOldestMarkMicros = 300'000'000;
    static constexpr std::size_t kMostMarks = 4096;

    // Adds `reading` to the history and returns its remaining milliseconds
    // (-1 while nothing has been measured, and in the run's first second).
    std::int64_t Estimate(const ProgressReading& reading);

private:
    std::mutex m_lock;
    std::deque<WorkMark> m_marks;  // by wall time, oldest first
};

}  // namespace tessik
