#include "run_summary.h"

#include "engine/progress_text.h"

namespace tessik::cli {

std::string RunSummaryLine(const RunReport& report, std::int64_t bytesCopied, std::int32_t elapsedSeconds) {
    const ActionTotals& t = report.m_totals;
    const std::int64_t passedOver = report.m_nPassedOver + static_cast<std::int64_t>(report.m_specialFiles.size());
    const std::int64_t bytes = bytesCopied > 0 ? bytesCopied : 0;
    // The moves are named only in a run that made some, so that every other
    // run's line keeps its form.
    const std::string moved = t.m_nMoved > 0 ? ", moved " + std::to_string(t.m_nMoved) : std::string();
    return "deleted " + std::to_string(t.m_nFilesToDelete + t.m_nFoldersToDelete) + moved + ", moved to backup " +
           std::to_string(t.m_nMovedToBackup) + ", passed over " + std::to_string(passedOver) + ", copied " +
           std::to_string(bytes) + " bytes (" + FormatByteCount(bytes) + ") in " + FormatTimeText(elapsedSeconds) +
           (report.m_nWorkers > 0 ? " with " + std::to_string(report.m_nWorkers) +
                                        (report.m_nWorkers == 1 ? " worker" : " workers")
                                  : std::string());
}

}  // namespace tessik::cli
