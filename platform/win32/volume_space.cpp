#include "platform/volume_space.h"

#include "platform/win32/long_path.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

std::optional<VolumeSpace> GetVolumeSpace(const CFolder& folder) {
    // Windows volumes set no limit on their entries; only the bytes count.
    ULARGE_INTEGER available{};
    const DWORD saved = ::GetLastError();
    const bool known = ::GetDiskFreeSpaceExW(SystemPath(folder.Path()).c_str(), &available, nullptr, nullptr) != 0;
    ::SetLastError(saved);
    if (!known) return std::nullopt;
    VolumeSpace space;
    space.m_nFreeBytes = available.QuadPart;
    return space;
}

}  // namespace tessik
