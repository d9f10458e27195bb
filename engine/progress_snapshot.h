#pragma once
// The progress of a run as one value, with everything a display shows
// already worked out: both bars ready to draw, the counters, the time and
// speed texts. The window and the command line each only lay it out.
#include <cstdint>
#include <string>

#include "platform/file_status.h"

namespace tessik {

// The range both bars have at the start of a run and when it is over (the
// end display shows them full); before the first run the engine holds
// kBarRangeBeforeFirstRun.
inline constexpr std::int32_t kBarRangeIdle = 32;
inline constexpr std::int32_t kBarRangeBeforeFirstRun = 10;

// A progress bar: 0 <= m_nPos <= m_nRange.
struct BarValue {
    std::int32_t m_nRange = 0;
    std::int32_t m_nPos = 0;
    bool operator==(const BarValue&) const = default;
};

// How long the copying took so far, as the copy workers measure it. The
// speed and the remaining time are worked out from it and the counters.
struct CopyTiming {
    // Wall time since the first job was taken (until the workers ended), less
    // the time a prompt waited for the user.
    std::int64_t m_nWallMicros = 0;
    // Time spent inside jobs, summed over the workers, less prompt waits.
    std::int64_t m_nJobMicros = 0;
    // The part of m_nJobMicros spent moving bytes in chunks large enough to
    // tell the byte rate of large files.
    std::int64_t m_nChunkMicros = 0;
    // File jobs finished, whatever their outcome.
    std::int32_t m_nFilesDone = 0;
    // The bytes the chunks of m_nChunkMicros moved.
    std::int64_t m_nChunkBytes = 0;
    // The part of m_nJobMicros spent moving bytes in the smaller chunks (the
    // small files' bytes, a large file's last piece). What is left beside
    // both goes to opening, creating, status writing and folder work, all of
    // which is reckoned per file.
    std::int64_t m_nSmallChunkMicros = 0;
    // The workers copying a file large enough for large chunks at the
    // moment of the reading.
    std::int32_t m_nLargeCopies = 0;
    // The time of the jobs in progress at the reading, summed over the
    // workers, that m_nJobMicros does not hold yet (a chunk's comes with
    // its end, the rest of a job with the job's).
    std::int64_t m_nJobMicrosInProgress = 0;
    // The smaller chunks one by one: their number, the bytes they moved,
    // and the sums of each one's bytes squared and its bytes times its
    // micros. A least-squares fit of a chunk's time against its size tells
    // the cost of a byte apart from that of a call, which on a fast source
    // is most of a small chunk's time.
    std::int64_t m_nSmallChunks = 0;
    std::int64_t m_nSmallChunkBytes = 0;
    double m_fSmallChunkBytesSquared = 0;
    double m_fSmallChunkBytesMicros = 0;
};

// What one tick reads of the run state, before any display computation. The
// values may come from slightly different moments.
struct ProgressReading {
    std::int32_t m_nChecked = 0;
    std::int32_t m_nToCopy = 0;
    std::int32_t m_nCopied = 0;
    std::int64_t m_nBytesTotal = 0;
    std::int64_t m_nBytesCopied = 0;
    std::int64_t m_nScale = 1;
    std::int32_t m_nFileRange = 0;
    std::int32_t m_nFilePos = 0;
    std::string m_strDirText;
    std::string m_strFileText;
    TimeValue m_tStart = 0;
    TimeValue m_tNow = 0;
    CopyTiming m_timing;
    bool m_bScanning = false;
    bool m_bStopped = true;
};

struct ProgressSnapshot {
    std::int32_t m_nChecked = 0;
    std::int32_t m_nToCopy = 0;
    std::int32_t m_nCopied = 0;
    std::int64_t m_nBytesTotal = 0;
    std::int64_t m_nBytesCopied = 0;
    // The overall bar: the byte counts divided by the scale.
    BarValue m_total;
    // The bar of the file being copied.
    BarValue m_file;
    std::string m_strDirText;   // the destination directory being worked on
    std::string m_strFileText;  // the destination file being copied
    std::int32_t m_nElapsedSeconds = 0;
    std::uint32_t m_nBytesPerSec = 0;  // 0 until the first copy was measured
    std::string m_strElapsed;          // "m:ss" or "h:mm:ss"
    std::string m_strRemain;           // empty while the speed is not known
    std::string m_strSpeed;            // "%d.%03dM", "%d.%03dK" or "%d"; empty while not known
    bool m_bScanning = false;          // the scan thread still runs
    bool m_bStopped = true;            // no run goes on, or a stop was asked for
};

// The display values of one reading, the remaining time priced over the
// whole run so far.
ProgressSnapshot ComposeProgress(const ProgressReading& reading);
// The same with the remaining time given (-1: not known), as a run's
// history of readings prices it (remaining_time.h).
ProgressSnapshot ComposeProgress(const ProgressReading& reading, std::int64_t remainMillis);

// The bytes copied over the wall time of copying, in bytes per second,
// capped at the 32-bit range; 0 while nothing has been measured.
std::uint32_t CopySpeed(std::int64_t bytesCopied, const CopyTiming& timing);

// The milliseconds of copying still ahead, the files and bytes left priced at
// the pace of the whole run so far (remaining_time.h prices it over a recent
// window of a run's readings). -1 while nothing has been measured.
std::int64_t RemainingMillis(const ProgressReading& reading);

// The overall bar's range and position as the run state keeps them: the
// byte counts divided by the scale (at least 1), as 32-bit numbers.
std::int32_t TotalBarUnits(std::int64_t bytes, std::int64_t scale);

}  // namespace tessik
