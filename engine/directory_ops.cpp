// The directory jobs: making a destination directory match its source,
// deleting what a destination directory holds beyond its source, and
// deleting a whole tree. Everything is reached through folder handles, so a
// link is never followed: a link in the way is deleted as the link itself,
// and a link found where a folder was is never entered.
#include <cstdint>
#include <optional>

#include "failure_text.h"
#include "mirror_engine.h"
#include "temporary_name.h"
#include "platform/file_exception.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

// Raised inside SyncDirectory when a link stands where a destination folder
// was found: the folder is passed over at the user's word, not the run ended.
struct FoundLinkAt {
    std::string path;
    int code;
};

}  // namespace

int CMirrorEngine::SyncDirectory(const std::string& source, const std::string& dest) {
    if (InPassedOverFolder(source, dest)) return 1;
    CFolderCursor& sourceCursor = SourceCursor();
    CFolderCursor& destCursor = DestCursor();

    // The source folder first: gone since the scan, or a link in its place,
    // it is passed over with everything in it, as a vanished file is. It is
    // looked at from its parent, so a folder its owner has closed to us still
    // lends its attributes; "root/." is the root itself.
    const CFolder* sourceFolder = nullptr;
    std::string sourceName;
    std::optional<FileAttributes> sourceAttributes;
    for (;;) {
        std::string failedFolder = source;
        if (BaseName(source) == ".") {
            sourceName.clear();
            sourceFolder = sourceCursor.Open(source, &failedFolder);
        } else {
            sourceFolder = sourceCursor.OpenParent(source, sourceName, &failedFolder);
        }
        if (sourceFolder != nullptr) sourceAttributes = GetFileAttributes(*sourceFolder, sourceName);
        if (sourceAttributes && (sourceAttributes->word & kAttrDirectory) == 0) {
            sourceAttributes.reset();  // a file or a link took its place
            SetLastSystemError(SystemCodeFor(FailureKind::NotFolder));
        }
        if (sourceAttributes) break;
        const int code = LastSystemError();
        const PromptAnswer answer =
            Ask(WithReason("Can't Get Status " + failedFolder, code), PromptButtons::AbortRetryIgnore);
        if (answer == PromptAnswer::Retry) continue;
        if (answer != PromptAnswer::Ignore) return 0;
        PassOverFolder(source);
        return 1;
    }
    const FileAttributes wanted = FolderAttributesFor(*sourceAttributes);

    const CFolder* parent = nullptr;
    std::string name;
    std::string temporary;
    try {
        std::string failedFolder;
        parent = destCursor.OpenParent(dest, name, &failedFolder);
        if (parent == nullptr) {
            const int code = LastSystemError();
            if (ClassifyError(code) == FailureKind::FoundLink) throw FoundLinkAt{failedFolder, code};
            ThrowOsError(code);
        }

        DestLook look;
        look.m_bFound = GetFileStatus(*parent, name, look.m_status);
        if (!look.m_bFound && !IsAbsence(LastFailure())) ThrowLastError();
        const FolderStep step = DecideFolderStep(look);
        const bool inTheWay = step == FolderStep::ClearAndMake;
        if (step == FolderStep::Keep) {
            CFolder folder;
            if (!folder.OpenChild(*parent, name)) {
                const int code = LastSystemError();
                if (ClassifyError(code) == FailureKind::FoundLink) throw FoundLinkAt{dest, code};
                ThrowOsError(code);
            }
            if (const int code = CopySecurityAt(*sourceFolder, sourceName, folder, ""); code != 0) ThrowOsError(code);
            // The access list carries the source's mode, so the attributes
            // are compared as the security copy left them.
            const std::optional<FileAttributes> now = GetFileAttributes(folder, "");
            if (!now) ThrowLastError();
            if (*now != wanted) {
                if (!SetFileAttributes(folder, "", wanted)) ThrowLastError();
                if (!MadeForRun(dest)) RecordAction(ActionKind::WriteStatus, dest, true, 0);
            }
            if (MadeForRun(dest)) RecordAction(ActionKind::MakeFolder, dest, true, 0);
            return 1;
        }

        // The run's own destination is made where the user named it. Any
        // other folder is made under a temporary name and given its security
        // and attributes there, so that it stands under its real name only
        // once complete, and a file in its way stays until then.
        const bool direct = dest == m_strDest;
        if (direct) {
            if (inTheWay) {
                const Deletion deletion = DiscardEntryAt(*parent, name);
                if (deletion != Deletion::Deleted) return deletion == Deletion::Stop ? 0 : 1;
            }
            if (!CreateDirectory(*parent, name)) ThrowLastError();
        } else {
            for (int attempt = 0;; ++attempt) {
                const std::string candidate = NextTemporaryName();
                if (CreateDirectory(*parent, candidate)) {
                    temporary = candidate;
                    break;
                }
                if (LastFailure() != FailureKind::Exists || attempt == 8) ThrowLastError();
            }
        }
        {
            CFolder made;
            if (!made.OpenChild(*parent, direct ? name : temporary)) ThrowLastError();
            if (const int code = CopySecurityAt(*sourceFolder, sourceName, made, ""); code != 0) ThrowOsError(code);
            if (!SetFileAttributes(made, "", wanted)) ThrowLastError();
        }
        if (!direct) {
            if (inTheWay) {
                // A file in the way goes just before the rename.
                const Deletion deletion = DiscardEntryAt(*parent, name);
                if (deletion != Deletion::Deleted) {
                    RemoveDirectory(*parent, temporary);
                    if (deletion == Deletion::Stop) return 0;
                    PassOverFolder(dest);  // its entries have nowhere to go
                    return 1;
                }
            }
            if (!RenameEntry(*parent, temporary, name)) ThrowLastError();
            temporary.clear();
        }
        destCursor.CloseBelow(parent->Path());
        RecordAction(ActionKind::MakeFolder, dest, true, 0);
        return 1;
    } catch (const FoundLinkAt& link) {
        // Never entered: nothing is written or deleted through it.
        if (Ask(WithReason("Can't Copy Directory " + link.path, link.code), PromptButtons::OkCancel) !=
            PromptAnswer::Ok)
            return 0;
        PassOverFolder(link.path);
        return 1;
    } catch (const CFileException& e) {
        if (!temporary.empty() && parent != nullptr) {
            // Security or attributes may have made it hard to remove; it is
            // ours and empty, and a later run removes it if this cannot.
            DeleteTreeAt(*parent, temporary, Recording::Off);
        }
        Ask(WithReason("Can't Copy Directory " + dest, e.m_lOsError), PromptButtons::Ok);
        return 0;
    }
}

