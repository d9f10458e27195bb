#include "remaining_time.h"

#include <algorithm>
#include <cmath>

namespace tessik {
namespace {

// The copy's chunk: the most a worker's chunk in progress holds.
constexpr double kChunkBytes = 8.0 * 1024 * 1024;

double NonNegative(std::int64_t value) { return static_cast<double>(std::max<std::int64_t>(value, 0)); }

// A fit of the small chunks needs this many of them, and sizes that differ
// by at least this much (their spread over their mean): a few chunks, or
// chunks of one size, tell a call's cost from a byte's no better than noise.
constexpr double kFitChunks = 64;
constexpr double kFitSpread = 0.25;
// A chunk's fixed cost beyond this is no call's: a call that long waited,
// on a disk or a queue that the other workers' chunks share, and the wait
// grows with their bytes, not its own; a slope of its own bytes then says
// nothing of what a large file's bytes will cost (a disk read at 12 MB/s
// fitted a fifth of that).
constexpr double kFitLongestCallMicros = 1000;

}  // namespace

WorkMark MarkOf(const ProgressReading& r) {
    const CopyTiming& t = r.m_timing;
    return {t.m_nWallMicros, t.m_nJobMicros,   t.m_nChunkMicros,      t.m_nChunkBytes,
            r.m_nBytesCopied, t.m_nFilesDone, t.m_nSmallChunkMicros, t.m_nLargeCopies, t.m_nJobMicrosInProgress,
            t.m_nSmallChunks, t.m_nSmallChunkBytes, t.m_fSmallChunkBytesSquared, t.m_fSmallChunkBytesMicros};
}

double SmallChunkByteMicros(const WorkMark& since, const WorkMark& until) {
    const double n = NonNegative(until.m_nSmallChunks - since.m_nSmallChunks);
    if (n < kFitChunks) return -1;
    const double bytes = NonNegative(until.m_nSmallChunkBytes - since.m_nSmallChunkBytes);
    const double micros = NonNegative(until.m_nSmallChunkMicros - since.m_nSmallChunkMicros);
    const double squares = until.m_fSmallChunkBytesSquared - since.m_fSmallChunkBytesSquared;
    const double products = until.m_fSmallChunkBytesMicros - since.m_fSmallChunkBytesMicros;
    // n² times the variance of the sizes; its root over the bytes is their
    // spread over their mean.
    const double spread = n * squares - bytes * bytes;
    if (bytes <= 0 || spread <= 0 || std::sqrt(spread) < kFitSpread * bytes) return -1;
    const double slope = (n * products - bytes * micros) / spread;
    const double call = (micros - slope * bytes) / n;
    return slope > 0 && call <= kFitLongestCallMicros ? slope : -1;
}

std::int64_t RemainingMillisBetween(const ProgressReading& r, const WorkMark& since, const WorkMark& until) {
    const WorkMark now = MarkOf(r);
    if (now.m_nWallMicros <= 0 || now.m_nJobMicros <= 0) return -1;
    const double wall = NonNegative(until.m_nWallMicros - since.m_nWallMicros);
    const double job = NonNegative(until.m_nJobMicros - since.m_nJobMicros);
    const double largeMicros = NonNegative(until.m_nChunkMicros - since.m_nChunkMicros);
    const double largeBytes = NonNegative(until.m_nChunkBytes - since.m_nChunkBytes);
    const double smallMicros = NonNegative(until.m_nSmallChunkMicros - since.m_nSmallChunkMicros);
    // Every byte is moved in one chunk or another: what the large chunks did
    // not move, the small ones did.
    const double bytes = NonNegative(until.m_nBytesCopied - since.m_nBytesCopied);
    const double smallBytes = std::max(bytes - largeBytes, 0.0);
    const double files = NonNegative(std::int64_t{until.m_nFilesDone} - since.m_nFilesDone);
    const double fileMicros = std::max(job - largeMicros - smallMicros, 0.0);
    const double bytesLeft = NonNegative(r.m_nBytesTotal - until.m_nBytesCopied);
    const double filesLeft = NonNegative(std::int64_t{r.m_nToCopy} - until.m_nFilesDone);
    if (bytesLeft == 0 && filesLeft == 0) return 0;
    if (wall <= 0 || job <= 0 || (bytes <= 0 && files <= 0)) return -1;  // work left and no pace to price it at

    // Job micros per byte of each kind. Large files' bytes not yet seen in
    // the window go at the run's large chunks' pace, and where no large
    // chunk has ended at all at the small chunks': a large file never moves
    // its bytes slower than small files do, so that is the most it takes.
    const double runLargeBytes = NonNegative(now.m_nChunkBytes);
    double perLargeByte = largeBytes > 0      ? largeMicros / largeBytes
                          : runLargeBytes > 0 ? NonNegative(now.m_nChunkMicros) / runLargeBytes
                                              : -1;
    double perSmallByte = smallBytes > 0 ? smallMicros / smallBytes : -1;
    // The workers' time in the window, the jobs in progress at both ends
    // with it: where large chunks run for seconds, the counted job time
    // lags the wall time by theirs, and would make a window of few
    // workers out of one of many.
    const double busy = std::max(job + static_cast<double>(until.m_nJobMicrosInProgress) -
                                     static_cast<double>(since.m_nJobMicrosInProgress),
                                 job);
    const double wallPerJob = wall / busy;
    if (perLargeByte < 0) {
        perLargeByte = std::max(perSmallByte, 0.0);
        // Much of a small chunk's time is the call and not its bytes (from
        // the page cache nearly all of it), so the small chunks' cost per
        // byte makes a large file's bytes many times dearer than they are.
        // The slope of their time against their size is what a byte costs
        // the worker that moves it: the large bytes left are priced at that
        // in wall time, as though one worker moved them all. On a shared
        // disk the large files share its pace, which is what one worker
        // gets of it; on processors of their own they go sooner still.
        const double slope = SmallChunkByteMicros(since, until);
        if (slope > 0 && wallPerJob > 0) perLargeByte = std::min(perLargeByte, slope / wallPerJob);
    }
    if (perSmallByte < 0) perSmallByte = perLargeByte;
    // A window in the middle of large files may have finished none: their
    // opening and finishing go at the run's cost per file so far.
    const double runFiles = NonNegative(now.m_nFilesDone);
    const double runFileMicros = std::max(NonNegative(now.m_nJobMicros) - NonNegative(now.m_nChunkMicros) -
                                              NonNegative(now.m_nSmallChunkMicros),
                                          0.0);
    const double perFile = files > 0 ? fileMicros / files : runFiles > 0 ? runFileMicros / runFiles : 0;
    // The files left hold as many bytes in small chunks each as the run's
    // files so far; the rest of the bytes left belong to large files.
    const double smallPerFile =
        runFiles > 0 ? std::max(NonNegative(now.m_nBytesCopied) - runLargeBytes, 0.0) / runFiles : 0;
    const double smallLeft = std::min(bytesLeft, filesLeft * smallPerFile);
    const double largeJobLeft = (bytesLeft - smallLeft) * perLargeByte;
    const double jobLeft = filesLeft * perFile + smallLeft * perSmallByte + largeJobLeft;
    // The window's wall time per job time tells how many workers shared its
    // work. Large files are few: after small files, the many workers that
    // copied them side by side leave the large bytes to the few copying
    // large files, each at the job time per byte it had, and the run takes
    // no less than those few take. (Until a large chunk has ended, the small
    // chunks' job time per byte is only the most a large byte can take.)
    const double largeLanes = runLargeBytes > 0 ? NonNegative(now.m_nLargeCopies) : 0;
    const double split = std::max(jobLeft * wallPerJob, largeLanes > 0 ? largeJobLeft / largeLanes : 0.0);
    // Where workers waited on each other (small files queued behind large
    // reads on one disk), the waiting swells the job time of whatever
    // waited and the split prices it too high; the bytes left at the
    // window's bytes per second of wall time then say it better. Each of
    // the two errs only upwards where the other holds (cheaper bytes ahead
    // than the window's; waits in the window), so the lesser is taken.
    const double atWindowPace = bytes > 0 ? bytesLeft * wall / bytes : filesLeft * wall / files;
    double left = std::min(split, atWindowPace);  // microseconds, as of `until`
    // The chunks in progress since the window ended have run that long, at
    // most as long as one chunk takes its worker.
    const double oneChunk = kChunkBytes * perLargeByte;
    left = std::max(left - std::min(NonNegative(now.m_nWallMicros - until.m_nWallMicros), oneChunk), 0.0);
    left /= 1000.0;
    return left >= 9.2e18 ? INT64_MAX : static_cast<std::int64_t>(left);
}

std::int64_t CRemainingTime::Estimate(const ProgressReading& reading) {
    const WorkMark now = MarkOf(reading);
    std::lock_guard lock(m_lock);
    if (!m_marks.empty()) {
        const WorkMark& last = m_marks.back();
        if (now.m_nWallMicros < last.m_nWallMicros || now.m_nBytesCopied < last.m_nBytesCopied ||
            now.m_nFilesDone < last.m_nFilesDone || now.m_nChunkBytes < last.m_nChunkBytes)
            m_marks.clear();  // a new run
    }
    if (!m_marks.empty() && m_marks.back().m_nWallMicros == now.m_nWallMicros) {
        m_marks.back() = now;  // a prompt held the wall time still
    } else {
        m_marks.push_back(now);
    }
    // Marks beyond what any window reaches back to are not needed.
    while (m_marks.size() > kMostMarks ||
           (m_marks.size() > 2 && now.m_nWallMicros - m_marks[1].m_nWallMicros >= kOldestMarkMicros))
        m_marks.pop_front();

    if (now.m_nWallMicros < kFirstEstimateMicros) return -1;

    // Workers copying large files side by side end their chunks together,
    // and each chunk's bytes are counted as it ends: the window runs from
    // one growth of the large chunks' count to another, so that it holds
    // whole rounds of them.
    auto firstWithSameChunks = [this](std::size_t i) {
        while (i > 0 && m_marks[i - 1].m_nChunkBytes == m_marks[i].m_nChunkBytes) --i;
        return i;
    };
    // In its first seconds a run's pace still climbs (the worker count
    // adapts, the first folders are made): the window is then no more than
    // the later half of the run so far.
    const std::int64_t window =
        std::min(std::clamp<std::int64_t>(now.m_nWallMicros / 5, kShortestWindowMicros, kLongestWindowMicros),
                 now.m_nWallMicros / 2);
    const std::size_t newest = m_marks.size() - 1;
    // The window ends at the last round of large chunks where one may be in
    // progress (no longer ago than a chunk takes on the run's average, with
    // some to spare), so that both its ends lie just after a round; else
    // where the bytes copied last grew, so that between two counts the
    // estimate counts down from the last one rather than priced anew over a
    // window that grows without bytes; beyond a chunk's time or the
    // window's length nothing is in progress any more and it ends now.
    const double chunkMicros = now.m_nChunkBytes > 0 ? NonNegative(now.m_nChunkMicros) * kChunkBytes /
                                                           NonNegative(now.m_nChunkBytes)
                                                     : 0;
    auto ago = [&](std::size_t i) { return NonNegative(now.m_nWallMicros - m_marks[i].m_nWallMicros); };
    std::size_t until = newest;
    const std::size_t lastRound = firstWithSameChunks(newest);
    std::size_t lastBytes = newest;
    while (lastBytes > 0 && m_marks[lastBytes - 1].m_nBytesCopied == now.m_nBytesCopied) --lastBytes;
    // Until the run's first large chunk ends, the large files begun have
    // moved bytes that no reading counts yet, and the small files copied
    // beside them slow down for it: the window then ends where the first
    // large copy began, and the estimate counts down from there.
    std::size_t largeBegan = newest;
    while (largeBegan > 0 && m_marks[largeBegan - 1].m_nLargeCopies > 0) --largeBegan;
    if (now.m_nChunkBytes == 0 && now.m_nLargeCopies > 0 && largeBegan > 0 &&
        ago(largeBegan - 1) <= static_cast<double>(window))
        until = largeBegan - 1;
    else if (now.m_nChunkBytes > 0 && lastRound > 0 && ago(lastRound) <= 1.5 * chunkMicros)
        until = lastRound;
    else if (lastBytes > 0 && ago(lastBytes) <= std::max(1.5 * chunkMicros, static_cast<double>(window)))
        until = lastBytes;
    const WorkMark& end = m_marks[until];
    for (std::size_t i = until; i-- > 0;) {
        const WorkMark& mark = m_marks[i];
        if (end.m_nWallMicros - mark.m_nWallMicros < window) continue;
        // Enough bytes where large files are copied in the window or at its
        // end: a window of small files alone that ends where large chunks
        // are in progress holds little of their work (a chunk brings its
        // whole time when it ends), so a short one would price the run by
        // its trickle of small files. Of small files alone, enough files: a
        // window as long as their 128 MiB would reach back into the run's
        // start, whose pace still climbs.
        const std::int64_t bytes = end.m_nBytesCopied - mark.m_nBytesCopied;
        const bool large = end.m_nLargeCopies > 0 || now.m_nLargeCopies > 0 || end.m_nChunkBytes > mark.m_nChunkBytes;
        if (bytes < kWindowBytes && (large || end.m_nFilesDone - mark.m_nFilesDone < kWindowFiles)) continue;
        const std::size_t start =
            mark.m_nChunkBytes > 0 && mark.m_nChunkBytes < end.m_nChunkBytes ? firstWithSameChunks(i) : i;
        return RemainingMillisBetween(reading, m_marks[start], end);
    }
    // A run younger than the window, or one whose history holds too little
    // (large files at a crawl): priced from its start.
    return RemainingMillisBetween(reading, WorkMark{}, end);
}

}  // namespace tessik
