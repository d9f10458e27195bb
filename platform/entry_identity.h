#pragma once
// What tells one entry apart from every other on the system while it
// exists, whatever names lead to it: its volume and its number there. The
// engine knows the backup folder by it, so that no path, link or rename can
// make a purge take that folder for an entry of the mirror.
#include <cstdint>
#include <string>

#include "folder.h"
#include "sys_status.h"

namespace tessik {

struct EntryIdentity {
    std::uint64_t m_nVolume = 0;  // the device (POSIX), the volume serial number (Windows)
    std::uint64_t m_nObject = 0;  // the inode (POSIX), the file index (Windows)
    bool operator==(const EntryIdentity&) const = default;
};

// Whether a link is looked at as itself or as what it leads to.
enum class LinkRule { AsItself, Followed };

// The identity of the entry `name` of `folder` (folder.h), or of the folder
// itself when `name` is empty; a link is the link itself unless `links` says
// Followed (on Windows a reparse point is always itself: none is followed).
// `identity` is left alone on failure. Never raises.
SysStatus GetEntryIdentity(const CFolder& folder, const std::string& name, EntryIdentity& identity,
                      LinkRule links = LinkRule::AsItself);

}  // namespace tessik
