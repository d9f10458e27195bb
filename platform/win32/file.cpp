// The chunked file object on Windows. The handle lives in the object's
// descriptor slot as a C run-time descriptor (_open_osfhandle), the
// documented way to keep a HANDLE in an int.
#include "platform/file.h"

#include <io.h>

#include <algorithm>

#include "platform/file_exception.h"
#include "platform/win32/long_path.h"
#include "platform/win32/nt_api.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Keeps only a plain file open: never a folder, a device, or a link or
// junction (opened as itself, it has no data to copy).
bool KeepPlainFileOnly(HANDLE handle, std::uint64_t& length) {
    EntryFacts facts;
    if (!FactsOfHandle(handle, facts)) return false;
    if (KindOf(facts) != EntryKind::File || ::GetFileType(handle) != FILE_TYPE_DISK) {
        ::SetLastError(ERROR_INVALID_FUNCTION);
        return false;
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(handle, &size)) return false;
    length = static_cast<std::uint64_t>(size.QuadPart);
    return true;
}

// Hands the handle to the run time's descriptor table; -1 when it is full.
int AdoptHandle(HANDLE handle) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (fd < 0) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    }
    return fd;
}

void CloseDescriptorKeepingError(int fd) {
    const DWORD saved = ::GetLastError();
    ::_close(fd);
    ::SetLastError(saved);
}

}  // namespace

CFile::~CFile() {
    if (m_fd >= 0) CloseDescriptorKeepingError(m_fd);
}

bool CFile::OpenRead(const std::string& path) {
    if (m_fd >= 0) CloseDescriptorKeepingError(m_fd);
    m_fd = -1;
    m_bAtEnd = false;
    const HANDLE handle = OpenEntry(SystemPath(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    if (handle == INVALID_HANDLE_VALUE) return false;
    std::uint64_t length = 0;
    if (!KeepPlainFileOnly(handle, length)) {
        CloseKeepingError(handle);
        return false;
    }
    m_fd = AdoptHandle(handle);
    m_nOpenLength = length;
    return m_fd >= 0;
}

bool CFile::OpenCreate(const std::string& path) {
    if (m_fd >= 0) CloseDescriptorKeepingError(m_fd);
    m_fd = -1;
    m_bAtEnd = false;
    // Opened as itself and only then emptied: a link or junction at the
    // path is refused, never written through.
    const HANDLE handle =
        OpenEntry(SystemPath(path), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return false;
    std::uint64_t length = 0;
    FILE_END_OF_FILE_INFO end{};
    if (!KeepPlainFileOnly(handle, length) ||
        (length != 0 && !::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end))) {
        CloseKeepingError(handle);
        return false;
    }
    m_fd = AdoptHandle(handle);
    m_nOpenLength = 0;
    return m_fd >= 0;
}

bool CFile::OpenRead(const CFolder& folder, const std::string& name) {
    if (m_fd >= 0) CloseDescriptorKeepingError(m_fd);
    m_fd = -1;
    m_bAtEnd = false;
    const HANDLE handle = OpenRelative(folder, name, FILE_GENERIC_READ, FILE_OPEN,
                                       FILE_NON_DIRECTORY_FILE | FILE_SEQUENTIAL_ONLY,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (handle == INVALID_HANDLE_VALUE) {
        // A junction is a folder to the open; the caller must learn that a
        // link stands there.
        if (::GetLastError() == ERROR_DIRECTORY_NOT_SUPPORTED) {
            const HANDLE entry = OpenRelative(folder, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
            EntryFacts facts;
            const bool link = entry != INVALID_HANDLE_VALUE && FactsOfHandle(entry, facts) && IsNameSurrogate(facts);
            if (entry != INVALID_HANDLE_VALUE) ::CloseHandle(entry);
            ::SetLastError(link ? ERROR_REPARSE_POINT_ENCOUNTERED : ERROR_DIRECTORY_NOT_SUPPORTED);
        }
        return false;
    }
    EntryFacts facts;
    if (FactsOfHandle(handle, facts) && IsNameSurrogate(facts)) {
        ::CloseHandle(handle);
        ::SetLastError(ERROR_REPARSE_POINT_ENCOUNTERED);
        return false;
    }
    std::uint64_t length = 0;
    if (!KeepPlainFileOnly(handle, length)) {
        CloseKeepingError(handle);
        return false;
    }
    m_fd = AdoptHandle(handle);
    m_nOpenLength = length;
    return m_fd >= 0;
}

bool CFile::CreateNew(const CFolder& folder, const std::string& name) {
    if (m_fd >= 0) CloseDescriptorKeepingError(m_fd);
    m_fd = -1;
    m_bAtEnd = false;
    if (name.empty()) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // No one else may read or write the new file; it may be renamed while
    // open, which a replacement needs.
    const HANDLE handle = OpenRelative(folder, name, FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_CREATE,
                                       FILE_NON_DIRECTORY_FILE, FILE_SHARE_DELETE);
    if (handle == INVALID_HANDLE_VALUE) return false;
    m_fd = AdoptHandle(handle);
    m_nOpenLength = 0;
    return m_fd >= 0;
}

std::optional<std::uint64_t> CFile::GetLength() const {
    if (m_fd < 0) return std::nullopt;
    return m_nOpenLength;
}

std::size_t CFile::Read(void* buffer, std::size_t count) {
    // One ReadFile takes at most a DWORD; the engine's chunks are 8 MiB.
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 0x40000000));
    DWORD got = 0;
    if (!::ReadFile(HandleOf(m_fd), buffer, asked, &got, nullptr)) ThrowLastError();
    return got;
}

void CFile::Write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 0x40000000));
        DWORD written = 0;
        if (!::WriteFile(HandleOf(m_fd), bytes, asked, &written, nullptr)) ThrowLastError();
        // A write that stores nothing means the disk is full.
        if (written == 0) ThrowOsError(ERROR_DISK_FULL);
        bytes += written;
        count -= written;
    }
}

std::size_t CFile::CopyChunkTo(CFile& dest, void* buffer, std::size_t count) {
    if (m_bAtEnd) return 0;
    return CopyThroughBuffer(dest, buffer, count);
}

void CFile::Close() {
    if (m_fd < 0) return;
    const int fd = m_fd;
    m_fd = -1;
    // _close closes the handle and frees the slot; the handle's own error,
    // if any, is still the thread's last error then.
    ::SetLastError(ERROR_SUCCESS);
    if (::_close(fd) != 0) {
        const DWORD error = ::GetLastError();
        ThrowOsError(static_cast<int>(error != ERROR_SUCCESS ? error : ERROR_INVALID_HANDLE));
    }
}

}  // namespace tessik
