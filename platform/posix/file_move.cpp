#include "platform/file_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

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

}  // namespace tessik
