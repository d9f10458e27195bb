// Attribute and directory calls on POSIX. None of them follows a link.
#include "platform/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/file_op_names.h"
#include "platform/posix/posix_entry.h"

namespace tessik {
namespace {

using namespace file_op;

// The path a failure of the entry `name` of `folder` names: the folder's own
// for an empty name.
std::string EntryPath(const CFolder& folder, const std::string& name) {
    return name.empty() ? folder.Path() : folder.PathOf(name);
}

}  // namespace

// The attribute word depends on the entry's name as well as its mode, so the last component of the
// path goes in beside the mode that lstat read. For a link, both describe the link itself.
SysResult<FileAttributes> GetFileAttributes(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return LastErrorStatus(kGetAttributes, path);
    return FileAttributes{posix::AttributeWord(st.st_mode, BaseName(path)),
                          posix::TravellingMode(st.st_mode)};
}

SysStatus SetFileAttributes(const std::string& path, const FileAttributes& attributes) {
    struct stat st {};
    // ApplyAttributes works from the status just read, so the lstat has to come first. The ||
    // stops at the first failure, and errno then still belongs to the call that failed.
    if (::lstat(path.c_str(), &st) != 0 || !posix::ApplyAttributes(path, st, attributes))
        return LastErrorStatus(kSetAttributes, path);
    return {};
}

// Changes only the copy it was given; the entry changes once the result goes through
// SetFileAttributes. The word and the mode both carry the write permission, so both are edited to
// keep them in agreement: a mode of 0444 becomes 0644.
FileAttributes ClearReadOnly(FileAttributes attributes) {
    attributes.word &= ~kAttrReadOnly;
    attributes.mode |= S_IWUSR;
    return attributes;
}

// The mode 0700 keeps group and others out from the moment the folder exists, and the umask can
// only take bits away. A name already taken, even by a folder, is a failure, and missing parents
// are not created.
SysStatus CreateDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0 ? SysStatus() : LastErrorStatus(kMakeFolder, path);
}

// rmdir takes only an empty folder, so the contents have to be gone first.
SysStatus RemoveDirectory(const std::string& path) {
    return ::rmdir(path.c_str()) == 0 ? SysStatus() : LastErrorStatus(kRemoveFolder, path);
}

SysStatus DeleteFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? SysStatus() : LastErrorStatus(kDelete, path);
}

SysResult<std::string> ReadLink(const std::string& path) {
    std::vector<char> buffer(256);
    for (;;) {
        // readlink writes no terminating null and does not report a cut, so the returned length is
        // the only guide to both.
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return LastErrorStatus(kReadLink, path);
        // A result that fills the buffer may have been cut short.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        // A target of exactly 256 bytes fills the first buffer and looks the same as a longer one
        // cut off, so it is read again with 512, where 256 < 512 accepts it.
        buffer.resize(buffer.size() * 2);
    }
}

// The target is stored as given and need not exist. A relative one is resolved from the folder
// that holds the link, not from the current folder.
SysStatus CreateLink(const std::string& target, const std::string& path) {
    return ::symlink(target.c_str(), path.c_str()) == 0 ? SysStatus() : LastErrorStatus(kMakeLink, path);
}

SysResult<FileAttributes> GetFileAttributes(const CFolder& folder, const std::string& name) {
    struct stat st {};
    if (!posix::StatAt(posix::FolderFd(folder), name, st))
        return LastErrorStatus(kGetAttributes, EntryPath(folder, name));
    return FileAttributes{posix::AttributeWord(st.st_mode, posix::HiddenName(folder, name)),
                          posix::TravellingMode(st.st_mode)};
}

SysStatus SetFileAttributes(const CFolder& folder, const std::string& name, const FileAttributes& attributes) {
    const int dirfd = posix::FolderFd(folder);
    struct stat st {};
    if (!posix::StatAt(dirfd, name, st) || !posix::ApplyAttributesAt(dirfd, name, st, attributes))
        return LastErrorStatus(kSetAttributes, EntryPath(folder, name));
    return {};
}

SysStatus CreateDirectory(const CFolder& folder, const std::string& name) {
    // The name is checked first, and the || keeps a refused one from reaching mkdirat. The status
    // is built from errno in either case, so CheckName has to leave its reason there.
    if (!posix::CheckName(name) || ::mkdirat(posix::FolderFd(folder), name.c_str(), 0700) != 0)
        return LastErrorStatus(kMakeFolder, folder.PathOf(name));
    return {};
}

