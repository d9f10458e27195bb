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

// Every bit but read-only, compressed and offline: a destination directory
// never takes those from its source.
constexpr std::uint32_t kDirectoryMask = ~(kAttrReadOnly | kAttrCompressed | kAttrOffline);

// What a destination directory should carry: the source's attributes, never
// read-only (so the owner can always write into it), less the mask's bits.
FileAttributes DirectoryAttributesFor(const FileAttributes& source) {
    FileAttributes wanted = ClearReadOnly(source);
    wanted.word &= kDirectoryMask;
    return wanted;
}

// A failed query means "nothing there" only for these reasons; any other
// (no permission, an I/O error) leaves open what stands at the path.
bool IsAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

int CMirrorEngine::SyncDirectory(const std::string& source, const std::string& dest) {
    try {
        const std::optional<FileAttributes> sourceAttributes = GetFileAttributes(source);
        if (!sourceAttributes) ThrowLastError();
        const FileAttributes wanted = DirectoryAttributesFor(*sourceAttributes);

        const std::optional<FileAttributes> destAttributes = GetFileAttributes(dest);
        if (destAttributes && (destAttributes->word & kAttrDirectory) != 0) {
            if (CopySecurity(source, dest) == 0) ThrowLastError();
            // The access list carries the source's mode, so the attributes
            // are compared as the security copy left them.
            const std::optional<FileAttributes> now = GetFileAttributes(dest);
            if (!now) ThrowLastError();
            if (*now != wanted && !SetFileAttributes(dest, wanted)) ThrowLastError();
            return 1;
        }
        if (destAttributes && DeleteTree(dest) == 0) return 0;  // a file in the way; the user was told

        if (!CreateDirectory(dest)) ThrowLastError();
        if (CopySecurity(source, dest) == 0) ThrowLastError();
        if (!SetFileAttributes(dest, wanted)) ThrowLastError();
        return 1;
    } catch (const CFileException&) {
        Ask("Can't Copy Directory " + dest, PromptButtons::Ok);
        return 0;
    }
}

int CMirrorEngine::DeleteTree(const std::string& path) {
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
                    if (DeleteTree(find.GetFilePath()) == 0) return 0;  // that call told the user
                }
            }
            if (!RemoveDirectory(path)) ThrowLastError();
        } else if (!DeleteFile(path)) {
            ThrowLastError();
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
        if (find.MatchesMask(kAttrSystem)) continue;

        // Only a source entry that is really absent lets its destination
        // counterpart go; a source that cannot be looked at for any other
        // reason (no permission, an I/O error) keeps it.
        FileStatus status;
        if (GetFileStatus(JoinPath(source, find.GetFileName()), status)) continue;
        if (LastSystemError() != ENOENT) continue;

        if (DeleteTree(find.GetFilePath()) == 0) return 0;
    }
    return 1;
}

}  // namespace tessik
