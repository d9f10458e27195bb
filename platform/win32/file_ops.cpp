// Attribute and directory calls on Windows, on wide "\\?\" paths. None of
// them follows a reparse point.
#include "platform/file_ops.h"

#include "platform/win32/long_path.h"
#include "platform/win32/nt_api.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

std::optional<FileAttributes> GetFileAttributes(const std::string& path) {
    EntryFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!QueryEntry(SystemPath(path), facts, data)) return std::nullopt;
    return FileAttributes{AttributeWord(facts), 0};
}

namespace {

// Writes the attribute word through `handle` and closes it.
bool WriteAttributesAndClose(HANDLE handle, const FileAttributes& attributes) {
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

// The facts of the entry `name` of `folder`; false when it cannot be opened.
bool FactsAt(const CFolder& folder, const std::string& name, EntryFacts& facts) {
    const HANDLE handle = OpenRelative(folder, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = FactsOfHandle(handle, facts);
    CloseKeepingError(handle);
    return ok;
}

bool Fail(DWORD code) {
    ::SetLastError(code);
    return false;
}

}  // namespace

bool SetFileAttributes(const std::string& path, const FileAttributes& attributes) {
    return WriteAttributesAndClose(OpenEntry(SystemPath(path), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES),
                                   attributes);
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

std::optional<FileAttributes> GetFileAttributes(const CFolder& folder, const std::string& name) {
    EntryFacts facts;
    if (!FactsAt(folder, name, facts)) return std::nullopt;
    return FileAttributes{AttributeWord(facts), 0};
}

bool SetFileAttributes(const CFolder& folder, const std::string& name, const FileAttributes& attributes) {
    return WriteAttributesAndClose(
        OpenRelative(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_OPEN, 0), attributes);
}

bool CreateDirectory(const CFolder& folder, const std::string& name) {
    if (name.empty()) return Fail(ERROR_INVALID_NAME);
    const HANDLE handle = OpenRelative(folder, name, FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE);
    if (handle == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(handle);
    return true;
}

bool RemoveDirectory(const CFolder& folder, const std::string& name) {
    if (name.empty()) return Fail(ERROR_INVALID_NAME);
    const HANDLE handle =
        OpenRelative(folder, name, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_DIRECTORY_FILE);
    if (handle == INVALID_HANDLE_VALUE) return false;
    EntryFacts facts;
    bool ok = FactsOfHandle(handle, facts);
    // A link to a folder is no folder: DeleteFile removes it.
    if (ok && IsNameSurrogate(facts)) ok = Fail(ERROR_DIRECTORY);
    ok = ok && MarkForDeletion(handle);
    CloseKeepingError(handle);
    if (!ok) return false;
    // Windows refuses to mark a folder that holds entries; Wine marks it and
    // then keeps it. Still being there is the answer either way.
    const HANDLE still = OpenRelative(folder, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (still == INVALID_HANDLE_VALUE) return true;
    ::CloseHandle(still);
    return Fail(ERROR_DIR_NOT_EMPTY);
}

bool DeleteFile(const CFolder& folder, const std::string& name) {
    if (name.empty()) return Fail(ERROR_INVALID_NAME);
    const HANDLE handle =
        OpenRelative(folder, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) return false;
    EntryFacts facts;
    bool ok = FactsOfHandle(handle, facts);
    if (ok && KindOf(facts) == EntryKind::Directory) ok = Fail(ERROR_DIRECTORY_NOT_SUPPORTED);
    // Windows keeps a read-only file from deletion, POSIX does not: the
    // file loses the state just before it goes, and gets it back if it stays.
    const bool readOnly = ok && (facts.attributes & FILE_ATTRIBUTE_READONLY) != 0;
    FILE_BASIC_INFO basic{};
    if (readOnly) {
        basic.FileAttributes = facts.attributes & kSettableAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        ok = ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0;
    }
    if (ok && !MarkForDeletion(handle)) {
        ok = false;
        if (readOnly) {
            const DWORD error = ::GetLastError();
            basic.FileAttributes = facts.attributes & kSettableAttributes;
            ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
            ::SetLastError(error);
        }
    }
    CloseKeepingError(handle);
    return ok;
}

std::optional<std::string> ReadLink(const CFolder&, const std::string&) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return std::nullopt;
}

bool CreateLink(const std::string&, const CFolder&, const std::string&) { return Fail(ERROR_NOT_SUPPORTED); }

bool RenameEntry(const CFolder& folder, const std::string& from, const std::string& to) {
    if (!IsSingleComponent(from) || !IsSingleComponent(to)) return Fail(ERROR_INVALID_NAME);
    // What stands at `to`: never a folder (a file is not renamed over one),
    // and a read-only file loses that state for the replacement, getting it
    // back if the rename fails.
    bool clearedReadOnly = false;
    EntryFacts target;
    if (FactsAt(folder, to, target)) {
        if (KindOf(target) == EntryKind::Directory) return Fail(ERROR_DIRECTORY_NOT_SUPPORTED);
        if ((target.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            if (!SetFileAttributes(folder, to, {target.attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY), 0}))
                return false;
            clearedReadOnly = true;
        }
    }
    const HANDLE handle = OpenRelative(folder, from, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    bool ok = handle != INVALID_HANDLE_VALUE && RenameRelative(handle, folder, to);
    if (handle != INVALID_HANDLE_VALUE) CloseKeepingError(handle);
    if (!ok && clearedReadOnly) {
        const DWORD error = ::GetLastError();
        (void)SetFileAttributes(folder, to, {target.attributes, 0});
        ::SetLastError(error);
    }
    return ok;
}

SysStatus CreateHardLink(const CFolder& /*fromFolder*/, const std::string& /*fromName*/, const CFolder& toFolder,
                         const std::string& toName) {
    return SysStatus::Failure(ERROR_NOT_SUPPORTED, "link", toFolder.PathOf(toName));
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '\\' || dir.back() == '/') return dir + name;
    return dir + "\\" + name;
}

bool PlatformReservesDeviceNames() { return true; }

bool PlatformFoldsNameCase() { return true; }

void LowerCurrentThreadPriority() {
    const HANDLE thread = ::GetCurrentThread();
    const int current = ::GetThreadPriority(thread);
    if (current == THREAD_PRIORITY_ERROR_RETURN) return;
    (void)::SetThreadPriority(thread, current - 1);  // a failure leaves the thread as it is
}

}  // namespace tessik
