/*
 * Decides whether the two folder arguments can be used before a run starts, returning an empty
 * text for yes or the reason for no. Both checks sort the path into folder, missing, not a folder
 * or unknown, and unknown passes. A missing destination also passes, unless a dangling link stands
 * there or its parent is missing or no folder.
 */
#include "folder_args.h"

#include <cerrno>

#include "platform/file_exception.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "terminal.h"

namespace tessik::cli {
namespace {

enum class FolderState { Folder, Missing, NotFolder, Unknown };

struct FolderLook {
    FolderState state = FolderState::Unknown;
    int error = 0;
};

// What stands at `path`, following a link at the path itself: "path/." names
// the folder a link points to, and fails when it points to anything else.
FolderLook LookAt(const std::string& path) {
    FileStatus status;
    if (!GetFileStatus(path, status)) {
        // The error is read right after the failed call, before another system call can replace
        // it. ENOTDIR means that an earlier part of the path is no folder, as in "file.txt/sub".
        int error = LastSystemError();
        if (error == ENOENT) return {FolderState::Missing, error};
        if (error == ENOTDIR) return {FolderState::NotFolder, error};
        return {FolderState::Unknown, error};
    }
    if (status.m_kind == EntryKind::Directory) return {FolderState::Folder, 0};
    if (status.m_kind != EntryKind::Link) return {FolderState::NotFolder, 0};
    FileStatus target;
    // The added "/." makes the system resolve the link: one to a folder succeeds, one to a file
    // fails with ENOTDIR and a dangling one with ENOENT.
    if (GetFileStatus(JoinPath(path, "."), target)) {
        return {target.m_kind == EntryKind::Directory ? FolderState::Folder
                                                      : FolderState::NotFolder,
                0};
    }
    int error = LastSystemError();
    if (error == ENOENT) return {FolderState::Missing, error};  // a dangling link
    if (error == ENOTDIR) return {FolderState::NotFolder, error};
    return {FolderState::Unknown, error};
}

// Trailing slashes go first, or "/a/b/" would give "/a/b" instead of "/a". A bare "b" gives ".",
// and "/b" gives "/".
std::string ParentOf(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    std::size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

}  // namespace

std::string CheckSourceFolder(const std::string& source) {
    FolderLook look = LookAt(source);
    switch (look.state) {
        case FolderState::Folder:
        case FolderState::Unknown: return "";
        case FolderState::Missing:
            return "source folder " + DisplayText(source) + " does not exist";
        case FolderState::NotFolder:
            return "source " + DisplayText(source) + " is not a folder";
    }
    return "";
}

std::string CheckDestFolder(const std::string& dest) {
    FolderLook look = LookAt(dest);
    switch (look.state) {
        case FolderState::Folder:
        case FolderState::Unknown: return "";
        case FolderState::NotFolder:
            return "destination " + DisplayText(dest) + " is not a folder";
        case FolderState::Missing: {
            FileStatus link;
            // LookAt says Missing both for an absent entry and for a link whose target is absent;
            // asking about the path itself succeeds only for the link.
            if (GetFileStatus(dest, link)) {
                // A link that points nowhere: creating through it would
                // write somewhere the user did not name.
                return "destination " + DisplayText(dest) + " is a link that points nowhere";
            }
            // Only the direct parent counts: "/x/new/sub" is refused while "/x/new" is missing,
            // even if "/x" exists.
            FolderLook parent = LookAt(ParentOf(dest));
            if (parent.state == FolderState::Missing || parent.state == FolderState::NotFolder) {
                return "destination folder " + DisplayText(dest) +
                       " cannot be created: its parent folder " +
                       DisplayText(ParentOf(dest)) + " does not exist";
            }
            return "";
        }
    }
    return "";
}

}  // namespace tessik::cli
