// The folder lock on POSIX: flock on a read-only descriptor of the folder.
// flock locks belong to the open file description, so two objects of one
// process exclude each other just as two processes do.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace tessik {

struct CFolderLock::Impl {
    int fd = -1;
};

CFolderLock::CFolderLock() : m_impl(std::make_unique<Impl>()) {}

CFolderLock::~CFolderLock() { Unlock(); }

FolderLockResult CFolderLock::TryLock(const std::string& path) {
    Unlock();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FolderLockResult::Failed;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return error == EWOULDBLOCK ? FolderLockResult::Busy : FolderLockResult::Failed;
    }
    m_impl->fd = fd;
    return FolderLockResult::Locked;
}

void CFolderLock::Unlock() {
    if (m_impl->fd >= 0) {
        ::close(m_impl->fd);  // closing the only descriptor releases the lock
        m_impl->fd = -1;
    }
}

bool CFolderLock::IsLocked() const { return m_impl->fd >= 0; }

}  // namespace tessik
