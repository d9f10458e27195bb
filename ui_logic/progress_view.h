#pragma once
// What the window's controls show during and at the end of a run, worked out
// from the engine's progress: both bars, both texts and the six boxes.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/progress_snapshot.h"
#include "engine/run_report.h"
#include "run_end.h"

namespace tessik {

// A bar as the engine's snapshot gives it: 0 <= m_nPos <= m_nRange.
using BarView = BarValue;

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

// The end of a run (the rules are run_end.h's): both bars full for a run
// that went to its end, else where it stopped; both texts empty; the final
// counters; the remaining time empty. The elapsed time and the speed stay
// as the last running tick left them.
struct EndView {
    std::string m_strChecked;
    std::string m_strToCopy;
    std::string m_strCopied;
    BarView m_total{kBarRangeIdle, kBarRangeIdle};
    BarView m_file{kBarRangeIdle, kBarRangeIdle};
    std::string m_strRemain;  // always empty: nothing is left to reckon
    RunEndFacts m_facts;
    // The end-of-run line, two lines in the logic's phrases.
    std::string m_strLine;
    bool operator==(const EndView&) const = default;
};

// "COPY"'s first display: both bars 0 of 32, the destination as the overall
// text, everything else empty.
ProgressView StartView(const std::string& dest);
// A running tick: the engine's snapshot in the controls' texts.
ProgressView RunningView(const ProgressSnapshot& progress);
// A running tick: the engine's snapshot in the controls' texts, the speed
// in `speedText`'s words.
ProgressView RunningView(const ProgressSnapshot& progress, const std::function<std::string(std::uint32_t)>& speedText);
// The end display of a finished run; `shown` is what the last running tick
// showed (null before the first one).
EndView FinishedView(const RunReport& report, bool stopAskedByUser, const ProgressSnapshot& final,
                     const ProgressSnapshot* shown, const RunEndPhrases& phrases = {});
// The counters of `report` alone, for a run that ends with no progress
// read (the tests of the display's texts).
EndView FinishedView(const RunReport& report);

}  // namespace tessik
