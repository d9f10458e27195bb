// The temporary trees of the tests, on Windows: the same fixture as on
// Linux (support/temp_tree.h) made with the wide calls, paths in
// UTF-8 with backslashes. A mode without any write bit makes the entry
// read-only, as Wine maps it; links and FIFOs have no Windows form here.
#include "support/temp_tree.h"

#include <stdexcept>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
// After windows.h, whose types it uses.
#include <winioctl.h>
#include "win32/win32_fixture.h"

namespace tessik::test {
namespace {

using win32::Utf8FromWide;

// Throws, so a tree that cannot be built ends its test at once with the call, the path and the
// thread's last error code.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw std::runtime_error(what + " " + path + ": error " + std::to_string(::GetLastError()));
}

// The tests write relative paths with forward slashes, while MakeParents looks for backslashes
// only.
std::string Backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Climbs to the nearest folder that exists and makes the missing ones on the way back. For
// C:\t\a\b.txt with only C:\t there, the parent C:\t\a is missing; the inner call finds C:\t and
// returns, then C:\t\a is made.
void MakeParents(const std::string& path) {
    const auto slash = path.find_last_of('\\');
    // In a path such as C:\x the last backslash is at index 2, so the parent is the drive's root
    // and there is nothing to make.
    if (slash == std::string::npos || slash < 3) return;
    const std::string parent = path.substr(0, slash);
    if (::GetFileAttributesW(Wide(parent).c_str()) != INVALID_FILE_ATTRIBUTES) return;
    MakeParents(parent);
    // A folder that appeared between the check above and this call is as good as one made here.
    if (!::CreateDirectoryW(Wide(parent).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        Fail("CreateDirectoryW", parent);
}

void ApplyMode(const std::string& path, mode_t mode) {
    // 0444 & 0222 is 0, so such an entry becomes read-only; 0600 & 0222 is 0200, so it stays
    // writable. The other attributes are kept.
    if ((mode & 0222) == 0) SetAttributeWord(path, AttributeWordOf(path) | FILE_ATTRIBUTE_READONLY);
}

}  // namespace

// The process id keeps test programs that run side by side apart, and the counter does so for the
// trees of one process. A name left over from an earlier process is passed by with the next count.
TempTree::TempTree() {
    wchar_t base[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, base);
    if (n == 0) Fail("GetTempPathW", "");
    static unsigned counter = 0;
    for (;;) {
        // GetTempPathW's result ends in a backslash, and n leaves out the closing null, so the
        // name is joined on directly.
        const std::string candidate = Utf8FromWide(std::wstring(base, n)) + "tessik-test-" +
                                      std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter);
        if (::CreateDirectoryW(Wide(candidate).c_str(), nullptr)) {
            // Set only once the folder has been made here, so the destructor never removes a
            // folder that was there before.
            m_root = candidate;
            return;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) Fail("CreateDirectoryW", candidate);
    }
}

// Entries made read-only by ApplyMode must go too, which a plain delete would refuse.
TempTree::~TempTree() { RemoveTreeForce(m_root); }

std::string TempTree::Path(const std::string& relative) const { return m_root + "\\" + Backslashed(relative); }

void TempTree::MakeDir(const std::string& relative, mode_t mode) const {
    const std::string path = Path(relative);
    MakeParents(path);
    // A folder that already exists is accepted and still gets the mode below.
    if (!::CreateDirectoryW(Wide(path).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        Fail("CreateDirectoryW", path);
    ApplyMode(path, mode);
}

void TempTree::WriteFile(const std::string& relative, const std::string& content, mode_t mode) const {
    const std::string path = Path(relative);
    MakeParents(path);
    WriteWholeFile(path, content);
    // The mode comes last, because a file that is already read-only could not be opened for
    // writing.
    ApplyMode(path, mode);
}

// Sets the length without writing data, so a huge file costs next to no disk space where the
// volume supports sparse files.
void TempTree::WriteSparseFile(const std::string& relative, std::uint64_t size) const {
    const std::string path = Path(relative);
    MakeParents(path);
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("CreateFileW", path);
    // Only the system wants this count. The call's result is not looked at: where the volume has
    // no sparse files, the file still gets its length.
    DWORD unused = 0;
    ::DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    // The result is kept so that the handle is closed before Fail can throw.
    const bool ok = ::SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end) != 0;
    ::CloseHandle(file);
    if (!ok) Fail("SetFileInformationByHandle", path);
}

// Throws instead of doing nothing, so a test that needs a link does not go on without one.
void TempTree::MakeLink(const std::string&, const std::string& relative) const {
    throw std::runtime_error("no symbolic link is made on Windows: " + Path(relative));
}

void TempTree::MakeFifo(const std::string& relative) const {
    throw std::runtime_error("Windows has no FIFO: " + Path(relative));
}

void TempTree::SetTimes(const std::string& relative, std::int64_t seconds, long nanoseconds) const {
    SetWriteTime(Path(relative), seconds, nanoseconds);
}

std::string TempTree::ReadFile(const std::string& relative) const { return ReadWholeFile(Path(relative)); }

bool TempTree::Exists(const std::string& relative) const {
    return ::GetFileAttributesW(Wide(Path(relative)).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Fills in only the mode and the size; every other field stays zero. A folder comes out as 0777
// or, when read-only, 0555, and a file as 0666 or 0444.
struct stat Lstat(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) Fail("GetFileAttributesExW", path);
    struct stat st {};
    const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool readOnly = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    st.st_mode = static_cast<mode_t>((folder ? S_IFDIR | 0111 : S_IFREG) | 0444 | (readOnly ? 0 : 0222));
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. A file
    // of 5 GiB has 1 in the high half and 1,073,741,824 in the low one.
    st.st_size = static_cast<off_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return st;
}

// The mask drops the file type and leaves the permission bits, so the result compares directly
// with a mode such as 0444.
mode_t ModeOf(const std::string& path) { return static_cast<mode_t>(Lstat(path).st_mode & 07777); }

void RemoveTreeForce(const std::string& path) { RemoveWholeTree(path); }

bool RunningAsRoot() { return false; }

}  // namespace tessik::test