int CMirrorEngine::DeleteTree(const std::string& path, Recording recording) {
    CFolderCursor& destCursor = DestCursor();
    std::string name;
    const CFolder* parent = destCursor.OpenParent(path, name);
    if (parent == nullptr) {
        const int code = LastSystemError();
        if (IsAbsence(ClassifyError(code))) return 1;  // nothing there to delete
        if (Ask(WithReason("Can't Delete File " + path, code), PromptButtons::OkCancel) != PromptAnswer::Ok)
            return 0;
        RecordPassedOver(path);
        return 1;
    }
    const Deletion deletion = DeleteTreeAt(*parent, name, recording);
    destCursor.CloseBelow(parent->Path());
    return deletion == Deletion::Stop ? 0 : 1;
}

CMirrorEngine::Deletion CMirrorEngine::DeleteTreeAt(const CFolder& folder, const std::string& name,
                                                    Recording recording) {
    try {
        const std::optional<FileAttributes> attributes = GetFileAttributes(folder, name);
        if (!attributes) {
            if (IsAbsence(LastFailure())) return Deletion::Deleted;
            ThrowLastError();
        }
        // A read-only directory must become writable before its entries can
        // go; a read-only file loses the state just before it is deleted.
        if ((attributes->word & kAttrReadOnly) != 0 && !SetFileAttributes(folder, name, ClearReadOnly(*attributes)))
            ThrowLastError();

        if ((attributes->word & kAttrDirectory) == 0) {
            if (recording == Recording::On && !TakeDeletion()) return RefuseOverLimit(folder.PathOf(name));
            if (!DeleteFile(folder, name)) ThrowLastError();
            if (recording == Recording::On) RecordAction(ActionKind::Delete, folder.PathOf(name), false, 0);
            return Deletion::Deleted;
        }

        CFolder child;
        if (!child.OpenChild(folder, name)) {
            // A link swapped in since the look above goes as the link itself.
            if (LastFailure() != FailureKind::FoundLink) ThrowLastError();
            if (recording == Recording::On && !TakeDeletion()) return RefuseOverLimit(folder.PathOf(name));
            if (!DeleteFile(folder, name)) ThrowLastError();
            if (recording == Recording::On) RecordAction(ActionKind::Delete, folder.PathOf(name), false, 0);
            return Deletion::Deleted;
        }
        bool leftSomething = false;
        {
            // A listing that cannot be started counts as empty: the removal
            // below then fails if anything is left.
            CFileFind find;
            bool more = find.FindFile(child);
            while (more) {
                more = find.FindNextFile();
                if (find.IsDots()) continue;
                const Deletion inner = DeleteTreeAt(child, find.GetFileName(), recording);
                if (inner == Deletion::Stop) return Deletion::Stop;  // that call asked the user
                // What the user passed over stays, and so does the folder
                // that holds it; the other entries still go.
                if (inner == Deletion::PassedOver) leftSomething = true;
            }
        }
        if (leftSomething) return Deletion::PassedOver;
        child.Close();
        if (recording == Recording::On && !TakeDeletion()) return RefuseOverLimit(folder.PathOf(name));
        if (!RemoveDirectory(folder, name)) ThrowLastError();
        if (recording == Recording::On) RecordAction(ActionKind::Delete, folder.PathOf(name), true, 0);
        return Deletion::Deleted;
    } catch (const CFileException& e) {
        // An entry that will not go (immutable, not ours) is passed over and
        // named at the end, unless the user ends the run here.
        const std::string path = folder.PathOf(name);
        if (Ask(WithReason("Can't Delete File " + path, e.m_lOsError), PromptButtons::OkCancel) !=
            PromptAnswer::Ok)
            return Deletion::Stop;
        RecordPassedOver(path);
        return Deletion::PassedOver;
    }
}

