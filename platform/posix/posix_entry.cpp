#include "platform/posix/posix_entry.h"

#include <fcntl.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/file_ops.h"

namespace tessik::posix {

EntryKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Directory;
    if (S_ISLNK(mode)) return EntryKind::Link;
    return EntryKind::Special;
}

std::uint32_t AttributeWord(mode_t mode, std::string_view name) {
    std::uint32_t word = 0;
    if (S_ISDIR(mode)) word |= kAttrDirectory;
    if (S_ISREG(mode)) word |= kAttrArchive;
    // A link's own permission bits mean nothing, so it is never read-only.
    if (!S_ISLNK(mode) && (mode & 0222) == 0) word |= kAttrReadOnly;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..") word |= kAttrHidden;
    return word;
}

std::uint32_t TravellingMode(mode_t mode) {
    return S_ISLNK(mode) ? 0u : static_cast<std::uint32_t>(mode & 0777);
}

mode_t WantedMode(const struct stat& st, const FileAttributes& attributes) {
    auto mode = static_cast<mode_t>(attributes.mode & 0777);
    if ((attributes.word & kAttrReadOnly) != 0) {
        mode &= static_cast<mode_t>(~0222);
    } else if ((mode & 0222) == 0) {
        mode |= S_IWUSR;
    }
    // A destination directory is never read-only: its owner must be able to
    // go on filling and purging it.
    if (S_ISDIR(st.st_mode)) mode |= S_IWUSR;
    mode |= st.st_mode & 07000;
    return mode;
}

bool ApplyAttributes(const std::string& path, const struct stat& st, const FileAttributes& attributes) {
    if (S_ISLNK(st.st_mode)) return true;  // a link has no mode of its own
    const mode_t mode = WantedMode(st, attributes);
    if ((st.st_mode & 07777) == mode) return true;
    // The caller's lstat has just found no link here; a plain chmod costs one
    // call where a no-follow chmod costs four (glibc goes through /proc), and
    // this runs once for every file copied.
    return ::chmod(path.c_str(), mode) == 0;
}

// glibc's fchmodat refuses a link with EOPNOTSUPP, and says the same when
// /proc is missing, in which case a fresh lstat vouches that the path is no
// link before a plain chmod.
bool ChmodNoFollow(const std::string& path, mode_t mode) {
    if (::fchmodat(AT_FDCWD, path.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        errno = ELOOP;
        return false;
    }
    return ::chmod(path.c_str(), mode) == 0;
}

bool CheckName(const std::string& name) {
    if (IsSingleComponent(name)) return true;
    errno = EINVAL;
    return false;
}

bool CheckNameOrSelf(const std::string& name) { return name.empty() || CheckName(name); }

std::string_view HiddenName(const CFolder& folder, const std::string& name) {
    return name.empty() ? BaseName(folder.Path()) : std::string_view(name);
}

bool StatAt(int dirfd, const std::string& name, struct stat& st) {
    if (!CheckNameOrSelf(name)) return false;
    return ::fstatat(dirfd, name.c_str(), &st, name.empty() ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW) == 0;
}

bool ChmodAtNoFollow(int dirfd, const std::string& name, mode_t mode) {
    if (!CheckNameOrSelf(name)) return false;
    if (name.empty()) return ::fchmod(dirfd, mode) == 0;
    // fchmodat2 (Linux 6.6) does it in one call; glibc 2.36 has no wrapper.
    // Older kernels, and sandboxes that bar the call, say ENOSYS or EPERM:
    // glibc's fchmodat then goes through an O_PATH descriptor, as safe if
    // slower, and fails on its own account where the EPERM was real.
    static std::atomic<bool> s_bHasFchmodat2{true};
    if (s_bHasFchmodat2.load(std::memory_order_relaxed)) {
        constexpr long kSysFchmodat2 = 452;
        if (::syscall(kSysFchmodat2, dirfd, name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0) return true;
        if (errno != ENOSYS && errno != EPERM) return false;
        if (errno == ENOSYS) s_bHasFchmodat2.store(false, std::memory_order_relaxed);
    }
    return ::fchmodat(dirfd, name.c_str(), mode, AT_SYMLINK_NOFOLLOW) == 0;
}

bool ApplyAttributesAt(int dirfd, const std::string& name, const struct stat& st,
                       const FileAttributes& attributes) {
    if (S_ISLNK(st.st_mode)) return true;  // a link has no mode of its own
    const mode_t mode = WantedMode(st, attributes);
    if ((st.st_mode & 07777) == mode) return true;
    return ChmodAtNoFollow(dirfd, name, mode);
}

}  // namespace tessik::posix
