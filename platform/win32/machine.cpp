// What the machine offers a run on Windows: the processors of the process's
// affinity, and whether a folder's volume says that it incurs a seek penalty
// (a volume that does not say counts as not rotational).
#include "platform/machine.h"

#include <bitset>

#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"
// After windows.h, whose types it uses.
#include <winioctl.h>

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

bool IsOnRotationalDisk(const std::string& path) {
    // The volume that holds the path (or its nearest existing ancestor: the
    // volume root of the text serves as well, as a missing folder will be
    // made on the volume its path names).
    const std::wstring wide = win32::SystemPath(path);
    wchar_t volume[MAX_PATH + 1] = {};
    if (!::GetVolumePathNameW(wide.c_str(), volume, MAX_PATH)) return false;
    std::wstring device(volume);
    if (device.rfind(L"\\\\?\\", 0) == 0) device = device.substr(4);
    while (!device.empty() && device.back() == L'\\') device.pop_back();
    if (device.size() != 2 || device[1] != L':') return false;  // a share or a mounted folder: cannot be told
    const HANDLE handle = ::CreateFileW((L"\\\\.\\" + device).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    STORAGE_PROPERTY_QUERY query{};
    query.PropertyId = StorageDeviceSeekPenaltyProperty;
    query.QueryType = PropertyStandardQuery;
    DEVICE_SEEK_PENALTY_DESCRIPTOR seek{};
    DWORD got = 0;
    const bool ok = ::DeviceIoControl(handle, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &seek, sizeof seek,
                                      &got, nullptr) != 0;
    ::CloseHandle(handle);
    return ok && got >= sizeof seek && seek.IncursSeekPenalty != FALSE;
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
