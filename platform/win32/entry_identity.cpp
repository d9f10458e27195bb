/*
 * Reads an entry's volume serial number and file index through a briefly opened handle, and leaves
 * the caller's identity untouched on failure.
 */
#include "platform/entry_identity.h"

#include "platform/win32/nt_api.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

SysStatus GetEntryIdentity(const CFolder& folder, const std::string& name, EntryIdentity& identity, LinkRule) {
    const HANDLE handle = OpenRelative(folder, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus("identify", folder.PathOf(name));
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = ::GetFileInformationByHandle(handle, &info) != 0;
    // Closes on both outcomes, before the query's error is reported below.
    CloseKeepingError(handle);
    if (!ok) return LastErrorStatus("identify", folder.PathOf(name));
    identity.m_nVolume = info.dwVolumeSerialNumber;
    // Widened first, as a 32-bit value cannot be shifted by 32: high 1, low 2 give 0x100000002.
    identity.m_nObject = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return {};
}

}  // namespace tessik
