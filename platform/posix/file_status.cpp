// Status query and status write on POSIX: lstat (statx for the birth time)
// and utimensat, never following a link.
#include "platform/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_exception.h"
#include "platform/file_ops.h"
#include "platform/posix/posix_entry.h"

namespace tessik {

namespace {

// The fields the status needs, from statx where the kernel has it (it alone
// knows the birth time) and from lstat where it has not or a sandbox bars it.
struct RawStatus {
    mode_t mode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
    std::int64_t atime = 0;
    std::int64_t btime = 0;  // 0 where the file system keeps none
};

bool ReadRawStatus(const std::string& path, RawStatus& raw) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0) {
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
    if (::lstat(path.c_str(), &st) != 0) return false;
    raw.mode = st.st_mode;
    raw.size = static_cast<std::uint64_t>(st.st_size);
    raw.mtime = st.st_mtim.tv_sec;
    raw.atime = st.st_atim.tv_sec;
    raw.btime = 0;
    return true;
}

}  // namespace

bool GetFileStatus(const std::string& path, FileStatus& status) {
    RawStatus raw;
    if (!ReadRawStatus(path, raw)) return false;
    status.m_mtime = raw.mtime;
    status.m_atime = raw.atime != 0 ? raw.atime : raw.mtime;
    status.m_ctime = raw.btime != 0 ? raw.btime : raw.mtime;
    status.m_size = raw.size;
    status.m_attribute =
        static_cast<std::uint8_t>(posix::AttributeWord(raw.mode, posix::BaseName(path)) & kAttrStatusMask);
    status.m_mode = posix::TravellingMode(raw.mode);
    status.m_kind = posix::KindOfMode(raw.mode);
    return true;
}

void SetFileStatus(const std::string& path, const FileStatus& status) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) ThrowLastError();
    const FileAttributes current{posix::AttributeWord(st.st_mode, posix::BaseName(path)),
                                 posix::TravellingMode(st.st_mode)};
    const FileAttributes wanted = status.Attributes();
    const bool differ = wanted != current;
    const bool wasReadOnly = (current.word & kAttrReadOnly) != 0;

    // A read-only target gets its new attributes first, so that its times
    // can be written. Writing times leaves the mode alone, so the one lstat
    // serves both writes.
    if (differ && wasReadOnly && !posix::ApplyAttributes(path, st, wanted)) ThrowLastError();

    if (status.m_mtime != 0) {
        struct timespec times[2] {};
        if (status.m_atime != 0) {
            times[0].tv_sec = static_cast<time_t>(status.m_atime);
        } else {
            times[0].tv_nsec = UTIME_OMIT;
        }
        times[1].tv_sec = static_cast<time_t>(status.m_mtime);
        if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) ThrowLastError();
    }

    if (differ && !wasReadOnly && !posix::ApplyAttributes(path, st, wanted)) ThrowLastError();
}

}  // namespace tessik
