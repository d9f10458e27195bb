// A run's side of moves: before its scan, the run renames each destination
// entry that its plan paired with a new place (move_pairs.h), so that the
// scan then finds it up to date there and nothing left to purge at its old
// place. Every entry is reached through folder handles from the
// destination's root, one name at a time, never through a link, and a
// rename never replaces what stands at the new place. An entry that is no
// longer the one planned (another entry, size or time), or that cannot be
// renamed, is left alone: the run then copies and deletes as it would
// without a move. A rename is one step of the file system, so an
// interrupted run leaves each entry at its old place or at its new one.
#include "run.h"
#include "platform/file_move.h"
#include "platform/file_ops.h"
#include "platform/last_error.h"

namespace tessik {
namespace {

std::vector<std::string> NamesOf(const std::string& path, char separator) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t cut = path.find(separator, start);
        names.push_back(path.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos) return names;
        start = cut + 1;
    }
}

// Opens in `folder` the folder that holds the last of `names`, from `root`
// down; with `make`, a folder missing on the way is made (as the run would
// make it; the scan gives it its source's attributes). False on failure.
bool OpenHolder(const CFolder& root, const std::vector<std::string>& names, CFolder& folder, bool make) {
    if (!folder.OpenSame(root).ok()) return false;
    for (std::size_t i = 0; i + 1 < names.size(); ++i) {
        const SysStatus opened = folder.OpenChild(folder, names[i]);
        if (opened.ok()) continue;
        if (!make || opened.kind() != FailureKind::NotFound) return false;
        if (const SysStatus made = CreateDirectory(folder, names[i]); !made.ok() && made.kind() != FailureKind::Exists)
            return false;
        if (!folder.OpenChild(folder, names[i]).ok()) return false;
    }
    return true;
}

}  // namespace

void Run::CarryOutMoves() {
    if (m_bPlanOnly || !m_pPlan || m_bDeleteExtra == 0 || m_pPlan->m_moves.empty()) return;
    CFolder root;
    if (!OpenDestRoot(root)) return;
    for (const MovePair& pair : m_pPlan->m_moves) {
        if (m_bStopped != 0) return;
        if (CarryOutMove(root, pair)) {
            RecordMove(pair);
        } else if (m_bLimitFromPlan) {
            // Copied and deleted after all: deletions the plan did not count.
            m_nMaxDelete += pair.m_nEntries;
        }
    }
}

bool Run::CarryOutMove(const CFolder& root, const MovePair& pair) {
    const char separator = JoinPath("a", "b")[1];
    const std::vector<std::string> from = NamesOf(pair.m_from.m_strPath, separator);
    const std::vector<std::string> to = NamesOf(pair.m_strTo, separator);
    CFolder fromFolder;
    if (!OpenHolder(root, from, fromFolder, false)) return false;
    const std::string& fromName = from.back();
    FileStatus status;
    EntryIdentity identity;
    if (!GetFileStatus(fromFolder, fromName, status) || !GetEntryIdentity(fromFolder, fromName, identity).ok() ||
        !(identity == pair.m_from.m_identity))
        return false;
    const bool same = pair.m_from.m_kind == CandidateKind::Folder
                          ? status.IsDirectory()
                          : status.m_kind == EntryKind::File && status.m_size == pair.m_from.m_nSize &&
                                status.m_mtime == pair.m_from.m_tWrite;
    if (!same || HoldsBackupFolder(fromFolder, fromName)) return false;
    if (!SameContentForMove(pair, fromFolder, fromName)) return false;
    const std::vector<std::string> made = FoldersMissingOnTheWay(root, to);
    CFolder toFolder;
    if (!OpenHolder(root, to, toFolder, true)) return false;
    // The folders made on the way are the run's own makings, recorded (and
    // noted in the journal) as its plan recorded them: the folder job that
    // later gives one its source's attributes records nothing more.
    for (const std::string& folder : made) {
        const std::string path = JoinPath(m_strDest, folder);
        m_foldersMadeByMoves.insert(path);
        RecordAction(ActionKind::MakeFolder, path, true, 0);
    }
    if (!MoveEntry(fromFolder, fromName, toFolder, to.back()).ok()) return false;
    // For the journal: the entry as it lies at its new place, which an undo
    // moves back.
    FileStatus moved = status;
    (void)GetFileStatus(toFolder, to.back(), moved);
    m_journal.NoteMove(pair.m_from.m_strPath, pair.m_strTo, moved);
    return true;
}

bool Run::SameContentForMove(const MovePair& pair, const CFolder& destFolder, const std::string& destName) {
    // With --checksum a file must hold its source's bytes to be moved. A
    // folder moves whole: the scan that follows compares each of its files
    // by content as it compares every up-to-date file, and copies again
    // the ones that differ.
    if (!m_bChecksum || pair.m_from.m_kind != CandidateKind::File || !m_pSourceRoot) return true;
    const std::vector<std::string> names = NamesOf(pair.m_strTo, JoinPath("a", "b")[1]);
    CFolder sourceFolder;
    if (!OpenHolder(*m_pSourceRoot, names, sourceFolder, false)) return false;
    int error = 0;
    return CompareEntryContent(sourceFolder, names.back(), destFolder, destName, error) == ContentVerdict::Same;
}

}  // namespace tessik
