// Status query and status write on POSIX: statx (for the birth time) or
// fstatat, and utimensat, never following a link. The path forms work from
// the current folder; the folder forms relative to a folder's descriptor;
// an open file's status write (CFile) through its descriptor, with futimens
// and fchmod.
#include "platform/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file.h"
#include "platform/file_ops.h"
#include "platform/posix/posix_entry.h"

namespace tessik {

namespace {

// The access and last-write times of `status` as utimensat takes them; an
// access time of 0 leaves the entry's own.
void TimesToWrite(const FileStatus& status, struct timespec (&times)[2]) {
    if (status.m_atime != 0) {
        times[0].tv_sec = static_cast<time_t>(status.m_atime);
    } else {
        times[0].tv_nsec = UTIME_OMIT;
    }
    times[1].tv_sec = static_cast<time_t>(status.m_mtime);
}

// The fields the status needs, from statx where the kernel has it (it alone
// knows the birth time) and from fstatat where it has not or a sandbox bars it.
struct RawStatus {
    mode_t mode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    std::int64_t atime = 0;
    std::int64_t btime = 0;  // 0 where the file system keeps none
};

// `name` relative to `dirfd`; an empty name is the folder `dirfd` itself.
bool ReadRawStatus(int dirfd, const char* name, RawStatus& raw) {
    const int flags = *name == '\0' ? AT_EMPTY_PATH : AT_SYMLINK_NOFOLLOW;
    struct statx sx {};
    if (::statx(dirfd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
        raw.mode = static_cast<mode_t>(sx.stx_mode);
        raw.size = sx.stx_size;
        // tv_sec is the stamp with its fraction dropped; tv_nsec is never
        // negative, so a time before 1970 rounds down like any other.
        raw.mtime = sx.stx_mtime.tv_sec;
        raw.atime = sx.stx_atime.tv_sec;
        raw.btime = (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime.tv_sec : 0;
        return true;
    }
    if (errno != ENOSYS && errno != EPERM) return false;
    struct stat st {};
    if (::fstatat(dirfd, name, &st, flags) != 0) return false;
    raw.mode = st.st_mode;
    raw.size = static_cast<std::uint64_t>(st.st_size);
    raw.mtime = st.st_mtim.tv_sec;
    raw.atime = st.st_atim.tv_sec;
    raw.btime = 0;
    return true;
}

void FillStatus(const RawStatus& raw, std::string_view hiddenName, FileStatus& status) {
    status.m_mtime = raw.mtime;
    status.m_atime = raw.atime != 0 ? raw.atime : raw.mtime;
    status.m_ctime = raw.btime != 0 ? raw.btime : raw.mtime;
    status.m_size = raw.size;
    status.m_attribute = static_cast<std::uint8_t>(posix::AttributeWord(raw.mode, hiddenName) & kAttrStatusMask);
    status.m_mode = posix::TravellingMode(raw.mode);
    status.m_kind = posix::KindOfMode(raw.mode);
}

constexpr const char* kWriteStatus = "write the status of";

// The path a failure on the entry `name` of `folder` names.
std::string EntryPath(const CFolder& folder, const std::string& name) {
    return name.empty() ? folder.Path() : folder.PathOf(name);
}

// The status write of the entry at `path` whose status is `st`:
// `applyAttributes` writes the attributes, `writeTimes` the two times.
template <typename ApplyAttributes, typename WriteTimes>
SysStatus WriteStatus(const std::string& path, const struct stat& st, std::string_view hiddenName,
                      const FileStatus& status, ApplyAttributes applyAttributes, WriteTimes writeTimes) {
    const FileAttributes current{posix::AttributeWord(st.st_mode, hiddenName), posix::TravellingMode(st.st_mode)};
    const FileAttributes wanted = status.Attributes();
    const bool differ = wanted != current;
    const bool wasReadOnly = (current.word & kAttrReadOnly) != 0;

    // A read-only target gets its new attributes first, so that its times
    // can be written. Writing times leaves the mode alone, so the one status
    // read serves both writes.
    if (differ && wasReadOnly && !applyAttributes(wanted)) return LastErrorStatus(kWriteStatus, path);

    if (status.m_mtime != 0) {
        struct timespec times[2] {};
        TimesToWrite(status, times);
        if (!writeTimes(times)) return LastErrorStatus(kWriteStatus, path);
    }

    if (differ && !wasReadOnly && !applyAttributes(wanted)) return LastErrorStatus(kWriteStatus, path);
    return {};
}

}  // namespace

bool GetFileStatus(const std::string& path, FileStatus& status) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    RawStatus raw;
    if (!ReadRawStatus(AT_FDCWD, path.c_str(), raw)) return false;
    FillStatus(raw, BaseName(path), status);
    return true;
}

bool GetFileStatus(const CFolder& folder, const std::string& name, FileStatus& status) {
    if (!posix::CheckNameOrSelf(name)) return false;
    RawStatus raw;
    if (!ReadRawStatus(posix::FolderFd(folder), name.c_str(), raw)) return false;
    FillStatus(raw, posix::HiddenName(folder, name), status);
    return true;
}

SysStatus SetFileStatus(const std::string& path, const FileStatus& status) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return LastErrorStatus(kWriteStatus, path);
    return WriteStatus(
        path, st, BaseName(path), status,
        [&](const FileAttributes& wanted) { return posix::ApplyAttributes(path, st, wanted); },
        [&](const struct timespec* times) {
            return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
        });
}

SysStatus SetFileStatus(const CFolder& folder, const std::string& name, const FileStatus& status) {
    const int dirfd = posix::FolderFd(folder);
    struct stat st {};
    if (!posix::StatAt(dirfd, name, st)) return LastErrorStatus(kWriteStatus, EntryPath(folder, name));
    return WriteStatus(
        EntryPath(folder, name), st, posix::HiddenName(folder, name), status,
        [&](const FileAttributes& wanted) { return posix::ApplyAttributesAt(dirfd, name, st, wanted); },
        [&](const struct timespec* times) {
            if (name.empty()) return ::futimens(dirfd, times) == 0;
            return ::utimensat(dirfd, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
        });
}

SysStatus CFile::SetStatus(const FileStatus& status, StatusParts parts) {
    if (m_fd < 0) return SysStatus::Failure(EBADF, kWriteStatus, m_strPath);
    // The times first: the owner may write them whatever the mode says.
    if (status.m_mtime != 0) {
        struct timespec times[2] {};
        TimesToWrite(status, times);
        if (::futimens(m_fd, times) != 0) return LastError(kWriteStatus);
    }
    if (parts != StatusParts::TimesAndAttributes) return {};
    // A file this object created is a plain file with no setuid, setgid or
    // sticky bit: the attributes alone make its mode.
    struct stat plain {};
    plain.st_mode = S_IFREG;
    if (::fchmod(m_fd, posix::WantedMode(plain, status.Attributes())) != 0) return LastError(kWriteStatus);
    return {};
}

}  // namespace tessik
