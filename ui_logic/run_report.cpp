/*
 * Builds the end-of-run message from two lists, unreadable folders and then passed-over entries,
 * each as a heading, up to kReportShown lines and a closing line for the rest. Two empty lists
 * give an empty text.
 */
#include "run_report.h"

#include "platform/file_exception.h"

namespace tessik {
namespace {

std::string More(const ReportPhrases& phrases, std::size_t count) {
    if (count <= kReportShown) return {};
    std::string text = phrases.m_strMore;
    const std::string number = std::to_string(count - kReportShown);
    // With 23 entries and a limit of 20, "%1" becomes "3". Only its first occurrence is replaced,
    // and a phrase without it is used unchanged.
    if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, number);
    return text;
}

}  // namespace

std::string RunReportText(const std::vector<UnreadableDir>& unreadable, const std::vector<std::string>& passedOver,
                          const ReportPhrases& phrases) {
    std::string text;
    if (!unreadable.empty()) {
        text = phrases.m_strUnreadable;
        for (std::size_t i = 0; i < unreadable.size() && i < kReportShown; ++i) {
            std::string reason = SystemErrorText(unreadable[i].m_nError);
            // Falls back to the bare error number when the system has no text for it.
            if (reason.empty()) reason = std::to_string(unreadable[i].m_nError);
            text += "\n" + unreadable[i].m_strPath + " (" + reason + ")";
        }
        text += More(phrases, unreadable.size());
    }
    if (!passedOver.empty()) {
        if (!text.empty()) text += "\n\n";
        text += phrases.m_strPassedOver;
        for (std::size_t i = 0; i < passedOver.size() && i < kReportShown; ++i) text += "\n" + passedOver[i];
        text += More(phrases, passedOver.size());
    }
    return text;
}

}  // namespace tessik
