/*
 * Judges a source and a destination before mirroring and words the refusal, an empty string
 * meaning that nothing speaks against the pair. CheckFolderPair asks about the source, then the
 * destination, then their overlap, and the first message found ends it. The two single-folder
 * checks share LookAtFolder, which turns a status read, or its failure through FolderStateOf, into
 * a FolderState. OpenRootOnce runs none of these checks itself, so its caller has to make them
 * first.
 */
#include "folder_check.h"

#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/last_error.h"

namespace tessik {
namespace {

std::string SourceProblem(const std::string& source) {
    switch (LookAtFolder(source)) {
        case FolderState::Folder:
        case FolderState::Unknown: return {};
        case FolderState::Missing:
        case FolderState::DanglingLink: return "source folder " + source + " does not exist";
        case FolderState::NotFolder: return "source " + source + " is not a folder";
        case FolderState::TooLong:
            return "source folder " + source + ": the name or path is too long for the system";
    }
    return {};
}

std::string DestProblem(const std::string& dest) {
    switch (LookAtFolder(dest)) {
        case FolderState::Folder:
        case FolderState::Unknown: return {};
        case FolderState::NotFolder: return "destination " + dest + " is not a folder";
        // Creating through it would write somewhere the user did not name.
        case FolderState::DanglingLink: return "destination " + dest + " is a link that points nowhere";
        case FolderState::TooLong:
            return "destination folder " + dest + ": the name or path is too long for the system";
        // Only the direct parent is looked at: with a/b present, a missing a/b/c passes, but with
        // a/b missing too it is refused. A parent whose state is Unknown or TooLong passes here.
        case FolderState::Missing: {
            const std::string parent(ParentFolder(dest));
            const FolderState state = LookAtFolder(parent);
            if (state == FolderState::Missing || state == FolderState::DanglingLink ||
                state == FolderState::NotFolder) {
                return "destination folder " + dest + " cannot be created: its parent folder " + parent +
                       " does not exist";
            }
            return {};
        }
    }
    return {};
}

// The arguments' order matters: "first" in the relation is the source, "second" the destination,
// and each nesting has its own message.
std::string OverlapProblem(const std::string& source, const std::string& dest) {
    switch (RelateFolders(source, dest)) {
        case FolderRelation::Distinct:
            return {};
        case FolderRelation::Same:
            return "The source and the destination are the same folder: " + source;
        case FolderRelation::FirstInsideSecond:
            return "The source folder " + source + " lies inside the destination folder " + dest +
                   "; mirroring would delete or overwrite the source.";
        case FolderRelation::SecondInsideFirst:
            return "The destination folder " + dest + " lies inside the source folder " + source +
                   "; the mirror would copy itself without end.";
    }
    return {};
}

}  // namespace

// Never yields Folder or DanglingLink, which a failure code alone cannot tell; LookAtFolder works
// those out.
FolderState FolderStateOf(FailureKind kind) noexcept {
    switch (kind) {
        case FailureKind::NotFound: return FolderState::Missing;
        case FailureKind::NotFolder: return FolderState::NotFolder;
        case FailureKind::NameTooLong: return FolderState::TooLong;
        default: return FolderState::Unknown;
    }
}

FolderState LookAtFolder(const std::string& path) {
    FileStatus status;
    // The failure is read at once, before another system call can replace it.
    if (!GetFileStatus(path, status)) return FolderStateOf(LastFailure());
    if (status.m_kind == EntryKind::Directory) return FolderState::Folder;
    if (status.m_kind != EntryKind::Link) return FolderState::NotFolder;
    // "path/." names the folder a link points to, and fails when it points
    // to anything else or nowhere.
    FileStatus target;
    if (GetFileStatus(JoinPath(path, "."), target))
        return target.m_kind == EntryKind::Directory ? FolderState::Folder : FolderState::NotFolder;
    const FolderState state = FolderStateOf(LastFailure());
    // The first look found the link itself, so a Missing now can only concern its target. Other
    // failures keep their state, so a target that may not be read stays Unknown.
    return state == FolderState::Missing ? FolderState::DanglingLink : state;
}

std::string CheckFolderPair(const std::string& source, const std::string& dest) {
    if (std::string why = SourceProblem(source); !why.empty()) return why;
    if (std::string why = DestProblem(dest); !why.empty()) return why;
    return OverlapProblem(source, dest);
}

SysResult<std::shared_ptr<const CFolder>> OpenRootOnce(const std::string& path) {
    auto root = std::make_shared<CFolder>();
    if (SysStatus opened = root->OpenRoot(path); !opened.ok()) return opened;
    // Handed out as const, so that those sharing the handle cannot close or reopen it through this
    // pointer; the last owner's release destroys it.
    return std::shared_ptr<const CFolder>(std::move(root));
}

}  // namespace tessik
