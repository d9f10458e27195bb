// What the machine offers a run on Windows: the processors of the process's
// affinity, and whether a folder lies on a share.
#include "platform/machine.h"

#include <bitset>

#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"

namespace tessik {

unsigned UsableProcessorCount() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0)
        return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

bool IsOnNetworkFileSystem(const std::string& path) {
    const std::wstring wide = win32::SystemPath(path);
    wchar_t volume[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(wide.c_str(), volume, MAX_PATH)) return false;
    // A share's path (\\?\UNC\server\share\) is remote by its form.
    if (std::wstring(volume).rfind(L"\\\\?\\UNC\\", 0) == 0) return true;
    return ::GetDriveTypeW(volume) == DRIVE_REMOTE;
}

// Kernel handles have no per-process limit worth raising; the C run time's
// own table of streams is not used for folders.
bool RaiseOpenFileLimit() { return true; }

}  // namespace tessik
