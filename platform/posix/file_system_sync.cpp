// The flush of a file system on POSIX: syncfs of a descriptor on it, which
// also reports a write-back failure of the file system (Linux 5.8 and later).
#include "platform/file_system_sync.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix_entry.h"

namespace tessik {

SysResult<FlushResult> FlushFileSystem(const CFolder& folder) {
    if (::syncfs(posix::FolderFd(folder)) != 0) return LastErrorStatus("flush", folder.Path());
    return FlushResult::Flushed;
}

bool OnSameFileSystem(const CFolder& a, const CFolder& b) {
    struct stat first {};
    struct stat second {};
    return ::fstat(posix::FolderFd(a), &first) == 0 && ::fstat(posix::FolderFd(b), &second) == 0 &&
           first.st_dev == second.st_dev;
}

}  // namespace tessik
