/*
 * Opens and renames entries by name under an open folder's handle, through native calls. Both
 * check the name with IsSingleComponent before the system sees it (the open also lets an empty one
 * pass), and both turn a failing native status into a Win32 code in GetLastError(), so callers
 * read errors as after a Win32 call. Deletion goes through Win32 itself, which sets that code.
 */
#include "platform/win32/nt_api.h"

#include <winternl.h>

#include <cstring>
#include <vector>

#include "platform/win32/wide_text.h"

namespace tessik::win32 {

namespace {

constexpr NTSTATUS kFileIsADirectory = static_cast<NTSTATUS>(0xC00000BA);
constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);

// Laid out as the native call expects it: the name runs on past fileName[1], its length counts
// bytes, not characters, and no terminator is needed.
struct RenameInformation {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;
    WCHAR fileName[1];
};

// The Win32 code of a native status; a folder where a file was wanted keeps
// its own meaning instead of the "access denied" Windows turns it into.
DWORD Win32Code(NTSTATUS status) {
    if (status == kFileIsADirectory) return ERROR_DIRECTORY_NOT_SUPPORTED;
    return ::RtlNtStatusToDosError(status);
}

}  // namespace

HANDLE OpenRelative(const CFolder& folder, const std::string& name, DWORD access, DWORD disposition,
                    DWORD options, DWORD share) {
    if (!folder.IsOpen()) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
    if (!name.empty() && !IsSingleComponent(name)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // `text` only points into `wide`, which therefore has to outlive the call. Its lengths are in
    // bytes: "ab" gives 4.
    std::wstring wide = WideFromUtf8(name);
    UNICODE_STRING text;
    text.Buffer = wide.data();
    text.Length = text.MaximumLength = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    // Names compare without regard to case, as every Win32 call has them.
    InitializeObjectAttributes(&attributes, &text, OBJ_CASE_INSENSITIVE, FolderHandle(folder), nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    // FILE_SYNCHRONOUS_IO_NONALERT requires SYNCHRONIZE in the access, so it is added here
    // whatever the caller asks for.
    const NTSTATUS status =
        ::NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                       disposition,
                       options | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT,
                       nullptr, 0);
    // Error and warning statuses have the top bit set and so are negative; success and
    // informational ones pass.
    if (status < 0) {
        ::SetLastError(Win32Code(status));
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

bool RenameRelative(HANDLE handle, const CFolder& folder, const std::string& name, bool replace) {
    if (!IsSingleComponent(name)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const std::wstring wide = WideFromUtf8(name);
    const std::size_t bytes = wide.size() * sizeof(wchar_t);
    // fileName starts inside the struct, so sizeof plus the name's bytes has room for the whole
    // name.
    std::vector<unsigned char> buffer(sizeof(RenameInformation) + bytes);
    auto* info = reinterpret_cast<RenameInformation*>(buffer.data());
    info->replaceIfExists = replace ? TRUE : FALSE;
    info->rootDirectory = FolderHandle(folder);
    info->fileNameLength = static_cast<ULONG>(bytes);
    std::memcpy(info->fileName, wide.data(), bytes);
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        ::NtSetInformationFile(handle, &io, info, static_cast<ULONG>(buffer.size()), kFileRenameInformation);
    if (status < 0) {
        ::SetLastError(Win32Code(status));
        return false;
    }
    return true;
}

bool MarkForDeletion(HANDLE handle) {
    // FILE_DISPOSITION_INFO, whose one member <windows.h> names DeleteFile
    // and then renames with its macro.
    struct {
        BOOLEAN deleteFile;
    } info{TRUE};
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &info, sizeof info) != 0;
}

}  // namespace tessik::win32
