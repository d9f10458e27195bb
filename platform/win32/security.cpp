// Security parts on Windows: each part is a self-relative security
// descriptor that holds that part alone, read and written through a handle
// that opens a reparse point as itself (GetFileSecurityW would follow it).
// GetKernelObjectSecurity keeps GetFileSecurityW's buffer protocol: too small
// a buffer fails with ERROR_INSUFFICIENT_BUFFER and the length it needs.
#include "platform/security.h"

#include <cstring>
#include <mutex>

#include "platform/win32/long_path.h"
#include "platform/win32/nt_api.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

const int kErrorInsufficientBuffer = ERROR_INSUFFICIENT_BUFFER;

namespace {

// The system list needs SeSecurityPrivilege, an owner other than oneself
// SeRestorePrivilege; both are enabled once where the process holds them
// (an administrator's does, elevated). A privilege not held stays off, and
// the part that needs it fails with the system's own reason.
void EnablePrivileges() {
    static std::once_flag once;
    std::call_once(once, [] {
        const DWORD saved = ::GetLastError();
        HANDLE token = nullptr;
        if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            for (const wchar_t* name : {L"SeSecurityPrivilege", L"SeRestorePrivilege"}) {
                TOKEN_PRIVILEGES privileges{};
                privileges.PrivilegeCount = 1;
                privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
                if (::LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid))
                    ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
            }
            ::CloseHandle(token);
        }
        ::SetLastError(saved);
    });
}

SECURITY_INFORMATION InformationOf(SecurityPart part) {
    switch (part) {
        case SecurityPart::Owner: return OWNER_SECURITY_INFORMATION;
        case SecurityPart::Group: return GROUP_SECURITY_INFORMATION;
        case SecurityPart::Discretionary: return DACL_SECURITY_INFORMATION;
        case SecurityPart::System: return SACL_SECURITY_INFORMATION;
    }
    return 0;
}

DWORD ReadAccess(SecurityPart part) { return part == SecurityPart::System ? ACCESS_SYSTEM_SECURITY : READ_CONTROL; }

DWORD WriteAccess(SecurityPart part) {
    switch (part) {
        case SecurityPart::Owner:
        case SecurityPart::Group: return WRITE_OWNER;
        case SecurityPart::Discretionary: return WRITE_DAC;
        case SecurityPart::System: return ACCESS_SYSTEM_SECURITY;
    }
    return 0;
}

}  // namespace

namespace {

bool ReadThrough(HANDLE handle, SecurityPart part, void* buffer, std::uint32_t length, std::uint32_t* needed) {
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD need = 0;
    const bool ok = ::GetKernelObjectSecurity(handle, InformationOf(part), static_cast<PSECURITY_DESCRIPTOR>(buffer),
                                              length, &need) != 0;
    CloseKeepingError(handle);
    if (needed != nullptr) *needed = need;
    return ok;
}

bool WriteThrough(HANDLE handle, SecurityPart part, const void* buffer) {
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok =
        ::SetKernelObjectSecurity(handle, InformationOf(part), const_cast<PSECURITY_DESCRIPTOR>(buffer)) != 0;
    CloseKeepingError(handle);
    return ok;
}

// Whether the part and the blob can be written at all.
bool Writable(SecurityPart part, const void* buffer) {
    if (InformationOf(part) != 0 && buffer != nullptr &&
        ::IsValidSecurityDescriptor(const_cast<PSECURITY_DESCRIPTOR>(buffer)))
        return true;
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

bool Readable(SecurityPart part) {
    if (InformationOf(part) != 0) return true;
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

}  // namespace

// The helpers above leave GetLastError() as the failed call set it; the
// calls below turn it into their status.

SysStatus GetFileSecurity(const std::string& path, SecurityPart part, void* buffer, std::uint32_t length,
                          std::uint32_t* needed) {
    if (!Readable(part)) return LastErrorStatus("read the security of", path);
    EnablePrivileges();
    if (!ReadThrough(OpenEntry(SystemPath(path), ReadAccess(part)), part, buffer, length, needed))
        return LastErrorStatus("read the security of", path);
    return {};
}

SysStatus SetFileSecurity(const std::string& path, SecurityPart part, const void* buffer) {
    if (!Writable(part, buffer)) return LastErrorStatus("write the security of", path);
    EnablePrivileges();
    if (!WriteThrough(OpenEntry(SystemPath(path), WriteAccess(part)), part, buffer))
        return LastErrorStatus("write the security of", path);
    return {};
}

SysStatus GetFileSecurity(const CFolder& folder, const std::string& name, SecurityPart part, void* buffer,
                          std::uint32_t length, std::uint32_t* needed) {
    if (!Readable(part)) return LastErrorStatus("read the security of", folder.PathOf(name));
    EnablePrivileges();
    if (!ReadThrough(OpenRelative(folder, name, ReadAccess(part), FILE_OPEN, 0), part, buffer, length, needed))
        return LastErrorStatus("read the security of", folder.PathOf(name));
    return {};
}

SysStatus SetFileSecurity(const CFolder& folder, const std::string& name, SecurityPart part, const void* buffer) {
    if (!Writable(part, buffer)) return LastErrorStatus("write the security of", folder.PathOf(name));
    EnablePrivileges();
    if (!WriteThrough(OpenRelative(folder, name, WriteAccess(part), FILE_OPEN, 0), part, buffer))
        return LastErrorStatus("write the security of", folder.PathOf(name));
    return {};
}

void GetAllFileSecurity(const CFolder& folder, const std::string& name, SecurityBlobs& parts) {
    constexpr SecurityPart kOrder[] = {SecurityPart::Owner, SecurityPart::Group, SecurityPart::Discretionary,
                                       SecurityPart::System};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::vector<unsigned char>& blob = parts[i];
        blob.resize(256);
        std::uint32_t needed = 0;
        SysStatus read = GetFileSecurity(folder, name, kOrder[i], blob.data(),
                                         static_cast<std::uint32_t>(blob.size()), &needed);
        if (read.code() == static_cast<int>(ERROR_INSUFFICIENT_BUFFER)) {
            blob.resize(needed);
            read = GetFileSecurity(folder, name, kOrder[i], blob.data(), needed, &needed);
        }
        if (read.ok()) {
            blob.resize(::GetSecurityDescriptorLength(blob.data()));
        } else {
            blob.clear();
        }
    }
}

bool SameSecurityPart(SecurityPart part, const void* wanted, const void* held) {
    // The access lists a write leaves are not the ones it was given (the
    // system adds what the parent passes down), so they are not compared:
    // owner and group alone decide, byte for byte.
    if (part != SecurityPart::Owner && part != SecurityPart::Group) return true;
    auto* a = const_cast<PSECURITY_DESCRIPTOR>(wanted);
    auto* b = const_cast<PSECURITY_DESCRIPTOR>(held);
    if (a == nullptr || b == nullptr || !::IsValidSecurityDescriptor(a) || !::IsValidSecurityDescriptor(b))
        return false;
    const DWORD length = ::GetSecurityDescriptorLength(a);
    return length == ::GetSecurityDescriptorLength(b) && std::memcmp(a, b, length) == 0;
}

}  // namespace tessik
