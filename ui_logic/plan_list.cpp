/*
 * Writes a preview as plain text in one pass: first the planned actions in the order given, then
 * what the report says was passed over, then a closing note if the list was cut short. One lambda
 * lays out every entry, and the caller's words supply the wording.
 */
#include "plan_list.h"

namespace tessik {

std::string PlanListText(const RunReport& plan, const std::vector<RunAction>& actions, std::int64_t notListed,
                         const std::string& source, const PlanListWords& words) {
    std::string text;
    auto line = [&text](const std::string& kind, const std::string& path, const std::string& size) {
        // The break goes before each entry but the first, so the last entry ends without one.
        if (!text.empty()) text += '\n';
        text += kind + "  " + path;
        if (!size.empty()) text += "  (" + size + ")";
    };
    for (const RunAction& a : actions) {
        const std::string mark = a.m_bFolder ? words.m_strFolderMark : std::string();
        std::string path = a.m_strPath + mark;
        if (a.m_kind == ActionKind::Backup) path += " \u2192 " + a.m_strBackupPath;
        // `path` already holds the new place with its mark: a folder moved from "old" to "new"
        // reads "old/ → new/".
        if (a.m_kind == ActionKind::Move) path = a.m_strMovedFrom + mark + " \u2192 " + path;
        // Other kinds pass an empty size and get no brackets; an empty file still shows "(0)".
        const bool sized = !a.m_bFolder && (a.m_kind == ActionKind::Copy || a.m_kind == ActionKind::Update ||
                                            a.m_kind == ActionKind::Delete || a.m_kind == ActionKind::Backup);
        line(words.m_fnKind(a.m_kind), path, sized ? std::to_string(a.m_nSize) : std::string());
    }
    for (const std::string& special : plan.m_specialFiles)
        line(words.m_fnKind(ActionKind::PassOver), PathBelow(source, special), {});
    for (const UnreadableDir& dir : plan.m_unreadableDirs)
        line(words.m_fnKind(ActionKind::PassOver), PathBelow(source, dir.m_strPath) + words.m_strFolderMark, {});
    if (notListed > 0 && words.m_fnNotListed) text += "\n" + words.m_fnNotListed(notListed);
    return text;
}

}  // namespace tessik
