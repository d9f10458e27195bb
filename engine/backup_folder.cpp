/*
 * Judges whether a folder can take what a run moves aside, and forms the numbered names for
 * entries whose own name is taken there. The check relates the folder to the source, looks at what
 * stands at its path, then relates it to the destination. The first objection ends it with a
 * refusal; a missing folder passes and is not made here.
 */
#include "backup_folder.h"

#include "platform/last_error.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"

namespace tessik {
namespace {

// What stands at `path`, a link to a folder counted as a folder.
enum class Standing { Folder, Missing, Other };
Standing LookAt(const std::string& path) {
    FileStatus status;
    // A failure other than absence, such as a denied look, counts as Other, so the folder is
    // refused rather than taken as one still to be made.
    if (!GetFileStatus(path, status)) return IsAbsence(LastFailure()) ? Standing::Missing : Standing::Other;
    if (status.IsDirectory()) return Standing::Folder;
    // The "." joined on makes the look go through the link; one that leads nowhere or to a file
    // stays Other.
    if (status.m_kind == EntryKind::Link && GetFileStatus(JoinPath(path, "."), status) &&
        status.IsDirectory())
        return Standing::Folder;
    return Standing::Other;
}

}  // namespace

std::string NumberedName(const std::string& name, int number) {
    return name + ".~" + std::to_string(number) + "~";
}

BackupFolderCheck CheckBackupFolder(const std::string& source, const std::string& dest,
                                    const std::string& backup) {
    BackupFolderCheck check;
    auto refuse = [&](const std::string& why) {
        check.m_strRefusal = why;
        return check;
    };
    if (backup.empty()) return refuse("The backup folder has no name.");
    switch (RelateFolders(backup, source)) {
        case FolderRelation::Same:
        case FolderRelation::FirstInsideSecond:
            return refuse("The backup folder " + backup + " lies inside the source folder " + source +
                          "; the run would mirror what it moves there.");
        case FolderRelation::SecondInsideFirst:
        case FolderRelation::Distinct: break;
    }
    switch (LookAt(backup)) {
        case Standing::Folder: break;
        case Standing::Missing: {
            const std::string parent(ParentFolder(backup));
            // Only the last folder of the path may be missing. A path without a parent part is
            // judged by the working folder.
            if (LookAt(parent.empty() ? "." : parent) != Standing::Folder)
                return refuse("The backup folder " + backup + " cannot be made: its parent folder is missing.");
            break;
        }
        case Standing::Other: return refuse("The backup folder " + backup + " is not a folder.");
    }
    switch (RelateFolders(backup, dest)) {
        case FolderRelation::Same:
            return refuse("The backup folder " + backup + " is the destination folder itself.");
        case FolderRelation::FirstInsideSecond: {
            // The nearest ancestor, by the path as given, that is the
            // destination; the names after it are the path below.
            std::string path = backup;
            std::string below;
            // With destination /m and backup /m/old/backup, the first round gives "backup" with
            // parent /m/old, the second "old/backup" with parent /m, which matches.
            for (;;) {
                const std::string parent(ParentFolder(path));
                const std::string name(BaseName(path));
                // The top of the path ends the climb, and so does "." or "..", which cannot serve
                // as a name below the destination.
                if (parent == path || name == "." || name == "..") break;
                below = below.empty() ? name : JoinPath(name, below);
                if (RelateFolders(parent, dest) == FolderRelation::Same) {
                    check.m_strBelowDest = below;
                    return check;
                }
                // Tested after the comparison, so a destination that is the working folder itself
                // is still found.
                if (parent == ".") break;
                path = parent;
            }
            return refuse("The backup folder " + backup +
                          " lies inside the destination folder; give its path through the "
                          "destination's path, without links or \"..\" on the way.");
        }
        case FolderRelation::SecondInsideFirst:
        case FolderRelation::Distinct: break;
    }
    return check;
}

}  // namespace tessik
