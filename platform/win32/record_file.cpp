// Record files and the state folder on Windows.
#include "platform/record_file.h"

#include <algorithm>

#include "platform/file_ops.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
// After windows.h, whose types it uses.
#include <shlobj.h>

namespace tessik {
namespace {

HANDLE HandleOf(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// Loops because WriteFile takes a DWORD length and may write less than asked; `done` is the
// position in `bytes` and, with atOffset, also the distance from `offset` in the file. Without
// atOffset, `offset` is ignored. Empty input succeeds without a call; a failure midway leaves the
// earlier chunks in the file.
bool WriteAll(HANDLE handle, std::string_view bytes, std::uint64_t offset, bool atOffset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // At most 1 GiB a call: 2.5 GiB goes as 1, 1 and 0.5 GiB.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        OVERLAPPED at{};
        if (atOffset) {
            // The 64-bit place is split into halves: 0x100000005 gives Offset 5 and OffsetHigh 1.
            const std::uint64_t where = offset + done;
            at.Offset = static_cast<DWORD>(where & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(where >> 32);
        } else {
            // All ones: write at the end of the file.
            at.Offset = 0xFFFFFFFFu;
            at.OffsetHigh = 0xFFFFFFFFu;
        }
        if (!::WriteFile(handle, bytes.data() + done, chunk, &written, &at)) return false;
        // A success that wrote nothing would repeat for ever; it sets no error code, so one is
        // supplied.
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

CRecordFile::~CRecordFile() { Close(); }

// A second writer is kept out while the file is open, since FILE_SHARE_WRITE is not given.
// Create::New fails on a taken name and does not follow a link there; the other mode empties an
// existing file. A failed open leaves the object closed.
SysStatus CRecordFile::Open(const std::string& path, Create how) {
    Close();
    // Others may read the record while it is written (a viewer of the last
    // runs), and delete it (the removal of old records by another run).
    const HANDLE handle = ::CreateFileW(win32::SystemPath(path).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                        how == Create::New ? CREATE_NEW : CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL | (how == Create::New ? FILE_FLAG_OPEN_REPARSE_POINT : 0),
                                        nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus("open", path);
    m_handle = reinterpret_cast<std::intptr_t>(handle);
    m_nSize = 0;
    m_strPath = path;
    return {};
}

SysStatus CRecordFile::Append(std::string_view bytes) {
    if (!IsOpen()) return SysStatus::Failure(ERROR_INVALID_HANDLE, "write", m_strPath);
    if (!WriteAll(HandleOf(m_handle), bytes, 0, false)) return LastErrorStatus("write", m_strPath);
    m_nSize += bytes.size();
    return {};
}

// Leaves m_nSize as it is; Append raises it, once all its bytes are written.
SysStatus CRecordFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
    if (!IsOpen()) return SysStatus::Failure(ERROR_INVALID_HANDLE, "write", m_strPath);
    if (!WriteAll(HandleOf(m_handle), bytes, offset, true)) return LastErrorStatus("write", m_strPath);
    return {};
}

SysStatus CRecordFile::Flush() {
    if (!IsOpen()) return {};
    if (::FlushFileBuffers(HandleOf(m_handle))) return {};
    // A console or pipe named by --log-file has nothing to push.
    const DWORD error = ::GetLastError();
    if (error == ERROR_INVALID_HANDLE || error == ERROR_INVALID_FUNCTION) return {};
    return SysStatus::Failure(static_cast<int>(error), "flush", m_strPath);
}

void CRecordFile::Close() {
    if (!IsOpen()) return;
    ::CloseHandle(HandleOf(m_handle));
    // Open and the destructor close too, so the handle is marked as gone; m_strPath stays, so a
    // later failure can still name the file.
    m_handle = -1;
}

std::string ProgramStateFolder() {
    wchar_t buffer[32768];
    const DWORD n = ::GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, 32768);
    std::wstring base;
    // On success n leaves out the terminator; 0 means unset or empty, and 32768 or more would be a
    // needed size, not a text.
    if (n > 0 && n < 32768) {
        base.assign(buffer, n);
    } else if (::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer) == S_OK) {
        base = buffer;
    }
    if (base.empty()) return {};
    return JoinPath(win32::Utf8FromWide(base), "Tessik");
}

SysStatus CreateFolderPath(const std::string& path) {
    const std::wstring wide = win32::SystemPath(path);
    DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {};
        return SysStatus::OfKind(FailureKind::NotFolder, "make folder", path);
    }
    // ParentFolder gives a root back unchanged, which ends the recursion. For "C:\a\b\c" with only
    // "C:\a" there, the calls climb to "C:\a", then make b and c on the way back; folders made
    // before a failure stay.
    const std::string_view parent = ParentFolder(path);
    if (!parent.empty() && parent != path) {
        if (SysStatus above = CreateFolderPath(std::string(parent)); !above.ok()) return above;
    }
    if (!::CreateDirectoryW(wide.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return LastErrorStatus("make folder", path);
    // Made here or meanwhile by another: it must stand as a folder now.
    attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorStatus("make folder", path);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return SysStatus::OfKind(FailureKind::NotFolder, "make folder", path);
    return {};
}

}  // namespace tessik
