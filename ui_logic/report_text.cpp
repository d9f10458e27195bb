/*
 * Turns a run's report into one text of headed sections, in a fixed order: unreadable folders,
 * special files, refused entries, entries passed over, notes on the destination. Both public
 * functions use the same builder and differ only in how many lines a section may list. An empty
 * list leaves no trace, so a report with nothing in it gives an empty text.
 */
#include "report_text.h"

#include "platform/sys_status.h"

#include <cstdint>
#include <set>
#include <vector>

namespace tessik {
namespace {

// One section: its sentence, at most `shown` lines, how many more.
void AppendSection(std::string& text, const std::string& heading, const std::vector<std::string>& lines,
                   const ReportPhrases& phrases, std::size_t shown) {
    if (lines.empty()) return;
    // The blank line goes between sections only: whichever section is the first to have lines
    // starts the text without one.
    if (!text.empty()) text += "\n\n";
    text += heading;
    for (std::size_t i = 0; i < lines.size() && i < shown; ++i) text += "\n" + lines[i];
    // With 23 lines and `shown` 20, twenty are listed and m_fnMore gets 3; with `shown` at
    // SIZE_MAX this never applies.
    if (lines.size() > shown) text += phrases.m_fnMore(lines.size() - shown);
}

std::string ReportText(const RunReport& report, const ReportPhrases& phrases, std::size_t shown) {
    std::vector<std::string> unreadable;
    for (const UnreadableDir& dir : report.m_unreadableDirs) {
        std::string reason = SystemErrorText(dir.m_nError);
        // An error for which the system gives no text still shows its number.
        if (reason.empty()) reason = std::to_string(dir.m_nError);
        unreadable.push_back(dir.m_strPath + " (" + reason + ")");
    }
    // An entry the destination cannot hold is named with its reason, and
    // not among those passed over at a question.
    std::vector<std::string> refused;
    std::set<std::string> refusedPaths;
    for (const RefusedEntry& entry : report.m_refusedEntries) {
        refused.push_back(entry.m_strPath + ": " + entry.m_strReason);
        refusedPaths.insert(entry.m_strPath);
    }
    std::vector<std::string> passedOver;
    // Paths are matched byte for byte, so an entry drops out here only if both lists spell it
    // alike.
    for (const std::string& path : report.m_passedOverItems)
        if (refusedPaths.count(path) == 0) passedOver.push_back(path);
    std::string text;
    AppendSection(text, phrases.m_strUnreadable, unreadable, phrases, shown);
    AppendSection(text, phrases.m_strSpecial, report.m_specialFiles, phrases, shown);
    AppendSection(text, phrases.m_strRefused, refused, phrases, shown);
    AppendSection(text, phrases.m_strPassedOver, passedOver, phrases, shown);
    AppendSection(text, phrases.m_strDestNotes, report.m_destNotes, phrases, shown);
    return text;
}

}  // namespace

std::string RunReportText(const RunReport& report, const ReportPhrases& phrases) {
    return ReportText(report, phrases, kReportShown);
}

std::string WholeRunReportText(const RunReport& report, const ReportPhrases& phrases) {
    return ReportText(report, phrases, SIZE_MAX);
}

}  // namespace tessik
