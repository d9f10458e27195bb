/*
 * Turns the actions of a run into one-line texts for scripts and holds them until the printing
 * thread fetches them. Record either formats an action at once or, for a dry run, keeps it whole
 * so that End can sort by path. Take hands over the finished lines, and one mutex guards what the
 * threads share. In sorted order End has to follow the last Record, since it formats only what is
 * held by then.
 */
#include "action_lines.h"

#include "engine/record_text.h"
#include "ui_logic/action_order.h"

#include "terminal.h"

namespace tessik::cli {
namespace {

std::string PathText(const std::string& path, bool folder) {
    std::string text = DisplayText(path);
    if (folder) text += "/";
    return text;
}

}  // namespace

std::string FormatActionLine(const RunAction& action) {
    // A move names the old place first, as in "move a.txt -> b/a.txt"; a backup below names the
    // entry's own path first and its backup path second.
    if (action.m_kind == ActionKind::Move)
        return "move " + PathText(action.m_strMovedFrom, action.m_bFolder) + " -> " +
               PathText(action.m_strPath, action.m_bFolder);
    std::string line = std::string(ActionWord(action.m_kind)) + " " +
                       PathText(action.m_strPath, action.m_bFolder);
    if (action.m_kind == ActionKind::Backup)
        line += " -> " + PathText(action.m_strBackupPath, action.m_bFolder);
    return line;
}

std::vector<std::string> PassedOverLines(const RunReport& report, const std::string& source) {
    std::vector<std::string> lines;
    for (const std::string& path : report.m_specialFiles)
        lines.push_back("skip " + PathText(PathBelow(source, path), false));
    for (const UnreadableDir& dir : report.m_unreadableDirs)
        lines.push_back("skip " + PathText(PathBelow(source, dir.m_strPath), true));
    return lines;
}

std::string FormatPlanTotals(const RunReport& report, bool withBackup) {
    const ActionTotals& t = report.m_totals;
    const auto n = [](std::int64_t value) { return std::to_string(value); };
    // The deletions are summed here: 3 files and 2 folders read "entries to delete: 5 (3 files, 2
    // folders)".
    std::string text = "files to copy: " + n(t.m_nFilesToCopy) + " (" + n(t.m_nBytesToCopy) + " bytes)\n" +
                       "folders to make: " + n(t.m_nFoldersToMake) + "\n" +
                       "entries to delete: " + n(t.m_nFilesToDelete + t.m_nFoldersToDelete) + " (" +
                       n(t.m_nFilesToDelete) + " files, " + n(t.m_nFoldersToDelete) + " folders)\n";
    if (t.m_nMoved > 0) text += "entries to move at the destination: " + n(t.m_nMoved) + "\n";
    if (withBackup) text += "entries to move to the backup folder: " + n(t.m_nMovedToBackup) + "\n";
    const std::int64_t passedOver =
        static_cast<std::int64_t>(report.m_specialFiles.size() + report.m_unreadableDirs.size());
    return text + "entries passed over: " + n(passedOver) + "\n";
}

void CActionLines::Record(const RunAction& action) {
    if (m_order == Order::ByPath) {
        std::lock_guard lock(m_lock);
        m_held.push_back(action);
        return;
    }
    // Formatting touches no shared state, so it is done before the lock is taken.
    std::string line = FormatActionLine(action);
    {
        std::lock_guard lock(m_lock);
        m_lines.push_back(std::move(line));
    }
    // Called with the lock released: a callback that calls Take on this thread would otherwise
    // lock the same mutex twice.
    if (m_fnRecorded) m_fnRecorded();
}

void CActionLines::End() {
    std::lock_guard lock(m_lock);
    if (m_bEnded) return;
    m_bEnded = true;
    // Several workers plan side by side, so the actions come in no order a
    // reader could follow; sorted, a folder's entries stand together.
    SortByPath(m_held);
    for (const RunAction& action : m_held) m_lines.push_back(FormatActionLine(action));
    m_held.clear();
}

std::vector<std::string> CActionLines::Take() {
    std::lock_guard lock(m_lock);
    std::vector<std::string> lines;
    if (m_order == Order::ByPath && !m_bEnded) return lines;
    // The swap empties the queue under the lock, so no line is handed out twice.
    lines.swap(m_lines);
    return lines;
}

}  // namespace tessik::cli
