// Attribute and directory calls on Windows, on wide "\\?\" paths. None of
// them follows a reparse point.
#include "platform/file_ops.h"

#include "platform/win32/long_path.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

std::optional<FileAttributes> GetFileAttributes(const std::string& path) {
    EntryFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!QueryEntry(SystemPath(path), facts, data)) return std::nullopt;
    return FileAttributes{AttributeWord(facts), 0};
}

bool SetFileAttributes(const std::string& path, const FileAttributes& attributes) {
    const HANDLE handle = OpenEntry(SystemPath(path), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) return false;
    EntryFacts facts;
    bool ok = FactsOfHandle(handle, facts);
    // A link has no attributes of its own to carry: nothing is written.
    if (ok && !IsNameSurrogate(facts)) {
        FILE_BASIC_INFO info{};  // times of 0 stay as they are
        const DWORD word = attributes.word & kSettableAttributes;
        info.FileAttributes = word != 0 ? word : FILE_ATTRIBUTE_NORMAL;
        ok = ::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) != 0;
    }
    CloseKeepingError(handle);
    return ok;
}

FileAttributes ClearReadOnly(FileAttributes attributes) {
    attributes.word &= ~kAttrReadOnly;
    return attributes;
}

bool CreateDirectory(const std::string& path) { return ::CreateDirectoryW(SystemPath(path).c_str(), nullptr) != 0; }

bool RemoveDirectory(const std::string& path) { return ::RemoveDirectoryW(SystemPath(path).c_str()) != 0; }

bool DeleteFile(const std::string& path) {
    const std::wstring wide = SystemPath(path);
    // A link or junction to a folder is a folder entry of its own: it goes
    // with RemoveDirectoryW, which removes the link and never its target.
    EntryFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (QueryEntry(wide, facts, data) && IsNameSurrogate(facts) &&
        (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return ::RemoveDirectoryW(wide.c_str()) != 0;
    return ::DeleteFileW(wide.c_str()) != 0;
}

// Windows links are passed over, never copied, so the engine never asks for
// these; they say so rather than pretend.
std::optional<std::string> ReadLink(const std::string&) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return std::nullopt;
}

bool CreateLink(const std::string&, const std::string&) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '\\' || dir.back() == '/') return dir + name;
    return dir + "\\" + name;
}

bool PlatformReservesDeviceNames() { return true; }

void LowerCurrentThreadPriority() {
    const HANDLE thread = ::GetCurrentThread();
    const int current = ::GetThreadPriority(thread);
    if (current == THREAD_PRIORITY_ERROR_RETURN) return;
    (void)::SetThreadPriority(thread, current - 1);  // a failure leaves the thread as it is
}

}  // namespace tessik
