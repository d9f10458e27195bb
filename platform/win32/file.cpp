// The chunked file object on Windows. The handle lives in the object's
// descriptor slot as a C run-time descriptor (_open_osfhandle), the
// documented way to keep a HANDLE in an int.
#include "platform/file.h"

#include <io.h>

#include <algorithm>
#include <optional>

#include "platform/win32/long_path.h"
#include "platform/win32/nt_api.h"
#include "platform/win32/win32_entry.h"
// After windows.h, whose types it uses.
#include <winioctl.h>

namespace tessik {

using namespace win32;

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

// Keeps only a plain file open: never a folder, a device, or a link or
// junction (opened as itself, it has no data to copy). `sparse` tells
// whether the file is marked sparse.
bool KeepPlainFileOnly(HANDLE handle, std::uint64_t& length, bool& sparse) {
    EntryFacts facts;
    if (!FactsOfHandle(handle, facts)) return false;
    sparse = (facts.attributes & FILE_ATTRIBUTE_SPARSE_FILE) != 0;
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

bool SetPosition(HANDLE handle, std::int64_t at) {
    LARGE_INTEGER to{};
    to.QuadPart = at;
    return ::SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) != 0;
}

// The first allocated range of `length` bytes from `at`, as the file system
// tells it: nullopt when it cannot, a range of length 0 when all of them
// are a hole.
std::optional<FILE_ALLOCATED_RANGE_BUFFER> FirstAllocatedRange(HANDLE handle, std::int64_t at, std::int64_t length) {
    FILE_ALLOCATED_RANGE_BUFFER asked{};
    asked.FileOffset.QuadPart = at;
    asked.Length.QuadPart = length;
    FILE_ALLOCATED_RANGE_BUFFER first{};
    DWORD got = 0;
    // A step needs only the first range: ERROR_MORE_DATA says that others follow.
    const bool ok = ::DeviceIoControl(handle, FSCTL_QUERY_ALLOCATED_RANGES, &asked, sizeof asked, &first,
                                      sizeof first, &got, nullptr) != 0;
    if (ok && got == 0) {
        first.FileOffset.QuadPart = at + length;
        first.Length.QuadPart = 0;
        return first;
    }
    if ((ok || ::GetLastError() == ERROR_MORE_DATA) && got >= sizeof first) return first;
    return std::nullopt;
}

}  // namespace

CFile::~CFile() {
    if (m_fd >= 0) CloseDescriptorKeepingError(m_fd);
}

void CFile::Reset(std::string path) {
    if (m_fd >= 0) CloseDescriptorKeepingError(m_fd);
    m_fd = -1;
    m_strPath = std::move(path);
    m_bAtEnd = false;
    m_bLastChunkHole = false;
    m_bHoles = false;
    m_bMarkedSparse = false;
    m_nOpenLength = 0;
}

SysStatus CFile::LastError(const char* operation) const {
    const int code = static_cast<int>(::GetLastError());  // first thing: the status below allocates
    return SysStatus::Failure(code, operation, m_strPath);
}

SysStatus CFile::OpenRead(const std::string& path) {
    Reset(path);
    const HANDLE handle = OpenEntry(SystemPath(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN);
    if (handle == INVALID_HANDLE_VALUE) return LastError("open");
    std::uint64_t length = 0;
    bool sparse = false;
    if (!KeepPlainFileOnly(handle, length, sparse)) {
        CloseKeepingError(handle);
        return LastError("open");
    }
    m_fd = AdoptHandle(handle);
    if (m_fd < 0) return LastError("open");
    m_nOpenLength = length;
    m_bHoles = sparse;
    return {};
}

SysStatus CFile::OpenCreate(const std::string& path) {
    Reset(path);
    // Opened as itself and only then emptied: a link or junction at the
    // path is refused, never written through.
    const HANDLE handle =
        OpenEntry(SystemPath(path), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) return LastError("create");
    std::uint64_t length = 0;
    bool sparse = false;
    FILE_END_OF_FILE_INFO end{};
    if (!KeepPlainFileOnly(handle, length, sparse) ||
        (length != 0 && !::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end))) {
        CloseKeepingError(handle);
        return LastError("create");
    }
    m_fd = AdoptHandle(handle);
    if (m_fd < 0) return LastError("create");
    m_nOpenLength = 0;
    return {};
}

SysStatus CFile::OpenRead(const CFolder& folder, const std::string& name) {
    Reset(folder.PathOf(name));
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
            return SysStatus::Failure(
                static_cast<int>(link ? ERROR_REPARSE_POINT_ENCOUNTERED : ERROR_DIRECTORY_NOT_SUPPORTED), "open",
                m_strPath);
        }
        return LastError("open");
    }
    EntryFacts facts;
    if (FactsOfHandle(handle, facts) && IsNameSurrogate(facts)) {
        ::CloseHandle(handle);
        return SysStatus::Failure(ERROR_REPARSE_POINT_ENCOUNTERED, "open", m_strPath);
    }
    std::uint64_t length = 0;
    bool sparse = false;
    if (!KeepPlainFileOnly(handle, length, sparse)) {
        CloseKeepingError(handle);
        return LastError("open");
    }
    m_fd = AdoptHandle(handle);
    if (m_fd < 0) return LastError("open");
    m_nOpenLength = length;
    m_bHoles = sparse;
    return {};
}

