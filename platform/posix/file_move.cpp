#include "platform/file_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_entry.h"

namespace tessik {

MoveResult MovePath(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return MoveResult::Moved;
    if (errno == EXDEV) return MoveResult::OtherVolume;
    if (errno != EINVAL && errno != ENOSYS) return MoveResult::Failed;
    // A file system that cannot promise "no replace": look first. Nothing
    // else writes into the backup folder during a run.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return MoveResult::Failed;
    }
    if (::rename(from.c_str(), to.c_str()) == 0) return MoveResult::Moved;
    return errno == EXDEV ? MoveResult::OtherVolume : MoveResult::Failed;
}

MoveResult MoveEntry(const CFolder& fromFolder, const std::string& fromName, const CFolder& toFolder,
                     const std::string& toName) {
    if (!posix::CheckName(fromName) || !posix::CheckName(toName)) return MoveResult::Failed;
    const int fromFd = posix::FolderFd(fromFolder);
    const int toFd = posix::FolderFd(toFolder);
    if (::renameat2(fromFd, fromName.c_str(), toFd, toName.c_str(), RENAME_NOREPLACE) == 0)
        return MoveResult::Moved;
    if (errno == EXDEV) return MoveResult::OtherVolume;
    if (errno != EINVAL && errno != ENOSYS) return MoveResult::Failed;
    // A file system that cannot promise "no replace". Anything but a folder
    // gets a second name, which a taken name refuses, and then loses its
    // first. A folder cannot: the name is looked at first, and should
    // another worker take it meanwhile, the rename refuses to replace a
    // file or a folder with entries in it.
    struct stat st {};
    if (::fstatat(fromFd, fromName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return MoveResult::Failed;
    if (!S_ISDIR(st.st_mode)) {
        if (::linkat(fromFd, fromName.c_str(), toFd, toName.c_str(), 0) == 0) {
            if (::unlinkat(fromFd, fromName.c_str(), 0) == 0) return MoveResult::Moved;
            const int error = errno;
            (void)::unlinkat(toFd, toName.c_str(), 0);  // the entry keeps its one name
            errno = error;
            return MoveResult::Failed;
        }
        if (errno == EXDEV) return MoveResult::OtherVolume;
        if (errno == EEXIST) return MoveResult::Failed;
        // A file system without hard links falls through to the look first.
    }
    if (::fstatat(toFd, toName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return MoveResult::Failed;
    }
    if (::renameat(fromFd, fromName.c_str(), toFd, toName.c_str()) == 0) return MoveResult::Moved;
    return errno == EXDEV ? MoveResult::OtherVolume : MoveResult::Failed;
}

}  // namespace tessik
