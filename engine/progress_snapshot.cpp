#include "progress_snapshot.h"

#include <algorithm>
#include <cstdint>

#include "progress_text.h"
#include "remaining_time.h"

namespace tessik {
namespace {

// A bar as a control can take it: no negative range, and a position inside
// the range even when a file grew since the scan and carried it past the end.
BarValue Bar(std::int64_t range, std::int64_t pos) {
    const std::int64_t r = std::max<std::int64_t>(range, 0);
    return {static_cast<std::int32_t>(r), static_cast<std::int32_t>(std::clamp<std::int64_t>(pos, 0, r))};
}

}  // namespace

std::uint32_t CopySpeed(std::int64_t bytesCopied, const CopyTiming& timing) {
    if (bytesCopied <= 0 || timing.m_nWallMicros <= 0) return 0;
    const double perSecond = static_cast<double>(bytesCopied) * 1e6 / static_cast<double>(timing.m_nWallMicros);
    return perSecond >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(perSecond);
}

std::int64_t RemainingMillis(const ProgressReading& r) { return RemainingMillisBetween(r, WorkMark{}, MarkOf(r)); }

std::int32_t TotalBarUnits(std::int64_t bytes, std::int64_t scale) {
    return static_cast<std::int32_t>(bytes / std::max<std::int64_t>(scale, 1));
}

ProgressSnapshot ComposeProgress(const ProgressReading& r) { return ComposeProgress(r, RemainingMillis(r)); }

ProgressSnapshot ComposeProgress(const ProgressReading& r, std::int64_t remain) {
    ProgressSnapshot s;
    s.m_nChecked = r.m_nChecked;
    s.m_nToCopy = r.m_nToCopy;
    s.m_nCopied = r.m_nCopied;
    s.m_nBytesTotal = r.m_nBytesTotal;
    s.m_nBytesCopied = r.m_nBytesCopied;
    // The position is divided in 64 bits before it is clamped, so a copy far
    // beyond the total cannot wrap around to a small number.
    const std::int64_t scale = std::max<std::int64_t>(r.m_nScale, 1);
    s.m_total = Bar(TotalBarUnits(r.m_nBytesTotal, scale), r.m_nBytesCopied / scale);
    s.m_file = Bar(r.m_nFileRange, r.m_nFilePos);
    s.m_strDirText = r.m_strDirText;
    s.m_strFileText = r.m_strFileText;
    s.m_nElapsedSeconds = static_cast<std::int32_t>(r.m_tNow - r.m_tStart);
    s.m_strElapsed = FormatTimeText(s.m_nElapsedSeconds);
    s.m_nBytesPerSec = CopySpeed(r.m_nBytesCopied, r.m_timing);
    if (remain >= 0) {
        // Rounded up, so "0:00" shows only when nothing is left.
        const std::int64_t seconds = std::max<std::int64_t>(remain, 0) / 1000 + (remain % 1000 > 0 ? 1 : 0);
        s.m_strRemain = FormatTimeText(static_cast<std::int32_t>(std::min<std::int64_t>(seconds, INT32_MAX)));
        s.m_strSpeed = FormatSpeedText(s.m_nBytesPerSec);
    }
    s.m_bScanning = r.m_bScanning;
    s.m_bStopped = r.m_bStopped;
    return s;
}

}  // namespace tessik
