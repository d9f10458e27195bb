// The record of what a run plans or does: its totals and the action log.
#include "mirror_engine.h"

namespace tessik {

std::string CMirrorEngine::RelativeToDest(const std::string& dest) const {
    // Every destination path of a run is the destination folder joined with
    // names, so the folder's own text is its head.
    if (dest.size() <= m_strDest.size() || dest.compare(0, m_strDest.size(), m_strDest) != 0)
        return ".";
    std::size_t start = m_strDest.size();
    while (start < dest.size() && dest[start] == '/') ++start;
    return start < dest.size() ? dest.substr(start) : ".";
}

void CMirrorEngine::RecordAction(ActionKind kind, const std::string& dest, bool folder,
                                 std::uint64_t size, std::string backupPath) {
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
        }
    }
    if (m_pActionLog == nullptr) return;
    RunAction action;
    action.m_kind = kind;
    action.m_strPath = RelativeToDest(dest);
    action.m_bFolder = folder;
    action.m_nSize = size;
    action.m_strBackupPath = std::move(backupPath);
    // Several copy workers may act at once; the log hears one at a time.
    std::lock_guard lock(m_actionLogLock);
    m_pActionLog->Record(action);
}

}  // namespace tessik