int CMirrorEngine::PurgeExtraneous(const std::string& source, const std::string& dest) {
    if (InPassedOverFolder(source, dest)) return 1;
    std::string failedFolder;
    const CFolder* destFolder = DestCursor().Open(dest, &failedFolder);
    if (destFolder == nullptr) {
        const int code = LastSystemError();
        if (ClassifyError(code) != FailureKind::FoundLink) return 1;  // nothing there to purge
        if (Ask(WithReason("Can't Copy Directory " + failedFolder, code), PromptButtons::OkCancel) !=
            PromptAnswer::Ok)
            return 0;
        PassOverFolder(failedFolder);
        return 1;
    }
    // Without its source folder (gone since the scan, or a link now) nothing
    // can be told to lack a counterpart: only our own leftovers go.
    const CFolder* sourceFolder = SourceCursor().Open(source);
    if (sourceFolder == nullptr) return RemoveLeftovers(*destFolder);

    CFileFind find;
    bool more = find.FindFile(*destFolder);  // a destination that cannot be listed has nothing to purge
    // A stop takes effect between entries: the entry in progress, a whole
    // subtree included, is finished first.
    while (more && m_bStopped == 0) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        const std::string name = find.GetFileName();
        if (IsTemporaryName(name)) {
            // An interrupted run's leftover: ours, not a user's entry.
            if (DeleteTreeAt(*destFolder, name, Recording::Off) == Deletion::Stop) return 0;
            continue;
        }
        FileStatus status;
        const bool found = GetFileStatus(*sourceFolder, name, status);
        const FailureKind failure = found ? FailureKind::None : LastFailure();
        if (DecidePurgeStep(find.MatchesMask(kAttrSystem), HoldsBackupFolder(destFolder->PathOf(name)), found,
                            failure) == PurgeStep::Keep)
            continue;
        if (DiscardEntryAt(*destFolder, name) == Deletion::Stop) return 0;
    }
    return 1;
}

int CMirrorEngine::RemoveLeftovers(const CFolder& folder) {
    CFileFind find;
    bool more = find.FindFile(folder);
    while (more) {
        more = find.FindNextFile();
        if (!IsTemporaryName(find.GetFileName())) continue;
        if (DeleteTreeAt(folder, find.GetFileName(), Recording::Off) == Deletion::Stop) return 0;
    }
    return 1;
}

int CMirrorEngine::TidyFolder(const std::string& source, const std::string& dest) {
    if (m_bDeleteExtra != 0) return PurgeExtraneous(source, dest);
    if (InPassedOverFolder(source, dest)) return 1;
    const CFolder* destFolder = DestCursor().Open(dest);
    // A folder not there yet holds no leftovers; a link in its place is met
    // by the jobs that write into it.
    return destFolder != nullptr ? RemoveLeftovers(*destFolder) : 1;
}

}  // namespace tessik
