#include "progress_view.h"

#include <algorithm>
#include <mutex>

#include "control_ids.h"
#include "engine/mirror_engine.h"
#include "engine/progress_text.h"

namespace tessik {
namespace {

// A file that grew since the scan can carry a position past the end of its
// bar, and a negative range would mean nothing to either toolkit's bar.
BarView Bar(std::int64_t range, std::int64_t pos) {
    const auto r = static_cast<int>(std::max<std::int64_t>(range, 0));
    return {r, static_cast<int>(std::clamp<std::int64_t>(pos, 0, r))};
}

}  // namespace

ProgressReading ReadProgress(const CMirrorEngine& engine) {
    ProgressReading r;
    r.m_nBytesTotal = engine.m_nBytesTotal.load();
    r.m_nBytesCopied = engine.m_nBytesCopied.load();
    r.m_nScale = engine.m_nScale.load();
    r.m_nBytesPerSec = engine.m_nBytesPerSec.load();
    r.m_nChecked = engine.m_nChecked.load();
    r.m_nToCopy = engine.m_nToCopy.load();
    r.m_nCopied = engine.m_nCopied.load();
    r.m_tStart = engine.m_tStart.load();
    std::lock_guard lock(engine.m_statusLock);
    r.m_nFileRange = engine.m_nFileRange.load();
    r.m_nFilePos = engine.m_nFilePos.load();
    r.m_strDirText = engine.m_strDirText;
    r.m_strFileText = engine.m_strFileText;
    return r;
}

ProgressView StartView(const std::string& dest) {
    ProgressView v;
    v.m_total = {kBarRangeIdle, 0};
    v.m_file = {kBarRangeIdle, 0};
    v.m_strDirText = dest;
    return v;
}

ProgressView RunningView(const ProgressReading& r, TimeValue now) {
    ProgressView v;
    // The scanner keeps the scale large enough that the quotients fit the
    // bar's 32-bit range.
    const std::int64_t scale = std::max<std::int64_t>(r.m_nScale, 1);
    v.m_total = Bar(r.m_nBytesTotal / scale, r.m_nBytesCopied / scale);
    v.m_file = Bar(r.m_nFileRange, r.m_nFilePos);
    v.m_strDirText = r.m_strDirText;
    v.m_strFileText = r.m_strFileText;
    v.m_strChecked = std::to_string(r.m_nChecked);
    v.m_strToCopy = std::to_string(r.m_nToCopy);
    v.m_strCopied = std::to_string(r.m_nCopied);
    v.m_strElapsed = FormatTimeText(static_cast<std::int32_t>(now - r.m_tStart));
    if (r.m_nBytesPerSec != 0) {
        v.m_strRemain = FormatTimeText(RemainingSeconds(r.m_nBytesTotal, r.m_nBytesCopied, r.m_nBytesPerSec));
        v.m_strSpeed = FormatSpeedText(r.m_nBytesPerSec);
    }
    return v;
}

EndView FinishedView(const ProgressReading& r) {
    return {std::to_string(r.m_nChecked), std::to_string(r.m_nToCopy), std::to_string(r.m_nCopied)};
}

}  // namespace tessik
