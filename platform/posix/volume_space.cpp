#include "platform/volume_space.h"

#include <sys/statvfs.h>

#include <cerrno>

#include "platform/posix/posix_entry.h"

namespace tessik {

std::optional<VolumeSpace> GetVolumeSpace(const CFolder& folder) {
    struct statvfs st {};
    const int saved = errno;
    const bool known = ::fstatvfs(posix::FolderFd(folder), &st) == 0;
    errno = saved;
    if (!known) return std::nullopt;
    VolumeSpace space;
    space.m_nFreeBytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    // File systems without a fixed table of inodes (btrfs) report none at all.
    if (st.f_files > 0) space.m_nFreeEntries = st.f_favail;
    return space;
}

}  // namespace tessik