SysStatus RemoveDirectory(const CFolder& folder, const std::string& name) {
    // AT_REMOVEDIR makes unlinkat act as rmdir. Without it the call refuses folders, which is what
    // DeleteFile below relies on.
    if (!posix::CheckName(name) || ::unlinkat(posix::FolderFd(folder), name.c_str(), AT_REMOVEDIR) != 0)
        return LastErrorStatus(kRemoveFolder, folder.PathOf(name));
    return {};
}

SysStatus DeleteFile(const CFolder& folder, const std::string& name) {
    if (!posix::CheckName(name) || ::unlinkat(posix::FolderFd(folder), name.c_str(), 0) != 0)
        return LastErrorStatus(kDelete, folder.PathOf(name));
    return {};
}

SysResult<std::string> ReadLink(const CFolder& folder, const std::string& name) {
    if (!posix::CheckName(name)) return LastErrorStatus(kReadLink, folder.PathOf(name));
    std::vector<char> buffer(256);
    for (;;) {
        // Each round reads the link afresh, so a link replaced between two rounds still yields one
        // whole target, never a mix of two.
        const ssize_t n = ::readlinkat(posix::FolderFd(folder), name.c_str(), buffer.data(), buffer.size());
        if (n < 0) return LastErrorStatus(kReadLink, folder.PathOf(name));
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

SysStatus CreateLink(const std::string& target, const CFolder& folder, const std::string& name) {
    if (!posix::CheckName(name) || ::symlinkat(target.c_str(), posix::FolderFd(folder), name.c_str()) != 0)
        return LastErrorStatus(kMakeLink, folder.PathOf(name));
    return {};
}

// An existing file at `to` is replaced in one step, while a folder can replace only an empty
// folder. Use RenameEntryIfFree where a taken name must survive.
SysStatus RenameEntry(const CFolder& folder, const std::string& from, const std::string& to) {
    const int dirfd = posix::FolderFd(folder);
    if (!posix::CheckName(from) || !posix::CheckName(to) || ::renameat(dirfd, from.c_str(), dirfd, to.c_str()) != 0)
        return LastErrorStatus(kRename, folder.PathOf(from));
    return {};
}

SysStatus RenameEntryIfFree(const CFolder& folder, const std::string& from, const std::string& to) {
    if (!posix::CheckName(from) || !posix::CheckName(to)) return LastErrorStatus(kRename, folder.PathOf(to));
    const int dirfd = posix::FolderFd(folder);
    // The kernel tests for a taken name and renames in one step, so no other process can slip in
    // between. A taken name gives EEXIST, and the failure names `to`, the side in conflict.
    if (::renameat2(dirfd, from.c_str(), dirfd, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // EINVAL: the file system takes no flags (NFS, CIFS, older FUSE); ENOSYS:
    // the kernel has no renameat2. Neither renamed anything.
    if (errno == EINVAL || errno == ENOSYS)
        return SysStatus::OfKind(FailureKind::Unsupported, kRename, folder.PathOf(to));
    return LastErrorStatus(kRename, folder.PathOf(to));
}

SysStatus CreateHardLink(const CFolder& fromFolder, const std::string& fromName, const CFolder& toFolder,
                         const std::string& toName) {
    // Flag 0 gives a link a second name of its own instead of following it to its target. A taken
    // name is refused, and both names must lie on one file system. Afterwards they share one
    // inode, so a mode change through either shows in both.
    if (!posix::CheckName(fromName) || !posix::CheckName(toName) ||
        ::linkat(posix::FolderFd(fromFolder), fromName.c_str(), posix::FolderFd(toFolder), toName.c_str(), 0) != 0)
        return LastErrorStatus("link", toFolder.PathOf(toName));
    return {};
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    // An empty folder must not gain a slash, which would turn the relative "a" into "/a" at the
    // root. The next test keeps "/" and "a" from becoming "//a".
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool PlatformReservesDeviceNames() { return false; }

bool PlatformFoldsNameCase() { return false; }

void LowerCurrentThreadPriority() {
    // On Linux the nice value of PRIO_PROCESS with a thread id is that
    // thread's own. A failure leaves the thread as it is, which is harmless.
    const auto tid = static_cast<id_t>(::gettid());
    // -1 is also a valid nice value, so only errno tells it from a failure, and it has to be
    // cleared beforehand. A thread at -1 goes on to 0. Each call adds another step, up to the
    // kernel's limit of 19.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, tid);
    if (current == -1 && errno != 0) return;
    (void)::setpriority(PRIO_PROCESS, tid, current + 1);
}

}  // namespace tessik