SysStatus CFile::OpenRead(const CFolder& folder, const std::string& name, FileStatus& status) {
    // The status first: an open for reading can touch the access time.
    if (!GetFileStatus(folder, name, status)) {
        const int code = static_cast<int>(::GetLastError());
        Reset(folder.PathOf(name));
        return SysStatus::Failure(code, "open", m_strPath);
    }
    return OpenRead(folder, name);
}

SysStatus CFile::CreateNew(const CFolder& folder, const std::string& name) {
    Reset(folder.PathOf(name));
    if (name.empty()) return SysStatus::Failure(ERROR_INVALID_NAME, "create", m_strPath);
    // No one else may read or write the new file; it may be renamed while
    // open, which a replacement needs.
    const HANDLE handle = OpenRelative(folder, name, FILE_GENERIC_WRITE | FILE_GENERIC_READ, FILE_CREATE,
                                       FILE_NON_DIRECTORY_FILE, FILE_SHARE_DELETE);
    if (handle == INVALID_HANDLE_VALUE) return LastError("create");
    m_fd = AdoptHandle(handle);
    if (m_fd < 0) return LastError("create");
    m_nOpenLength = 0;
    return {};
}

std::optional<std::uint64_t> CFile::GetLength() const {
    if (m_fd < 0) return std::nullopt;
    return m_nOpenLength;
}

SysResult<std::size_t> CFile::Read(void* buffer, std::size_t count) {
    // One ReadFile takes at most a DWORD; the engine's chunks are 8 MiB.
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 0x40000000));
    DWORD got = 0;
    if (!::ReadFile(HandleOf(m_fd), buffer, asked, &got, nullptr)) return LastError("read");
    return std::size_t{got};
}

SysResult<std::size_t> CFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 0x40000000));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!::ReadFile(HandleOf(m_fd), buffer, asked, &got, &at)) {
        if (::GetLastError() == ERROR_HANDLE_EOF) return std::size_t{0};
        return LastError("read");
    }
    return std::size_t{got};
}

SysStatus CFile::SyncToDisk() {
    if (!::FlushFileBuffers(HandleOf(m_fd))) return LastError("sync");
    return {};
}

// Windows keeps no per-file cache that a handle could drop; a read-back
// may be served from the cache.
void CFile::DropCachedPages() noexcept {}

SysStatus CFile::Write(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const char*>(buffer);
    while (count > 0) {
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(count, 0x40000000));
        DWORD written = 0;
        if (!::WriteFile(HandleOf(m_fd), bytes, asked, &written, nullptr)) return LastError("write");
        // A write that stores nothing means the disk is full.
        if (written == 0) return SysStatus::Failure(ERROR_DISK_FULL, "write", m_strPath);
        bytes += written;
        count -= written;
    }
    return {};
}

SysResult<std::size_t> CFile::SkipHole(CFile& dest, std::size_t& count) {
    const HANDLE handle = HandleOf(m_fd);
    LARGE_INTEGER here{};
    LARGE_INTEGER size{};
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &here, FILE_CURRENT) || !::GetFileSizeEx(handle, &size))
        return LastError("seek");
    const std::int64_t pos = here.QuadPart;
    if (pos >= size.QuadPart) {
        m_bAtEnd = true;
        return std::size_t{0};
    }
    const std::int64_t span = std::min<std::int64_t>(size.QuadPart - pos, static_cast<std::int64_t>(count));
    const auto range = FirstAllocatedRange(handle, pos, span);
    const std::int64_t start = range ? range->FileOffset.QuadPart : 0;
    const std::int64_t end = range ? start + range->Length.QuadPart : 0;
    if (!range || (start <= pos && end <= pos)) {
        // The file system cannot tell (or tells nonsense): a plain copy from
        // where we are.
        m_bHoles = false;
        return std::size_t{0};
    }
    if (start <= pos) {
        count = static_cast<std::size_t>(std::min(end - pos, span));
        return std::size_t{0};
    }
    const std::int64_t step = std::min(start - pos, span);
    const HANDLE out = HandleOf(dest.m_fd);
    if (!dest.m_bMarkedSparse) {
        // Without the mark, the skipped range would take the disk all the
        // same, as zeros; a destination that refuses it gets them written.
        DWORD unused = 0;
        if (!::DeviceIoControl(out, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr)) {
            m_bHoles = false;
            return std::size_t{0};
        }
        dest.m_bMarkedSparse = true;
    }
    // Both files move past the hole; the destination's length covers it,
    // so a file that ends in a hole has its whole length.
    if (!SetPosition(handle, pos + step)) return LastError("seek");
    if (!SetPosition(out, pos + step)) return dest.LastError("seek");
    if (!::SetEndOfFile(out)) return dest.LastError("truncate");
    return static_cast<std::size_t>(step);
}

SysResult<std::size_t> CFile::CopyData(CFile& dest, void* buffer, std::size_t count) {
    return CopyThroughBuffer(dest, buffer, count);
}

SysStatus CFile::Close() {
    if (m_fd < 0) return {};
    const int fd = m_fd;
    m_fd = -1;
    // _close closes the handle and frees the slot; the handle's own error,
    // if any, is still the thread's last error then.
    ::SetLastError(ERROR_SUCCESS);
    if (::_close(fd) != 0) {
        const DWORD error = ::GetLastError();
        return SysStatus::Failure(static_cast<int>(error != ERROR_SUCCESS ? error : ERROR_INVALID_HANDLE), "close",
                                  m_strPath);
    }
    return {};
}

}  // namespace tessik
