// The folder lock on POSIX: flock on read-only descriptors, exclusive on the
// folder itself and shared on each folder above it, up to the root. flock
// locks belong to the open file description, so two objects of one process
// exclude each other just as two processes do. A run inside the folder holds
// it shared and keeps the exclusive lock out; a run around it holds one of
// the folders above shared, which the exclusive lock there keeps out.
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessik {

struct CFolderLock::Impl {
    int fd = -1;
    std::vector<int> above;  // the shared locks, nearest folder first
};

namespace {

// Steps from `fd` to its parent; -1 at the root (whose ".." is itself) or
// when the parent cannot be reached. Climbs with O_PATH, which needs no
// read permission, so a folder that cannot be read does not end the climb.
int OpenParent(int fd) {
    const int up = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (up < 0) return -1;
    struct stat here {};
    struct stat there {};
    if (::fstat(fd, &here) != 0 || ::fstat(up, &there) != 0 ||
        (here.st_dev == there.st_dev && here.st_ino == there.st_ino)) {
        ::close(up);
        return -1;
    }
    return up;
}

// The real user of process `pid`; -1 when it cannot be read.
long UserOfProcess(const std::string& pid) {
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        long uid = -1;
        fields >> uid;
        return uid;
    }
    return -1;
}

// Whether the exclusive lock that keeps the shared lock of the folder `fd`
// out may be another run's: held by a process of this user or of root. Any
// local user may lock a folder they can read, so one who holds "/" or
// "/home" would otherwise refuse every run below it; such a lock is passed
// by. Where the holders cannot be told (no /proc/locks), every lock counts.
bool MayBeAnotherRun(int fd) {
    struct stat st {};
    std::ifstream locks("/proc/locks");
    if (::fstat(fd, &st) != 0 || !locks) return true;
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%lu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long>(st.st_ino));
    const long self = static_cast<long>(::geteuid());
    bool found = false;
    std::string line;
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 4711 fd:01:1234 0 EOF"; a waiter's line begins with "->".
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, pid, where;
        fields >> number >> kind >> advisory >> mode >> pid >> where;
        if (number == "->" || kind != "FLOCK" || mode != "WRITE" || where != key) continue;
        found = true;
        const long uid = UserOfProcess(pid);
        if (uid < 0 || uid == self || uid == 0) return true;
    }
    return !found;
}

}  // namespace

CFolderLock::CFolderLock() : m_impl(std::make_unique<Impl>()) {}

CFolderLock::~CFolderLock() { Unlock(); }

SysResult<FolderLockResult> CFolderLock::TryLock(const std::string& path) {
    Unlock();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastErrorStatus("open", path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return FolderLockResult::Busy;
        return SysStatus::Failure(error, "lock", path);
    }
    m_impl->fd = fd;

    // Climbed through the folders themselves, never by the path's text, so
    // that every spelling of a folder (a link, "..", a bind of it) meets the
    // locks of the same folders above.
    int at = ::openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (at >= 0) {
        const int up = OpenParent(at);
        ::close(at);
        at = up;
        if (at < 0) break;
        const int locked = ::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (locked < 0) continue;  // a folder this user cannot read: no run of theirs can hold it
        if (::flock(locked, LOCK_SH | LOCK_NB) == 0) {
            m_impl->above.push_back(locked);
            continue;
        }
        const int error = errno;
        const bool anotherRun = error == EWOULDBLOCK && MayBeAnotherRun(locked);
        ::close(locked);
        if (!anotherRun) continue;  // a file system without such locks, or another user's lock
        ::close(at);
        Unlock();
        return FolderLockResult::Busy;
    }
    return FolderLockResult::Locked;
}

void CFolderLock::Unlock() {
    // Closing the only descriptor releases its lock.
    for (int fd : m_impl->above) ::close(fd);
    m_impl->above.clear();
    if (m_impl->fd >= 0) {
        ::close(m_impl->fd);
        m_impl->fd = -1;
    }
}

bool CFolderLock::IsLocked() const { return m_impl->fd >= 0; }

bool IsFolderLockEntry(const std::string&) noexcept { return false; }

}  // namespace tessik
