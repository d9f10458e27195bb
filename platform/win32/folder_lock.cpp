// The folder lock on Windows: a lock file in the folder, opened without
// sharing, so that every other open of it fails with a sharing violation
// while the holder keeps it. Hidden and system, so that the purge passes it
// over; deleted when its handle closes, so that a holder that dies leaves
// nothing behind but a name the next run opens again.
#include "platform/folder_lock.h"

#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"

namespace tessik {
namespace {

constexpr wchar_t kLockName[] = L"\\.tessik~lock";

}  // namespace

struct CFolderLock::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
};

CFolderLock::CFolderLock() : m_impl(std::make_unique<Impl>()) {}

CFolderLock::~CFolderLock() { Unlock(); }

FolderLockResult CFolderLock::TryLock(const std::string& path) {
    Unlock();
    std::wstring folder = win32::SystemPath(path);
    while (folder.size() > 4 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FolderLockResult::Failed;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::SetLastError(ERROR_DIRECTORY);
        return FolderLockResult::Failed;
    }
    const HANDLE handle = ::CreateFileW((folder + kLockName).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                        0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_FLAG_DELETE_ON_CLOSE,
                                        nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return ::GetLastError() == ERROR_SHARING_VIOLATION ? FolderLockResult::Busy : FolderLockResult::Failed;
    m_impl->handle = handle;
    return FolderLockResult::Locked;
}

void CFolderLock::Unlock() {
    if (m_impl->handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(m_impl->handle);
        m_impl->handle = INVALID_HANDLE_VALUE;
    }
}

bool CFolderLock::IsLocked() const { return m_impl->handle != INVALID_HANDLE_VALUE; }

}  // namespace tessik
