// The flush of a file system on Windows: FlushFileBuffers on the volume that
// holds the folder, opened by its GUID name. Windows opens a volume for
// writing to administrators alone; for anyone else the flush is not allowed
// and the run ends without it (the system writes the cache out on its own
// within seconds, but a power cut in that time can lose the last files).
#include "platform/file_system_sync.h"

#include <string>

#include "platform/win32/windows_api.h"

namespace tessik {
namespace {

HANDLE FolderHandle(const CFolder& folder) { return reinterpret_cast<HANDLE>(folder.Handle()); }

// "\\?\Volume{…}" of the volume that holds the folder; empty when the
// system cannot tell (a network share has no such name).
std::wstring VolumeName(const CFolder& folder) {
    std::wstring buffer(512, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(FolderHandle(folder), buffer.data(),
                                                    static_cast<DWORD>(buffer.size()), VOLUME_NAME_GUID);
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(n + 1);
    }
    // The volume's name ends at the backslash after its GUID.
    const std::size_t guidEnd = buffer.find(L'}');
    if (buffer.rfind(L"\\\\?\\Volume{", 0) != 0 || guidEnd == std::wstring::npos) return {};
    return buffer.substr(0, guidEnd + 1);
}

}  // namespace

SysResult<FlushResult> FlushFileSystem(const CFolder& folder) {
    const std::wstring volume = VolumeName(folder);
    if (volume.empty()) return FlushResult::NotAllowed;
    const HANDLE handle = ::CreateFileW(volume.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_PRIVILEGE_NOT_HELD || error == ERROR_FILE_NOT_FOUND ||
            error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME || error == ERROR_NOT_SUPPORTED)
            return FlushResult::NotAllowed;
        return SysStatus::Failure(static_cast<int>(error), "flush", folder.Path());
    }
    const bool flushed = ::FlushFileBuffers(handle) != 0;
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (flushed) return FlushResult::Flushed;
    if (error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_FUNCTION) return FlushResult::NotAllowed;
    return SysStatus::Failure(static_cast<int>(error), "flush", folder.Path());
}

bool OnSameFileSystem(const CFolder& a, const CFolder& b) {
    DWORD first = 0;
    DWORD second = 0;
    return ::GetVolumeInformationByHandleW(FolderHandle(a), nullptr, 0, &first, nullptr, nullptr, nullptr, 0) &&
           ::GetVolumeInformationByHandleW(FolderHandle(b), nullptr, 0, &second, nullptr, nullptr, nullptr, 0) &&
           first == second;
}

}  // namespace tessik
