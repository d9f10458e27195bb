/*
 * Works out how a run ended and puts it into words. The report and the stop flag give the kind of
 * ending; the report, the final progress and the last shown progress give the numbers.
 * RunEndLineText then passes these facts through the phrase functions, whose defaults are the
 * English ones set in the constructor and which a window may replace one by one.
 */
#include "run_end.h"

#include <algorithm>

#include "engine/progress_text.h"

namespace tessik {

RunEndKind KindOfRunEnd(const RunReport& report, bool stopAskedByUser) {
    if (report.m_end == RunEnd::Completed)
        return report.LeftSomethingOut() ? RunEndKind::FinishedLeavingOut : RunEndKind::Finished;
    // A thread error outranks the user's stop: a run with both counts as a failure. Without
    // either, a run that did not complete is a failure too.
    if (!report.m_strThreadError.empty()) return RunEndKind::EndedByFailure;
    return stopAskedByUser ? RunEndKind::StoppedByUser : RunEndKind::EndedByFailure;
}

RunEndFacts FactsOfRunEnd(const RunReport& report, bool stopAskedByUser, const ProgressSnapshot& final,
                          const ProgressSnapshot* shown) {
    RunEndFacts f;
    f.m_kind = KindOfRunEnd(report, stopAskedByUser);
    // The scan's counters as the last tick read them may run ahead of the
    // report's (work counted as it was handed out); a count that drops at
    // the end reads as work undone.
    auto largest = [](std::int64_t a, std::int64_t b, std::int64_t c) { return std::max({a, b, c}); };
    // With 90 in the report, 95 in the final progress and 100 last shown, the result is 100. A
    // null `shown` counts as 0 and so never wins over a positive count.
    f.m_nChecked = largest(report.m_nChecked, final.m_nChecked, shown ? shown->m_nChecked : 0);
    f.m_nToCopy = largest(report.m_nToCopy, final.m_nToCopy, shown ? shown->m_nToCopy : 0);
    f.m_nCopied = largest(report.m_nCopied, final.m_nCopied, shown ? shown->m_nCopied : 0);
    f.m_nDeleted = report.m_totals.m_nFilesToDelete + report.m_totals.m_nFoldersToDelete;
    f.m_nMovedToBackup = report.m_totals.m_nMovedToBackup;
    f.m_nMoved = report.m_totals.m_nMoved;
    // Special files are held as a list in the report, not in its passed-over count, so their
    // number is added here.
    f.m_nPassedOver = report.m_nPassedOver + static_cast<std::int64_t>(report.m_specialFiles.size());
    // A negative byte count would otherwise reach the line's text; it becomes 0.
    f.m_nBytesCopied = std::max<std::int64_t>(final.m_nBytesCopied, 0);
    f.m_nElapsedSeconds = std::max(final.m_nElapsedSeconds, shown ? shown->m_nElapsedSeconds : 0);
    return f;
}

RunEndPhrases::RunEndPhrases() {
    m_fnHeading = [](RunEndKind kind) -> std::string {
        switch (kind) {
            case RunEndKind::Finished: return "Finished";
            case RunEndKind::FinishedLeavingOut: return "Finished, but some items were left out";
            case RunEndKind::StoppedByUser: return "Stopped by the user";
            case RunEndKind::EndedByFailure: return "Ended by a failure";
        }
        // Reached only by a value outside the enumerators; without it the lambda would end without
        // returning a string.
        return {};
    };
    m_fnCounts = [](const RunEndFacts& f) {
        return std::to_string(f.m_nChecked) + " checked, " + std::to_string(f.m_nToCopy) + " to copy, " +
               std::to_string(f.m_nCopied) + " copied";
    };
    m_fnWork = [](const RunEndFacts& f) {
        std::string text;
        auto part = [&text](std::int64_t count, const char* what) {
            if (count == 0) return;
            // Each part brings its own trailing comma, which works because the byte count always
            // follows. With 91 deleted, 0 moved and 2 passed over the text so far is "91 deleted,
            // 2 passed over, ".
            text += std::to_string(count) + " " + what + ", ";
        };
        part(f.m_nDeleted, "deleted");
        part(f.m_nMoved, "moved");
        part(f.m_nMovedToBackup, "moved to the backup folder");
        part(f.m_nPassedOver, "passed over");
        return text + FormatByteCount(f.m_nBytesCopied) + " copied in " + FormatTimeText(f.m_nElapsedSeconds);
    };
}

std::string RunEndLineText(const RunEndFacts& facts, const RunEndPhrases& phrases) {
    return phrases.m_fnHeading(facts.m_kind) + ": " + phrases.m_fnCounts(facts) + "\n" + phrases.m_fnWork(facts);
}

}  // namespace tessik
