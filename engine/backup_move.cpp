// Moving what a run deletes or replaces into the backup folder: a rename on
// the same volume; across volumes a copy of the whole entry first and the
// deletion only once the copy is complete, so nothing is ever lost between
// the two.
#include <vector>

#include "backup_folder.h"
#include "mirror_engine.h"
#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/file_find.h"
#include "platform/file_move.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

// The names of a path below the destination, outermost first.
std::vector<std::string> Components(std::string relative) {
    std::vector<std::string> parts;
    while (!relative.empty() && relative != ".") {
        const std::string parent(ParentFolder(relative));
        parts.insert(parts.begin(), std::string(BaseName(relative)));
        if (parent == relative) break;
        relative = parent;
    }
    return parts;
}

}  // namespace

bool CMirrorEngine::HoldsBackupFolder(const std::string& destPath) const {
    const std::string& inside = m_strBackupInDest;
    if (inside.empty()) return false;
    if (inside == destPath) return true;
    const std::string head = JoinPath(destPath, "");
    return inside.size() > head.size() && inside.compare(0, head.size(), head) == 0;
}

std::string CMirrorEngine::BackupNameFor(const std::string& relative) const {
    // Each folder on the way is the backup folder's own where it has one; a
    // name that something else holds takes the first free number.
    const std::vector<std::string> parts = Components(relative);
    std::string built;
    std::string path = m_strBackupDir;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string name = parts[i];
        for (int number = 1;; ++number) {
            FileStatus status;
            if (!GetFileStatus(JoinPath(path, name), status)) break;
            if (!last && status.IsDirectory()) break;
            name = NumberedName(parts[i], number);
        }
        path = JoinPath(path, name);
        built = built.empty() ? name : JoinPath(built, name);
    }
    return built;
}

int CMirrorEngine::DiscardEntry(const std::string& path) {
    if (HoldsBackupFolder(path)) {
        Ask("Can't Delete File " + path + " It holds the backup folder.", PromptButtons::Ok);
        return 0;
    }
    return m_strBackupDir.empty() ? DeleteTree(path) : MoveToBackup(path);
}

int CMirrorEngine::DiscardOldCopy(const std::string& path) {
    return m_strBackupDir.empty() ? DeleteTree(path, Recording::Off) : MoveToBackup(path);
}

int CMirrorEngine::MoveToBackup(const std::string& dest) {
    try {
        FileStatus status;
        if (!GetFileStatus(dest, status)) {
            if (IsAbsence(LastFailure())) return 1;
            ThrowLastError();
        }
        std::string name;
        // Another worker may take the free name first: the move never
        // replaces, so it fails, and the next free name is tried.
        for (int attempt = 0;; ++attempt) {
            name = BackupNameFor(RelativeToDest(dest));
            // The backup folder and the folders on the way are made as they
            // are needed, private to their owner.
            const std::vector<std::string> parts = Components(name);
            if (parts.empty()) ThrowOsError(SystemCodeFor(FailureKind::Other));
            std::string folder = m_strBackupDir;
            for (const std::string& part : parts) {
                if (!CreateDirectory(folder) && LastFailure() != FailureKind::Exists) ThrowLastError();
                folder = JoinPath(folder, part);
            }
            const std::string target = JoinPath(m_strBackupDir, name);
            const MoveResult moved = MovePath(dest, target);
            if (moved == MoveResult::Moved) break;
            if (moved == MoveResult::Failed) {
                if (LastFailure() == FailureKind::Exists && attempt < 100) continue;
                ThrowLastError();
            }
            bool made = false;
            try {
                CopyTreeTo(dest, target, made);
            } catch (const CFileException& e) {
                // The part copied goes, never anything that stood there before.
                if (made) DeleteTree(target, Recording::Off);
                if (!made && e.Kind() == FailureKind::Exists && attempt < 100) continue;
                throw;
            }
            if (DeleteTree(dest, Recording::Off) == 0) return 0;  // the user was told
            break;
        }
        RecordAction(ActionKind::Backup, dest, status.IsDirectory(), status.m_size, name);
        return 1;
    } catch (const CFileException& e) {
        Ask("Can't Move " + dest + " To The Backup Folder " + SystemErrorText(e.m_lOsError),
            PromptButtons::Ok);
        return 0;
    }
}

void CMirrorEngine::CopyTreeTo(const std::string& from, const std::string& to, bool& made) {
    FileStatus status;
    if (!GetFileStatus(from, status)) ThrowLastError();
    switch (status.m_kind) {
        case EntryKind::Directory: {
            if (!CreateDirectory(to)) ThrowLastError();
            made = true;
            CFileFind find;
            bool more = find.FindFile(from);
            if (!more && find.Error() != 0) ThrowOsError(find.Error());
            while (more) {
                more = find.FindNextFile();
                if (find.IsDots()) continue;
                bool inner = false;
                CopyTreeTo(find.GetFilePath(), JoinPath(to, find.GetFileName()), inner);
            }
            if (find.Error() != 0) ThrowOsError(find.Error());
            break;
        }
        case EntryKind::Link: {
            const std::optional<std::string> target = ReadLink(from);
            if (!target || !CreateLink(*target, to)) ThrowLastError();
            made = true;
            break;
        }
        case EntryKind::File: {
            CFile in;
            CFile out;
            CFolder parent;
            // Made new, so a name someone took meanwhile is never emptied.
            if (!in.OpenRead(from) || !parent.OpenRoot(std::string(ParentFolder(to))) ||
                !out.CreateNew(parent, std::string(BaseName(to))))
                ThrowLastError();
            made = true;
            std::uint64_t done = 0;
            while (std::size_t count = in.CopyChunkTo(out, m_pBuffer.get(), kBufferSize)) done += count;
            if (done != in.GetLength().value_or(done)) ThrowOsError(SystemCodeFor(FailureKind::Other));
            in.Close();
            out.Close();
            break;
        }
        case EntryKind::Special: ThrowOsError(SystemCodeFor(FailureKind::Unsupported));
    }
    // Times and permission bits last, a folder's after everything in it.
    SetFileStatus(to, status);
}

}  // namespace tessik
