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

bool GetFileStatus(const std::string& path, FileStatus& status) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                &sx) != 0)
        return false;

    const auto mode = static_cast<mode_t>(sx.stx_mode);
    // Whole seconds: tv_sec is already the stamp with its fraction dropped
    // (tv_nsec is never negative, so times before 1970 round down as well).
    status.m_mtime = sx.stx_mtime.tv_sec;
    status.m_atime = sx.stx_atime.tv_sec;
    status.m_ctime = (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime.tv_sec : 0;
    if (status.m_ctime == 0) status.m_ctime = status.m_mtime;
    if (status.m_atime == 0) status.m_atime = status.m_mtime;
    status.m_size = sx.stx_size;
    status.m_attribute =
        static_cast<std::uint8_t>(posix::AttributeWord(mode, posix::BaseName(path)) & 0x7F);
    status.m_mode = posix::TravellingMode(mode);
    status.m_kind = posix::KindOfMode(mode);
    return true;
}

void SetFileStatus(const std::string& path, const FileStatus& status) {
    const auto current = GetFileAttributes(path);
    if (!current) ThrowLastError();
    const FileAttributes wanted = status.Attributes();
    const bool differ = wanted != *current;
    const bool wasReadOnly = (current->word & kAttrReadOnly) != 0;

    // A read-only target gets its new attributes first, so that its times
    // can be written.
    if (differ && wasReadOnly && !SetFileAttributes(path, wanted)) ThrowLastError();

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

    if (differ && !wasReadOnly && !SetFileAttributes(path, wanted)) ThrowLastError();
}

}  // namespace tessik
