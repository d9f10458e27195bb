#pragma once
// What the window's controls show during and at the end of a run, worked out
// from the engine's progress: both bars, both texts and the six boxes.
#include <cstdint>
#include <string>

#include "platform/file_status.h"

namespace tessik {

class CMirrorEngine;

struct BarView {
    int m_nRange = 0;  // the bar runs from 0 to m_nRange
    int m_nPos = 0;    // never past the range, never below 0
    bool operator==(const BarView&) const = default;
};

// A whole display: what "COPY" shows at the start and every running tick.
struct ProgressView {
    BarView m_total;
    BarView m_file;
    std::string m_strDirText;   // 1007
    std::string m_strFileText;  // 1008
    std::string m_strChecked;   // 1010
    std::string m_strToCopy;    // 1011
    std::string m_strCopied;    // 1012
    std::string m_strElapsed;   // 1013
    std::string m_strRemain;    // 1014, empty while the speed is unknown
    std::string m_strSpeed;     // 1015, empty while the speed is unknown
    bool operator==(const ProgressView&) const = default;
};

// The end of a run: both bars full and both texts empty (the window shows
// those itself), the final counters; elapsed, remaining time and speed stay
// as the last running tick left them.
struct EndView {
    std::string m_strChecked;
    std::string m_strToCopy;
    std::string m_strCopied;
    bool operator==(const EndView&) const = default;
};

// What the engine's run state holds at one tick.
struct ProgressReading {
    std::int64_t m_nBytesTotal = 0;
    std::int64_t m_nBytesCopied = 0;
    std::int64_t m_nScale = 1;
    std::uint32_t m_nBytesPerSec = 0;
    std::int32_t m_nChecked = 0;
    std::int32_t m_nToCopy = 0;
    std::int32_t m_nCopied = 0;
    std::int32_t m_nFileRange = 0;
    std::int32_t m_nFilePos = 0;
    TimeValue m_tStart = 0;
    std::string m_strDirText;
    std::string m_strFileText;
};

// Reads the run state; the two texts under the engine's status lock.
ProgressReading ReadProgress(const CMirrorEngine& engine);

// "COPY"'s first display: both bars 0 of 32, the destination as the overall
// text, everything else empty.
ProgressView StartView(const std::string& dest);
// A running tick at `now` (whole seconds, the clock of the run's start).
ProgressView RunningView(const ProgressReading& reading, TimeValue now);
EndView FinishedView(const ProgressReading& reading);

}  // namespace tessik
