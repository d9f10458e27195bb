#pragma once
// How much room is left on the volume that holds a folder: a run that finds
// its destination full, or out of the entries its file system can make,
// says so once and ends, rather than asking again for every file.
#include <cstdint>
#include <optional>

#include "folder.h"

namespace tessik {

struct VolumeSpace {
    std::uint64_t m_nFreeBytes = 0;  // what this user may still write
    // Entries (inodes) still to be had; nullopt where the file system sets
    // no such limit (or does not say).
    std::optional<std::uint64_t> m_nFreeEntries;
};

// The room on the volume of `folder`; nullopt when the system will not say.
// Never raises.
std::optional<VolumeSpace> GetVolumeSpace(const CFolder& folder);

}  // namespace tessik
