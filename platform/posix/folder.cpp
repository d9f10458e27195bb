// Folder handles on POSIX: a descriptor opened with O_DIRECTORY, each folder
// below the root opened relative to its parent with O_NOFOLLOW.
#include "platform/folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/file_ops.h"
#include "platform/posix/posix_entry.h"

namespace tessik {
namespace {

constexpr const char* kOpen = "open";

}  // namespace

bool IsSingleComponent(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

void CFolder::Close() {
    if (m_hFolder == kNoHandle) return;
    const int saved = errno;
    ::close(static_cast<int>(m_hFolder));
    errno = saved;
    m_hFolder = kNoHandle;
}

bool CFolder::IsRemoved() const {
    if (m_hFolder == kNoHandle) return false;
    struct stat st {};
    const int saved = errno;
    const bool removed = ::fstat(static_cast<int>(m_hFolder), &st) == 0 && st.st_nlink == 0;
    errno = saved;
    return removed;
}

SysStatus CFolder::OpenRoot(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastErrorStatus(kOpen, path);
    m_hFolder = fd;
    m_strPath = path;
    return {};
}

SysStatus CFolder::OpenSame(const CFolder& other) {
    const int fd = ::openat(posix::FolderFd(other), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastErrorStatus(kOpen, other.m_strPath);
    Close();
    m_hFolder = fd;
    m_strPath = other.m_strPath;
    return {};
}

CFolder::OneCall CFolder::OpenBeneathInOneCall(const CFolder& base, const std::vector<std::string>& names,
                                               SysStatus& failure) {
    // Kernels before 5.6, and sandboxes that filter the call, lack it: the
    // levels are then opened one at a time.
    static std::atomic<bool> s_unavailable{false};
    if (names.empty() || s_unavailable.load(std::memory_order_relaxed)) return OneCall::Unavailable;
    std::string relative;
    std::string path = base.Path();
    for (const std::string& name : names) {
        path = JoinPath(path, name);
        if (!relative.empty()) relative += '/';
        relative += name;
    }
    for (const std::string& name : names) {
        if (!posix::CheckName(name)) {
            failure = LastErrorStatus(kOpen, path);
            return OneCall::Failed;
        }
    }
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, posix::FolderFd(base), relative.c_str(), &how, sizeof how);
    if (fd < 0) {
        if (errno == ENOSYS || errno == EPERM || errno == E2BIG) {
            s_unavailable.store(true, std::memory_order_relaxed);
            return OneCall::Unavailable;
        }
        // A rename or mount that raced the lookup: the levels are walked.
        if (errno == EAGAIN || errno == EXDEV) return OneCall::Unavailable;
        // A link on the way or at the end, and a file where a folder should
        // be, are told apart as OpenChild tells them.
        if (errno == ENOTDIR) return OneCall::Unavailable;
        failure = LastErrorStatus(kOpen, path);
        return OneCall::Failed;
    }
    Close();
    m_hFolder = fd;
    m_strPath = std::move(path);
    return OneCall::Opened;
}

SysStatus CFolder::OpenChild(const CFolder& parent, const std::string& name) {
    std::string path = parent.PathOf(name);  // before Close: `parent` may be *this
    if (!posix::CheckName(name)) return LastErrorStatus(kOpen, std::move(path));
    // O_DIRECTORY refuses anything but a folder before it is opened, so a
    // FIFO or device is never opened here.
    const int fd = ::openat(posix::FolderFd(parent), name.c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOTDIR) return LastErrorStatus(kOpen, std::move(path));
        // Linux says ENOTDIR for a link as for a file; the engine must tell
        // a swapped-in link apart.
        struct stat st {};
        const bool link =
            ::fstatat(posix::FolderFd(parent), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        return SysStatus::OfKind(link ? FailureKind::FoundLink : FailureKind::NotFolder, kOpen, std::move(path));
    }
    Close();
    m_hFolder = fd;
    m_strPath = std::move(path);
    return {};
}

}  // namespace tessik
