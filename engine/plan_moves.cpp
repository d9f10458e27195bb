// A plan's side of moves: it gathers what its purge would delete and what it
// would make where nothing stands, and once complete pairs the two, so that
// it shows (and the run that carries it out makes) a rename where it would
// otherwise copy an entry again and delete its old copy.
#include "run.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

char PathSeparator() { return JoinPath("a", "b")[1]; }

}  // namespace

void Run::GatherDeleted(const CFolder& folder, const std::string& name) {
    FileStatus status;
    MoveCandidate entry;
    if (!GetFileStatus(folder, name, status) || !GetEntryIdentity(folder, name, entry.m_identity).ok()) return;
    entry.m_strPath = RelativeToDest(folder.PathOf(name));
    entry.m_kind = status.IsDirectory()               ? CandidateKind::Folder
                   : status.m_kind == EntryKind::File ? CandidateKind::File
                                                      : CandidateKind::Other;
    if (entry.m_kind == CandidateKind::File) {
        entry.m_nSize = status.m_size;
        entry.m_tWrite = status.m_mtime;
    }
    const bool isFolder = entry.m_kind == CandidateKind::Folder;
    // What the filter rules spare never moves: a folder that keeps such an
    // entry is no candidate, and neither is the entry.
    if (CFolder spares; !isFolder || !SparesInside(folder, name, spares)) m_movePlan.AddDeleted(std::move(entry));
    if (!isFolder) return;
    CFolder child;
    if (!child.OpenChild(folder, name).ok()) return;
    CFileFind find;
    bool more = find.FindFile(child);
    while (more && m_bStopped == 0) {
        more = find.FindNextFile();
        if (!find.IsDots() && FilterVerdictOf(child, find.GetFileName(), find.Kind() == EntryKind::Directory) !=
                                  FilterVerdict::Spared)
            GatherDeleted(child, find.GetFileName());
    }
}

void Run::GatherCreated(const std::string& dest, const FileStatus* source) {
    MoveCandidate entry;
    entry.m_strPath = RelativeToDest(dest);
    entry.m_kind = source == nullptr                   ? CandidateKind::Folder
                   : source->m_kind == EntryKind::File ? CandidateKind::File
                                                       : CandidateKind::Other;
    if (entry.m_kind == CandidateKind::File) {
        entry.m_nSize = source->m_size;
        entry.m_tWrite = source->m_mtime;
    }
    m_movePlan.AddCreated(std::move(entry));
}

std::vector<MovePair> Run::FinishMovePlan(bool complete) {
    if (!m_movePlan.IsGathering()) return {};
    std::vector<RunAction> held;
    CMovePlan::Taken taken;
    std::vector<MovePair> pairs = m_movePlan.Finish(complete, PathSeparator(), held, taken);
    {
        std::lock_guard lock(m_totalsLock);
        if (m_strBackupDir.empty()) {
            m_totals.m_nFilesToDelete -= taken.m_nDeletedFiles;
            m_totals.m_nFoldersToDelete -= taken.m_nDeletedFolders;
        } else {
            m_totals.m_nMovedToBackup -= taken.m_nDeletedFiles + taken.m_nDeletedFolders;
        }
        m_totals.m_nFilesToCopy -= taken.m_nCopiedFiles;
        m_totals.m_nBytesToCopy -= taken.m_nCopiedBytes;
        m_totals.m_nFoldersToMake -= taken.m_nMadeFolders;
    }
    // The scan counted what moves as to copy; the counter line then says
    // what the real run, which moves first, will find to copy.
    m_nToCopy += -static_cast<std::int32_t>(taken.m_nCopiedFiles);
    m_nBytesTotal += -taken.m_nCopiedBytes;
    for (const MovePair& pair : pairs) RecordMove(pair);
    if (m_pActionLog != nullptr) {
        std::lock_guard lock(m_actionLogLock);
        for (const RunAction& action : held) m_pActionLog->Record(action);
    }
    return pairs;
}

void Run::RecordMove(const MovePair& pair) {
    {
        std::lock_guard lock(m_totalsLock);
        ++m_totals.m_nMoved;
    }
    if (m_pActionLog == nullptr) return;
    RunAction action;
    action.m_kind = ActionKind::Move;
    action.m_strPath = pair.m_strTo;
    action.m_strMovedFrom = pair.m_from.m_strPath;
    action.m_bFolder = pair.m_from.m_kind == CandidateKind::Folder;
    action.m_nSize = pair.m_from.m_nSize;
    std::lock_guard lock(m_actionLogLock);
    m_pActionLog->Record(action);
}

}  // namespace tessik
