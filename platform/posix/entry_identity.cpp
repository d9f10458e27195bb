/*
 * Identifies an entry by its device and inode numbers, which hard links to one file share.
 */
#include "platform/entry_identity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/posix/posix_entry.h"

namespace tessik {

SysStatus GetEntryIdentity(const CFolder& folder, const std::string& name, EntryIdentity& identity,
                           LinkRule links) {
    struct stat st {};
    // An empty name goes to StatAt under either rule, since fstatat without AT_EMPTY_PATH fails on
    // an empty path.
    if (links == LinkRule::Followed && !name.empty()) {
        if (!posix::CheckName(name) || ::fstatat(posix::FolderFd(folder), name.c_str(), &st, 0) != 0)
            return LastErrorStatus("identify", folder.PathOf(name));
    } else if (!posix::StatAt(posix::FolderFd(folder), name, st)) {
        return LastErrorStatus("identify", folder.PathOf(name));
    }
    // Reached only on success, so a failure leaves identity unwritten.
    identity.m_nVolume = static_cast<std::uint64_t>(st.st_dev);
    identity.m_nObject = static_cast<std::uint64_t>(st.st_ino);
    return {};
}

}  // namespace tessik
