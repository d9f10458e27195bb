// GetLastError() is the one error code of this layer on Windows: every code
// the engine must tell apart is classified here and nowhere else, and a
// failed call's code becomes a SysStatus here, read before anything can
// change it.
#include "platform/sys_status.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tessik {

FailureKind ClassifyError(int code) noexcept {
    switch (static_cast<DWORD>(code)) {
        case ERROR_SUCCESS: return FailureKind::None;
        // Windows says "path not found" for a missing folder on the way and
        // for a file standing in one's place; nothing is there either way.
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME: return FailureKind::NotFound;
        case ERROR_DIRECTORY: return FailureKind::NotFolder;
        case ERROR_REPARSE_POINT_ENCOUNTERED:
        case ERROR_CANT_ACCESS_FILE: return FailureKind::FoundLink;
        case ERROR_DIRECTORY_NOT_SUPPORTED: return FailureKind::IsFolder;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_PRIVILEGE_NOT_HELD: return FailureKind::NoPermission;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_QUOTA_EXCEEDED: return FailureKind::NoSpace;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return FailureKind::Exists;
        case ERROR_DIR_NOT_EMPTY: return FailureKind::NotEmpty;
        case ERROR_WRITE_PROTECT: return FailureKind::ReadOnlyVolume;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW: return FailureKind::NameTooLong;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SAME_DEVICE: return FailureKind::Unsupported;
        case ERROR_NOT_READY:
        case ERROR_DEV_NOT_EXIST:
        case ERROR_NETNAME_DELETED:
        case ERROR_UNEXP_NET_ERR:
        case ERROR_IO_DEVICE: return FailureKind::Unreachable;
        default: return FailureKind::Other;
    }
}

int SystemCodeFor(FailureKind kind) noexcept {
    DWORD code = ERROR_INVALID_PARAMETER;
    switch (kind) {
        case FailureKind::None: code = ERROR_SUCCESS; break;
        case FailureKind::NotFound: code = ERROR_FILE_NOT_FOUND; break;
        case FailureKind::NotFolder: code = ERROR_DIRECTORY; break;
        case FailureKind::FoundLink: code = ERROR_REPARSE_POINT_ENCOUNTERED; break;
        case FailureKind::IsFolder: code = ERROR_DIRECTORY_NOT_SUPPORTED; break;
        case FailureKind::NoPermission: code = ERROR_ACCESS_DENIED; break;
        case FailureKind::NoSpace: code = ERROR_DISK_FULL; break;
        case FailureKind::Exists: code = ERROR_ALREADY_EXISTS; break;
        case FailureKind::NotEmpty: code = ERROR_DIR_NOT_EMPTY; break;
        case FailureKind::ReadOnlyVolume: code = ERROR_WRITE_PROTECT; break;
        case FailureKind::NameTooLong: code = ERROR_FILENAME_EXCED_RANGE; break;
        case FailureKind::Unsupported: code = ERROR_NOT_SUPPORTED; break;
        case FailureKind::Unreachable: code = ERROR_DEV_NOT_EXIST; break;
        case FailureKind::Other: code = ERROR_INVALID_PARAMETER; break;
    }
    return static_cast<int>(code);
}

std::string SystemErrorText(int code) {
    if (code == -1) return {};
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) return {};
    std::wstring message(text, length);
    ::LocalFree(text);
    // The system ends its texts with a line break.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return win32::Utf8FromWide(message);
}

SysStatus LastErrorStatus(const char* operation, std::string path) {
    const int code = static_cast<int>(::GetLastError());  // first thing: the status below allocates
    return SysStatus::Failure(code, operation, std::move(path));
}

}  // namespace tessik
