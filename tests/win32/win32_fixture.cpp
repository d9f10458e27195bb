/*
 * Makes, reads, changes and removes files, folders and junctions for the Windows tests by direct
 * Win32 calls. Paths arrive as UTF-8 and pass through Wide before a call sees them. Most failures
 * end in Fail, which throws, and Handle closes an open file on the way out. Two helpers differ:
 * MakeJunction returns false with a reason, so its caller can decide what to do, and
 * RemoveWholeTree carries on without reporting. Nothing is shared between calls; only an
 * ExclusiveOpen keeps a file open, for as long as it lives.
 */
#include "win32/win32_fixture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
// After windows.h, whose types it uses.
#include <winioctl.h>

namespace tessik::test {
namespace {

// Reads the error code before the exception unwinds the caller, so closing its Handle cannot
// replace the code first.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": error " + std::to_string(::GetLastError()));
}

// Closes its handle at the end of the scope, also when Fail throws. It compares with
// INVALID_HANDLE_VALUE, which is what CreateFileW returns on failure, not null. One handle must
// have one owner, as a copy would close it a second time.
struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};

// Seconds from 1601, where FILETIME starts to count, to 1970, where the callers' seconds start.
constexpr std::int64_t kEpoch = 11'644'473'600;

// FILETIME counts steps of 100 ns, so a smaller remainder is dropped: 0 seconds and 150 ns give
// 116,444,736,000,000,001. The count is then split into its low and high 32 bits.
FILETIME FileTimeOf(std::int64_t seconds, long nanoseconds) {
    const auto ticks = static_cast<std::uint64_t>((seconds + kEpoch) * 10'000'000 + nanoseconds / 100);
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

std::wstring Wide(const std::string& path) { return win32::SystemPath(path); }

// CREATE_ALWAYS empties a file that exists, so nothing of a longer old content is left behind.
void WriteWholeFile(const std::string& path, const std::string& content) {
    Handle file(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) Fail("CreateFileW", path);
    DWORD written = 0;
    // Empty content needs no write, as the file is empty once opened. Writing fewer bytes than
    // asked counts as a failure too.
    if (!content.empty() &&
        (!::WriteFile(file.h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) ||
         written != content.size()))
        Fail("WriteFile", path);
}

std::string ReadWholeFile(const std::string& path) {
    Handle file(::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) Fail("CreateFileW", path);
    std::string content;
    char buffer[65536];
    // At the end of the file ReadFile succeeds with 0 bytes, and that ends the loop below.
    DWORD got = 0;
    while (::ReadFile(file.h, buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
    return content;
}

// OPEN_EXISTING leaves the bytes around the written range as they are, and the file must already
// exist. Writing past the end makes it longer.
void WriteAt(const std::string& path, std::uint64_t offset, const std::string& data) {
    Handle file(::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) Fail("CreateFileW", path);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD written = 0;
    if (!::SetFilePointerEx(file.h, at, nullptr, FILE_BEGIN) ||
        !::WriteFile(file.h, data.data(), static_cast<DWORD>(data.size()), &written, nullptr) ||
        written != data.size())
        Fail("WriteFile", path);
}

std::uint64_t AllocatedBytes(const std::string& path) {
    // GetCompressedFileSizeW is Windows' measure of a sparse file (a plain
    // one's allocation size is its length rounded up). Wine answers it with
    // the length and gives its Unix file's blocks as the allocation size
    // instead. The smaller of the two is the answer on both.
    DWORD high = 0;
    ::SetLastError(NO_ERROR);
    const DWORD low = ::GetCompressedFileSizeW(Wide(path).c_str(), &high);
    // INVALID_FILE_SIZE can also be the true low half of a large size. Only the last error,
    // cleared before the call, tells the two apart.
    if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) Fail("GetCompressedFileSizeW", path);
    const std::uint64_t compressed = (static_cast<std::uint64_t>(high) << 32) | low;
    Handle file(::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) Fail("CreateFileW", path);
    FILE_STANDARD_INFO info{};
    if (!::GetFileInformationByHandleEx(file.h, FileStandardInfo, &info, sizeof info))
        Fail("GetFileInformationByHandleEx", path);
    // For example, a file of 1 MiB without data, reported with its full length and an allocation
    // of 0, gives 0.
    return std::min(compressed, static_cast<std::uint64_t>(info.AllocationSize.QuadPart));
}

// Removes the entries before their folder, since RemoveDirectoryW takes only an empty one. A path
// that does not exist is no error, so a test may call this before anything was made.
void RemoveWholeTree(const std::string& path) {
    const std::wstring wide = Wide(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    // Windows refuses to delete a read-only entry, so that bit is cleared first and the others are
    // kept.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        ::SetFileAttributesW(wide.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        ::DeleteFileW(wide.c_str());
        return;
    }
    // A junction goes as itself; its target's entries stay.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        WIN32_FIND_DATAW data;
        const HANDLE find = ::FindFirstFileW((wide + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            // FindFirstFileW has already filled in the first entry, so the body runs before the
            // next one is asked for.
            do {
                const std::wstring name = data.cFileName;
                // The search lists the folder itself and its parent as well; following the latter
                // would climb out of the tree and delete what lies above it.
                if (name != L"." && name != L"..") RemoveWholeTree(path + "\\" + win32::Utf8FromWide(name));
            } while (::FindNextFileW(find, &data));
            ::FindClose(find);
        }
    }
    ::RemoveDirectoryW(wide.c_str());
}

std::uint32_t AttributeWordOf(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) Fail("GetFileAttributesW", path);
    return attributes;
}

// Replaces the whole word. To change one bit, read the word with AttributeWordOf first, as
// ApplyMode does.
void SetAttributeWord(const std::string& path, std::uint32_t word) {
    if (!::SetFileAttributesW(Wide(path).c_str(), word)) Fail("SetFileAttributesW", path);
}

void SetWriteTime(const std::string& path, std::int64_t seconds, long nanoseconds, std::int64_t creation) {
    // The backup flag is what lets CreateFileW open a folder, and the reparse flag makes the time
    // land on a junction itself, not on its target.
    Handle file(::CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.h == INVALID_HANDLE_VALUE) Fail("CreateFileW", path);
    const FILETIME time = FileTimeOf(seconds, nanoseconds);
    const FILETIME made = FileTimeOf(creation, 0);
    // A creation of 0 passes null, which leaves the creation time as it is. The last access gets
    // the same time as the last write.
    if (!::SetFileTime(file.h, creation != 0 ? &made : nullptr, &time, &time)) Fail("SetFileTime", path);
}

// Share mode 0 makes other attempts to open the file for reading, writing or deleting fail while
// this object lives. If the constructor throws, the destructor does not run, so no invalid handle
// is closed.
ExclusiveOpen::ExclusiveOpen(const std::string& path)
    : m_handle(::CreateFileW(Wide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {
    if (m_handle == INVALID_HANDLE_VALUE) Fail("CreateFileW", path);
}

ExclusiveOpen::~ExclusiveOpen() { ::CloseHandle(m_handle); }

// Wine's ntdll exports this function and Windows' own does not. The module is loaded in every
// process, so the handle is only looked up and needs no release.
bool RunningUnderWine() {
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Makes an empty folder and turns it into a junction. The path must not exist yet, and its parent
// must. On false, the reason is in `why`.
bool MakeJunction(const std::string& target, const std::string& path, std::string& why) {
    const std::wstring link = Wide(path);
    if (!::CreateDirectoryW(link.c_str(), nullptr)) {
        why = "CreateDirectoryW failed with " + std::to_string(::GetLastError());
        return false;
    }
    Handle folder(::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (folder.h == INVALID_HANDLE_VALUE) {
        why = "opening the folder failed with " + std::to_string(::GetLastError());
        return false;
    }
    // The mount-point layout of REPARSE_DATA_BUFFER: the substitute name in
    // the NT form, then an empty print name.
    std::wstring substitute = L"\\??\\" + win32::WideFromUtf8(target);
    // The lengths in this structure are bytes, not characters, and leave out the closing null.
    const auto subBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    // 8 bytes of header, 8 of name fields, the name, then a null for each of the two names. For
    // C:\t the name has 8 characters or 16 bytes, so the buffer is 36 bytes, dataLength is 28 and
    // the fields are 0, 16, 18, 0. The zero fill supplies the reserved bytes and both nulls.
    std::vector<unsigned char> buffer(8 + 8 + subBytes + 2 + 2, 0);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const auto dataLength = static_cast<WORD>(buffer.size() - 8);
    // Offset and length of the substitute name, then of the print name, which starts behind the
    // first name's null.
    const WORD fields[4] = {0, subBytes, static_cast<WORD>(subBytes + 2), 0};
    std::memcpy(buffer.data(), &tag, 4);
    std::memcpy(buffer.data() + 4, &dataLength, 2);
    std::memcpy(buffer.data() + 8, fields, sizeof fields);
    std::memcpy(buffer.data() + 16, substitute.data(), subBytes);
    DWORD unused = 0;
    if (!::DeviceIoControl(folder.h, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                           nullptr, 0, &unused, nullptr)) {
        why = "FSCTL_SET_REPARSE_POINT failed with " + std::to_string(::GetLastError()) +
              (RunningUnderWine() ? " (Wine 8 makes no reparse points)" : "");
        ::CloseHandle(folder.h);
        // Closed by hand, because the folder cannot go while it is open here. The invalid value
        // keeps the destructor from closing the handle again.
        folder.h = INVALID_HANDLE_VALUE;
        ::RemoveDirectoryW(link.c_str());
        return false;
    }
    return true;
}

}  // namespace tessik::test
