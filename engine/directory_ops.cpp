// The directory jobs: making a destination directory match its source,
// deleting what a destination directory holds beyond its source, and
// deleting a whole tree. Links are never followed: a link in the way is
// deleted as the link itself.
#include <cerrno>
#include <cstdint>
#include <optional>

#include "mirror_engine.h"
#include "platform/file_exception.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

// A failed query means "nothing there" only for these reasons; any other
// (no permission, an I/O error) leaves open what stands at the path.
bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

int CMirrorEngine::SyncDirectory(const std::string& source, const std::string& dest) {
    try {
        const std::optional<FileAttributes> sourceAttributes = GetFileAttributes(source);
        if (!sourceAttributes) ThrowLastError();
        const FileAttributes wanted = FolderAttributesFor(*sourceAttributes);

        DestLook look;
        look.m_bFound = GetFileStatus(dest, look.m_status);
        const FolderStep step = DecideFolderStep(look);
        if (step == FolderStep::Keep) {
            if (CopySecurity(source, dest) == 0) ThrowLastError();
            // The access list carries the source's mode, so the attributes
            // are compared as the security copy left them.
            const std::optional<FileAttributes> now = GetFileAttributes(dest);
            if (!now) ThrowLastError();
            if (*now != wanted) {
                if (!SetFileAttributes(dest, wanted)) ThrowLastError();
                RecordAction(ActionKind::WriteStatus, dest, true, 0);
            }
            return 1;
        }
        // A file in the way; a failure has been put to the user.
        if (step == FolderStep::ClearAndMake && DiscardEntry(dest) == 0) return 0;

        if (!CreateDirectory(dest)) ThrowLastError();
        if (CopySecurity(source, dest) == 0) ThrowLastError();
        if (!SetFileAttributes(dest, wanted)) ThrowLastError();
        RecordAction(ActionKind::MakeFolder, dest, true, 0);
        return 1;
    } catch (const CFileException&) {
        Ask("Can't Copy Directory " + dest, PromptButtons::Ok);
        return 0;
    }
}

int CMirrorEngine::DeleteTree(const std::string& path, Recording recording) {
    try {
        const std::optional<FileAttributes> attributes = GetFileAttributes(path);
        if (!attributes) {
            if (IsAbsence(LastSystemError())) return 1;
            ThrowLastError();
        }
        // A read-only directory must become writable before its entries can
        // go; a read-only file loses the state just before it is deleted.
        if ((attributes->word & kAttrReadOnly) != 0 &&
            !SetFileAttributes(path, ClearReadOnly(*attributes)))
            ThrowLastError();

        if ((attributes->word & kAttrDirectory) != 0) {
            {
                // A listing that cannot be started counts as empty: the
                // removal below then fails if anything is left.
                CFileFind find;
                bool more = find.FindFile(path);
                while (more) {
                    more = find.FindNextFile();
                    if (find.IsDots()) continue;
                    if (DeleteTree(find.GetFilePath(), recording) == 0) return 0;  // that call told the user
                }
            }
            if (!RemoveDirectory(path)) ThrowLastError();
            if (recording == Recording::On) RecordAction(ActionKind::Delete, path, true, 0);
        } else {
            if (!DeleteFile(path)) ThrowLastError();
            if (recording == Recording::On) RecordAction(ActionKind::Delete, path, false, 0);
        }
        return 1;
    } catch (const CFileException&) {
        Ask("Can't Delete File " + path, PromptButtons::Ok);
        return 0;
    }
}

int CMirrorEngine::PurgeExtraneous(const std::string& source, const std::string& dest) {
    CFileFind find;
    bool more = find.FindFile(dest);  // a destination that cannot be listed has nothing to purge
    // A stop takes effect between entries: the entry in progress, a whole
    // subtree included, is finished first.
    while (more && m_bStopped == 0) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;

        FileStatus status;
        const bool found = GetFileStatus(JoinPath(source, find.GetFileName()), status);
        const FailureKind failure = found ? FailureKind::None : LastFailure();
        if (DecidePurgeStep(find.MatchesMask(kAttrSystem), HoldsBackupFolder(find.GetFilePath()), found,
                            failure) == PurgeStep::Keep)
            continue;

        if (DiscardEntry(find.GetFilePath()) == 0) return 0;
    }
    return 1;
}

}  // namespace tessik
