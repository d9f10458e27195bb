// The folder lock on Windows: a lock file in the folder, opened without
// sharing, so that every other open of it fails with a sharing violation
// while the holder keeps it. Hidden and system, so that the purge passes it
// over; deleted when its handle closes, so that a holder that dies leaves
// nothing behind but a name the next run opens again.
//
// Nesting is told by named objects of the logon session, which vanish with
// their last handle: a holder makes "held" for its folder and "inside" for
// each folder above it, then looks for an "inside" of its own folder and a
// "held" of each folder above. Each makes its objects before it looks, so of
// two runs that nest, at least one sees the other and keeps out. Nothing is
// written outside the folder itself.
#include "platform/folder_lock.h"

#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"

namespace tessik {
namespace {

constexpr wchar_t kLockName[] = L"\\.tessik~lock";

// The final path of the folder (links and junctions followed), empty when it
// cannot be told.
std::wstring FinalPath(HANDLE handle) {
    std::wstring buffer(512, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(n + 1);
    }
}

HANDLE OpenFolder(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The folder's identity for the names of its objects: its volume's serial
// number and its file number. Empty when the system does not tell it.
std::wstring Identity(HANDLE folder) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(folder, &info)) return {};
    wchar_t text[48];
    std::swprintf(text, 48, L"%08lX-%08lX%08lX", info.dwVolumeSerialNumber, info.nFileIndexHigh,
                  info.nFileIndexLow);
    return text;
}

// The identities of the folders above the one at `finalPath`, nearest first.
std::vector<std::wstring> IdentitiesAbove(std::wstring finalPath) {
    std::vector<std::wstring> identities;
    while (!finalPath.empty() && finalPath.back() == L'\\') finalPath.pop_back();
    for (;;) {
        const std::size_t slash = finalPath.find_last_of(L'\\');
        // "\\?\C:" or "\\?\UNC\server\share" is the top: nothing above.
        if (slash == std::wstring::npos || slash < 6) break;
        finalPath.resize(slash);
        std::wstring folder = finalPath;
        if (folder.size() == 6 && folder[5] == L':') folder += L'\\';  // the drive's root
        const HANDLE handle = OpenFolder(folder);
        if (handle == INVALID_HANDLE_VALUE) continue;  // not to be opened by this user: no run of theirs holds it
        std::wstring identity = Identity(handle);
        ::CloseHandle(handle);
        if (!identity.empty()) identities.push_back(identity);
        if (folder.back() == L'\\') break;
    }
    return identities;
}

std::wstring ObjectName(const wchar_t* kind, const std::wstring& identity) {
    return std::wstring(L"Local\\tessik-") + kind + L"-" + identity;
}

// Whether someone has the object now (one this user may not open counts).
bool Exists(const std::wstring& name) {
    const HANDLE handle = ::OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (handle != nullptr) {
        ::CloseHandle(handle);
        return true;
    }
    return ::GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

struct CFolderLock::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::vector<HANDLE> marks;  // the named objects this holder keeps alive
};

CFolderLock::CFolderLock() : m_impl(std::make_unique<Impl>()) {}

CFolderLock::~CFolderLock() { Unlock(); }

SysResult<FolderLockResult> CFolderLock::TryLock(const std::string& path) {
    Unlock();
    std::wstring folder = win32::SystemPath(path);
    while (folder.size() > 4 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorStatus("open", path);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return SysStatus::OfKind(FailureKind::NotFolder, "open", path);
    const HANDLE handle = ::CreateFileW((folder + kLockName).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                        0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_FLAG_DELETE_ON_CLOSE,
                                        nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_SHARING_VIOLATION) return FolderLockResult::Busy;
        return LastErrorStatus("lock", path);
    }
    m_impl->handle = handle;

    const HANDLE self = OpenFolder(folder);
    if (self == INVALID_HANDLE_VALUE) return FolderLockResult::Locked;  // the lock file alone, as before
    const std::wstring identity = Identity(self);
    const std::vector<std::wstring> above = IdentitiesAbove(FinalPath(self));
    ::CloseHandle(self);
    if (identity.empty()) return FolderLockResult::Locked;

    auto mark = [this](const std::wstring& name) {
        if (const HANDLE object = ::CreateMutexW(nullptr, FALSE, name.c_str())) m_impl->marks.push_back(object);
    };
    mark(ObjectName(L"held", identity));
    for (const std::wstring& up : above) mark(ObjectName(L"inside", up));

    bool nested = Exists(ObjectName(L"inside", identity));
    for (const std::wstring& up : above) nested = nested || Exists(ObjectName(L"held", up));
    if (nested) {
        Unlock();
        return FolderLockResult::Busy;
    }
    return FolderLockResult::Locked;
}

void CFolderLock::Unlock() {
    for (HANDLE object : m_impl->marks) ::CloseHandle(object);
    m_impl->marks.clear();
    if (m_impl->handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(m_impl->handle);
        m_impl->handle = INVALID_HANDLE_VALUE;
    }
}

bool CFolderLock::IsLocked() const { return m_impl->handle != INVALID_HANDLE_VALUE; }

bool IsFolderLockEntry(const std::string& name) noexcept { return name == ".tessik~lock"; }

}  // namespace tessik
