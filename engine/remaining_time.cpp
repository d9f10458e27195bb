#include "remaining_time.h"

#include <algorithm>

namespace tessik {
namespace {

// The copy's chunk: the most a worker's chunk in progress holds.
constexpr double kChunkBytes = 8.0 * 1024 * 1024;

double NonNegative(std::int64_t value) { return static_cast<double>(std::max<std::int64_t>(value, 0)); }

// The work finished between two marks.
struct Span {
    double wall, jobs, chunks, chunkBytes, files, bytes;
};

Span Between(const WorkMark& from, const WorkMark& to) {
    const double jobs = NonNegative(to.m_nJobMicros - from.m_nJobMicros);
    return {NonNegative(to.m_nWallMicros - from.m_nWallMicros),
            jobs,
            std::min(NonNegative(to.m_nChunkMicros - from.m_nChunkMicros), jobs),
            NonNegative(to.m_nChunkBytes - from.m_nChunkBytes),
            NonNegative(std::int64_t{to.m_nFilesDone} - from.m_nFilesDone),
            NonNegative(to.m_nBytesCopied - from.m_nBytesCopied)};
}

}  // namespace

WorkMark MarkOf(const ProgressReading& r) {
    const CopyTiming& t = r.m_timing;
    return {t.m_nWallMicros, t.m_nJobMicros, t.m_nChunkMicros, t.m_nChunkBytes, r.m_nBytesCopied, t.m_nFilesDone};
}

std::int64_t RemainingMillis(const ProgressReading& r, const PriceWindows& windows) {
    const WorkMark now = MarkOf(r);
    if (now.m_nWallMicros <= 0 || now.m_nJobMicros <= 0) return -1;
    const double filesDone = NonNegative(now.m_nFilesDone);
    const double filesLeft = NonNegative(std::int64_t{r.m_nToCopy} - now.m_nFilesDone);
    const double bytesLeft = NonNegative(r.m_nBytesTotal - r.m_nBytesCopied);
    // The bytes the files left would hold if they were like the files done
    // are priced with them; the rest goes through large chunks (large files
    // after many small ones).
    const double smallBytes = NonNegative(now.m_nBytesCopied - now.m_nChunkBytes);
    const double carried = filesDone > 0 ? filesLeft * smallBytes / filesDone : 0;
    const double largeLeft = std::max(bytesLeft - carried, 0.0);

    const Span run = Between(WorkMark{}, now);
    const Span files = Between(windows.m_filesSince, now);
    const Span bytes = Between(windows.m_bytesSince, windows.m_bytesUntil);
    double perFile = -1;  // wall microseconds
    double perByte = -1;
    if (files.wall > 0 && files.jobs > 0 && files.files > 0)
        perFile = files.wall * (files.jobs - files.chunks) / files.jobs / files.files;
    if (bytes.wall > 0 && bytes.jobs > 0 && bytes.chunkBytes > 0)
        perByte = bytes.wall * bytes.chunks / bytes.jobs / bytes.chunkBytes;
    if (perFile < 0 && run.files > 0) perFile = run.wall * (run.jobs - run.chunks) / run.jobs / run.files;
    // With no large chunk at all yet: the run's bytes per second.
    if (perByte < 0 && largeLeft > 0 && run.bytes > 0) perByte = run.wall / run.bytes;

    double byteTime = largeLeft * std::max(perByte, 0.0);
    if (perByte > 0 && bytes.chunkBytes > 0) {
        // The chunks in progress since the bytes' window ended have done
        // that share of the wall time of what is left, at most one chunk's.
        const double since = NonNegative(now.m_nWallMicros - windows.m_bytesUntil.m_nWallMicros);
        const double oneChunk = bytes.chunks * kChunkBytes / bytes.chunkBytes;
        const double share = bytes.jobs > 0 ? bytes.chunks / bytes.jobs : 1.0;
        byteTime = std::max(byteTime - std::min(since * share, oneChunk), 0.0);
    }
    const double left = (filesLeft * std::max(perFile, 0.0) + byteTime) / 1000.0;
    return left >= 9.2e18 ? INT64_MAX : static_cast<std::int64_t>(left);
}

std::int64_t CRemainingTime::Estimate(const ProgressReading& reading) {
    const WorkMark now = MarkOf(reading);
    std::lock_guard lock(m_lock);
    if (!m_marks.empty()) {
        const WorkMark& last = m_marks.back();
        if (now.m_nWallMicros < last.m_nWallMicros || now.m_nJobMicros < last.m_nJobMicros ||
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

    // A window is the newest that is long enough and holds enough finished
    // work that whole chunks and files do not sway it; the bytes' window
    // runs from one growth of the chunk count to another, since workers
    // copying side by side end their chunks together. A run younger than the
    // window, or one whose history holds too little of a kind (large files
    // at a crawl), prices that kind from its start.
    PriceWindows windows;
    windows.m_bytesUntil = now;
    const std::int64_t window =
        std::clamp<std::int64_t>(now.m_nWallMicros / 5, kShortestWindowMicros, kLongestWindowMicros);
    const std::size_t newest = m_marks.size() - 1;
    // The first mark that showed the chunk count it has now.
    std::size_t until = newest;
    while (until > 0 && m_marks[until - 1].m_nChunkBytes == now.m_nChunkBytes) --until;
    windows.m_bytesUntil = m_marks[until];
    bool filesFound = false;
    bool bytesFound = false;
    for (std::size_t i = newest + 1; i-- > 0 && !(filesFound && bytesFound);) {
        const WorkMark& mark = m_marks[i];
        if (!filesFound && now.m_nWallMicros - mark.m_nWallMicros >= window &&
            now.m_nFilesDone - mark.m_nFilesDone >= kWindowFiles) {
            windows.m_filesSince = mark;
            filesFound = true;
        }
        if (!bytesFound && i < until && windows.m_bytesUntil.m_nWallMicros - mark.m_nWallMicros >= window &&
            windows.m_bytesUntil.m_nChunkBytes - mark.m_nChunkBytes >= kWindowChunkBytes) {
            // Back to the first mark that showed this count.
            std::size_t first = i;
            while (first > 0 && m_marks[first - 1].m_nChunkBytes == mark.m_nChunkBytes) --first;
            windows.m_bytesSince = m_marks[first];
            bytesFound = true;
        }
    }
    return RemainingMillis(reading, windows);
}

}  // namespace tessik
