/*
 * Turns engine snapshots and the final report into plain display values; no control is touched
 * here. Each view is built afresh from its arguments, so nothing carries over from one call to the
 * next.
 */
#include "progress_view.h"

#include "control_ids.h"

namespace tessik {

ProgressView StartView(const std::string& dest) {
    ProgressView v;
    v.m_total = {kBarRangeIdle, 0};
    v.m_file = {kBarRangeIdle, 0};
    v.m_strDirText = dest;
    return v;
}

// The null becomes an empty function, which makes the other overload show the snapshot's own speed
// text.
ProgressView RunningView(const ProgressSnapshot& p) { return RunningView(p, nullptr); }

ProgressView RunningView(const ProgressSnapshot& p, const std::function<std::string(std::uint32_t)>& speedText) {
    ProgressView v;
    v.m_total = p.m_total;
    v.m_file = p.m_file;
    v.m_strDirText = p.m_strDirText;
    v.m_strFileText = p.m_strFileText;
    v.m_strChecked = std::to_string(p.m_nChecked);
    v.m_strToCopy = std::to_string(p.m_nToCopy);
    v.m_strCopied = std::to_string(p.m_nCopied);
    v.m_strElapsed = p.m_strElapsed;
    v.m_strRemain = p.m_strRemain;
    // The snapshot leaves the speed empty while it is not known.
    v.m_strSpeed = (speedText && !p.m_strSpeed.empty()) ? speedText(p.m_nBytesPerSec) : p.m_strSpeed;
    return v;
}

EndView FinishedView(const RunReport& report, bool stopAskedByUser, const ProgressSnapshot& final,
                     const ProgressSnapshot* shown, const RunEndPhrases& phrases) {
    EndView v;
    // Must come first: the counters and the end-of-run line below are read from these facts, not
    // from the report.
    v.m_facts = FactsOfRunEnd(report, stopAskedByUser, final, shown);
    v.m_strChecked = std::to_string(v.m_facts.m_nChecked);
    v.m_strToCopy = std::to_string(v.m_facts.m_nToCopy);
    v.m_strCopied = std::to_string(v.m_facts.m_nCopied);
    // EndView begins with both bars full, so only a run that did not complete takes over the
    // engine's last positions.
    if (report.m_end != RunEnd::Completed) {
        // A full bar would say the run went to its end.
        v.m_total = final.m_total;
        v.m_file = final.m_file;
    }
    v.m_strLine = RunEndLineText(v.m_facts, phrases);
    return v;
}

// Leaves the bars full and the line empty however the run ended, since only the counters are read.
EndView FinishedView(const RunReport& r) {
    EndView v;
    v.m_strChecked = std::to_string(r.m_nChecked);
    v.m_strToCopy = std::to_string(r.m_nToCopy);
    v.m_strCopied = std::to_string(r.m_nCopied);
    return v;
}

}  // namespace tessik
