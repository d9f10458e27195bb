#include "platform/file_move.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_entry.h"

namespace tessik {

SysStatus MoveEntry(const CFolder& fromFolder, const std::string& fromName, const CFolder& toFolder,
                    const std::string& toName) {
    const auto failed = [&] { return LastErrorStatus("move", fromFolder.PathOf(fromName)); };
    if (!posix::CheckName(fromName) || !posix::CheckName(toName)) return failed();
    const int fromFd = posix::FolderFd(fromFolder);
    const int toFd = posix::FolderFd(toFolder);
    if (::renameat2(fromFd, fromName.c_str(), toFd, toName.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS) return failed();
    // A file system that cannot promise "no replace". Anything but a folder
    // gets a second name, which a taken name refuses, and then loses its
    // first. A folder cannot: the name is looked at first, and should
    // another worker take it meanwhile, the rename refuses to replace a
    // file or a folder with entries in it.
    struct stat st {};
    if (::fstatat(fromFd, fromName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return failed();
    if (!S_ISDIR(st.st_mode)) {
        if (::linkat(fromFd, fromName.c_str(), toFd, toName.c_str(), 0) == 0) {
            if (::unlinkat(fromFd, fromName.c_str(), 0) == 0) return {};
            SysStatus failure = failed();
            (void)::unlinkat(toFd, toName.c_str(), 0);  // the entry keeps its one name
            return failure;
        }
        if (errno == EXDEV || errno == EEXIST) return failed();
        // A file system without hard links falls through to the look first.
    }
    if (::fstatat(toFd, toName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return SysStatus::OfKind(FailureKind::Exists, "move", fromFolder.PathOf(fromName));
    if (::renameat(fromFd, fromName.c_str(), toFd, toName.c_str()) == 0) return {};
    return failed();
}

bool IsOtherVolume(const SysStatus& status) noexcept { return status.code() == EXDEV; }

}  // namespace tessik
