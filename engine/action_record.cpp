// The record of what a run plans or does: its totals and the action log.
#include "run.h"
#include "platform/file_ops.h"

namespace tessik {

std::string PathBelow(const std::string& root, const std::string& path) {
    const std::string head = JoinPath(root, "");
    if (path.size() <= head.size() || path.compare(0, head.size(), head) != 0) return ".";
    return path.substr(head.size());
}

std::string Run::RelativeToDest(const std::string& dest) const {
    // Every destination path of a run is the destination folder joined with
    // names, so the folder joined with nothing is its head.
    return PathBelow(m_strDest, dest);
}

bool Run::TakeDeletion(std::int64_t count) {
    if (m_nMaxDelete < 0) return true;
    std::int64_t taken = m_nDeletions.load();
    while (taken + count <= m_nMaxDelete)
        if (m_nDeletions.compare_exchange_weak(taken, taken + count)) return true;
    return false;
}

Run::Deletion Run::RefuseOverLimit(Worker& worker, const std::string& path) {
    if (m_bLimitFromPlan) {
        const std::string why = "The run would delete more than the " +
                                std::to_string(m_pPlan ? m_pPlan->m_nDeletions : 0) +
                                " entries its plan showed: the source has changed or gone away since. Nothing more "
                                "is deleted.";
        Ask(worker, {QuestionKind::CantDeleteFile, path, why, PromptButtons::Ok, "Can't Delete File " + path + "\n" + why});
        return Deletion::Stop;
    }
    const std::string why = "The run has deleted " + std::to_string(m_nMaxDelete) +
                            " entries, its limit; nothing more is deleted.";
    Ask(worker, {QuestionKind::CantDeleteFile, path, why, PromptButtons::Ok, "Can't Delete File " + path + "\n" + why});
    return Deletion::Stop;
}

void Run::RecordCopy(Worker& worker, ActionKind kind, const std::string& dest, std::uint64_t size) {
    if (!m_bPlanOnly && dest != m_strDest && m_journal.IsOn()) {
        // The worker's cursor stands in the entry's folder already.
        std::string name;
        const CFolder* parent = worker.Dest().OpenParent(dest, name).value_or(nullptr);
        m_journal.NoteMade(RelativeToDest(dest), parent, name);
    }
    RecordAction(kind, dest, false, size);
}

void Run::RecordAction(ActionKind kind, const std::string& dest, bool folder,
                                 std::uint64_t size, std::string backupPath) {
    NoteBusyParentOf(dest);  // a plan's; the run lists that folder again
    {
        std::lock_guard lock(m_totalsLock);
        switch (kind) {
            case ActionKind::MakeFolder: ++m_totals.m_nFoldersToMake; break;
            case ActionKind::Copy:
            case ActionKind::Update:
                ++m_totals.m_nFilesToCopy;
                m_totals.m_nBytesToCopy += static_cast<std::int64_t>(size);
                break;
            case ActionKind::WriteStatus: ++m_totals.m_nStatusWrites; break;
            case ActionKind::Delete:
                ++(folder ? m_totals.m_nFoldersToDelete : m_totals.m_nFilesToDelete);
                break;
            case ActionKind::Backup: ++m_totals.m_nMovedToBackup; break;
            case ActionKind::PassOver: ++m_totals.m_nPassedOver; break;
            case ActionKind::Move: ++m_totals.m_nMoved; break;
        }
    }
    // The journal of a run with a backup folder (run_journal.h); the
    // destination folder itself is never undone.
    if (!m_bPlanOnly && dest != m_strDest && m_journal.IsOn()) {
        switch (kind) {
            case ActionKind::MakeFolder: m_journal.NoteMadeFolder(RelativeToDest(dest)); break;
            case ActionKind::Copy:
            case ActionKind::Update: break;  // noted by RecordCopy, which has the worker's folder
            case ActionKind::WriteStatus: m_journal.NoteAttributes(RelativeToDest(dest)); break;
            case ActionKind::Delete: m_journal.NoteGone(RelativeToDest(dest)); break;
            default: break;  // a move into the backup folder is noted by the move, with its place there
        }
    }
    if (m_pActionLog == nullptr) return;
    RunAction action;
    action.m_kind = kind;
    action.m_strPath = RelativeToDest(dest);
    action.m_bFolder = folder;
    action.m_nSize = size;
    action.m_strBackupPath = std::move(backupPath);
    // A plan of a purge tells its actions once it knows which become moves.
    if (m_movePlan.Hold(action)) return;
    // Several copy workers may act at once; the log hears one at a time.
    std::lock_guard lock(m_actionLogLock);
    m_pActionLog->Record(action);
}

}  // namespace tessik
