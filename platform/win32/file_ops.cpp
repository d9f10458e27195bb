// Attribute and directory calls on Windows, on wide "\\?\" paths. None of
// them follows a reparse point.
#include "platform/file_ops.h"

#include "platform/file_op_names.h"
#include "platform/win32/long_path.h"
#include "platform/win32/nt_api.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

namespace {

using namespace file_op;

SysStatus Fail(DWORD code, const char* operation, std::string path) {
    return SysStatus::Failure(static_cast<int>(code), operation, std::move(path));
}

// The path a failure of the entry `name` of `folder` names: the folder's own
// for an empty name.
std::string EntryPath(const CFolder& folder, const std::string& name) {
    return name.empty() ? folder.Path() : folder.PathOf(name);
}

// Writes the attribute word through `handle` (opened for the entry at
// `path`) and closes it.
SysStatus WriteAttributesAndClose(HANDLE handle, const FileAttributes& attributes, const std::string& path) {
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus(kSetAttributes, path);
    SysStatus status;
    EntryFacts facts;
    if (!FactsOfHandle(handle, facts)) {
        status = LastErrorStatus(kSetAttributes, path);
    } else if (!IsNameSurrogate(facts)) {  // a link has no attributes of its own to carry
        FILE_BASIC_INFO info{};  // times of 0 stay as they are
        const DWORD word = attributes.word & kSettableAttributes;
        info.FileAttributes = word != 0 ? word : FILE_ATTRIBUTE_NORMAL;
        if (::SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) == 0)
            status = LastErrorStatus(kSetAttributes, path);
    }
    ::CloseHandle(handle);
    return status;
}

// The facts of the entry `name` of `folder`; false when it cannot be opened.
bool FactsAt(const CFolder& folder, const std::string& name, EntryFacts& facts) {
    const HANDLE handle = OpenRelative(folder, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = FactsOfHandle(handle, facts);
    CloseKeepingError(handle);
    return ok;
}

}  // namespace

SysResult<FileAttributes> GetFileAttributes(const std::string& path) {
    EntryFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!QueryEntry(SystemPath(path), facts, data)) return LastErrorStatus(kGetAttributes, path);
    return FileAttributes{AttributeWord(facts), 0};
}

SysStatus SetFileAttributes(const std::string& path, const FileAttributes& attributes) {
    return WriteAttributesAndClose(OpenEntry(SystemPath(path), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES),
                                   attributes, path);
}

FileAttributes ClearReadOnly(FileAttributes attributes) {
    attributes.word &= ~kAttrReadOnly;
    return attributes;
}

SysStatus CreateDirectory(const std::string& path) {
    if (::CreateDirectoryW(SystemPath(path).c_str(), nullptr) == 0) return LastErrorStatus(kMakeFolder, path);
    return {};
}

SysStatus RemoveDirectory(const std::string& path) {
    if (::RemoveDirectoryW(SystemPath(path).c_str()) == 0) return LastErrorStatus(kRemoveFolder, path);
    return {};
}

SysStatus DeleteFile(const std::string& path) {
    const std::wstring wide = SystemPath(path);
    // A link or junction to a folder is a folder entry of its own: it goes
    // with RemoveDirectoryW, which removes the link and never its target.
    EntryFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const bool folderLink = QueryEntry(wide, facts, data) && IsNameSurrogate(facts) &&
                            (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool deleted = folderLink ? ::RemoveDirectoryW(wide.c_str()) != 0 : ::DeleteFileW(wide.c_str()) != 0;
    return deleted ? SysStatus() : LastErrorStatus(kDelete, path);
}

// Windows links are passed over, never copied, so the engine never asks for
// these; they say so rather than pretend.
SysResult<std::string> ReadLink(const std::string& path) { return Fail(ERROR_NOT_SUPPORTED, kReadLink, path); }

SysStatus CreateLink(const std::string&, const std::string& path) { return Fail(ERROR_NOT_SUPPORTED, kMakeLink, path); }

SysResult<FileAttributes> GetFileAttributes(const CFolder& folder, const std::string& name) {
    EntryFacts facts;
    if (!FactsAt(folder, name, facts)) return LastErrorStatus(kGetAttributes, EntryPath(folder, name));
    return FileAttributes{AttributeWord(facts), 0};
}

SysStatus SetFileAttributes(const CFolder& folder, const std::string& name, const FileAttributes& attributes) {
    return WriteAttributesAndClose(
        OpenRelative(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_OPEN, 0), attributes,
        EntryPath(folder, name));
}

SysStatus CreateDirectory(const CFolder& folder, const std::string& name) {
    const std::string path = folder.PathOf(name);
    if (name.empty()) return Fail(ERROR_INVALID_NAME, kMakeFolder, path);
    const HANDLE handle = OpenRelative(folder, name, FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus(kMakeFolder, path);
    ::CloseHandle(handle);
    return {};
}

SysStatus RemoveDirectory(const CFolder& folder, const std::string& name) {
    const std::string path = folder.PathOf(name);
    if (name.empty()) return Fail(ERROR_INVALID_NAME, kRemoveFolder, path);
    const HANDLE handle =
        OpenRelative(folder, name, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_DIRECTORY_FILE);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus(kRemoveFolder, path);
    SysStatus status;
    EntryFacts facts;
    if (!FactsOfHandle(handle, facts)) {
        status = LastErrorStatus(kRemoveFolder, path);
    } else if (IsNameSurrogate(facts)) {
        status = Fail(ERROR_DIRECTORY, kRemoveFolder, path);  // a link to a folder is no folder: DeleteFile removes it
    } else if (!MarkForDeletion(handle)) {
        status = LastErrorStatus(kRemoveFolder, path);
    }
    ::CloseHandle(handle);
    if (!status.ok()) return status;
    // Windows refuses to mark a folder that holds entries; Wine marks it and
    // then keeps it. Still being there is the answer either way.
    const HANDLE still = OpenRelative(folder, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (still == INVALID_HANDLE_VALUE) return {};
    ::CloseHandle(still);
    return Fail(ERROR_DIR_NOT_EMPTY, kRemoveFolder, path);
}

SysStatus DeleteFile(const CFolder& folder, const std::string& name) {
    const std::string path = folder.PathOf(name);
    if (name.empty()) return Fail(ERROR_INVALID_NAME, kDelete, path);
    const HANDLE handle =
        OpenRelative(folder, name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus(kDelete, path);
    SysStatus status;
    EntryFacts facts;
    if (!FactsOfHandle(handle, facts)) {
        status = LastErrorStatus(kDelete, path);
    } else if (KindOf(facts) == EntryKind::Directory) {
        status = Fail(ERROR_DIRECTORY_NOT_SUPPORTED, kDelete, path);
    }
    // Windows keeps a read-only file from deletion, POSIX does not: the
    // file loses the state just before it goes, and gets it back if it stays.
    const bool readOnly = status.ok() && (facts.attributes & FILE_ATTRIBUTE_READONLY) != 0;
    FILE_BASIC_INFO basic{};
    if (readOnly) {
        basic.FileAttributes = facts.attributes & kSettableAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        if (::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) == 0)
            status = LastErrorStatus(kDelete, path);
    }
    if (status.ok() && !MarkForDeletion(handle)) {
        status = LastErrorStatus(kDelete, path);
        if (readOnly) {
            basic.FileAttributes = facts.attributes & kSettableAttributes;
            (void)::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
        }
    }
    ::CloseHandle(handle);
    return status;
}

SysResult<std::string> ReadLink(const CFolder& folder, const std::string& name) {
    return Fail(ERROR_NOT_SUPPORTED, kReadLink, folder.PathOf(name));
}

SysStatus CreateLink(const std::string&, const CFolder& folder, const std::string& name) {
    return Fail(ERROR_NOT_SUPPORTED, kMakeLink, folder.PathOf(name));
}

SysStatus RenameEntry(const CFolder& folder, const std::string& from, const std::string& to) {
    const std::string path = folder.PathOf(from);
    if (!IsSingleComponent(from) || !IsSingleComponent(to)) return Fail(ERROR_INVALID_NAME, kRename, path);
    // What stands at `to`: never a folder (a file is not renamed over one),
    // and a read-only file loses that state for the replacement, getting it
    // back if the rename fails.
    bool clearedReadOnly = false;
    EntryFacts target;
    if (FactsAt(folder, to, target)) {
        if (KindOf(target) == EntryKind::Directory) return Fail(ERROR_DIRECTORY_NOT_SUPPORTED, kRename, path);
        if ((target.attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            const SysStatus cleared =
                SetFileAttributes(folder, to, {target.attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY), 0});
            if (!cleared.ok()) return Fail(static_cast<DWORD>(cleared.code()), kRename, path);
            clearedReadOnly = true;
        }
    }
    SysStatus status;
    const HANDLE handle = OpenRelative(folder, from, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        status = LastErrorStatus(kRename, path);
    } else {
        if (!RenameRelative(handle, folder, to)) status = LastErrorStatus(kRename, path);
        ::CloseHandle(handle);
    }
    if (!status.ok() && clearedReadOnly) (void)SetFileAttributes(folder, to, {target.attributes, 0});
    return status;
}

SysStatus RenameEntryIfFree(const CFolder& folder, const std::string& from, const std::string& to) {
    if (!IsSingleComponent(from) || !IsSingleComponent(to))
        return SysStatus::Failure(ERROR_INVALID_NAME, kRename, folder.PathOf(to));
    // The rename's own "replace if it exists" left off: a taken name fails
    // with the collision, nothing renamed.
    const HANDLE handle = OpenRelative(folder, from, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    const bool ok = handle != INVALID_HANDLE_VALUE && RenameRelative(handle, folder, to, false);
    if (handle != INVALID_HANDLE_VALUE) CloseKeepingError(handle);
    if (!ok) return LastErrorStatus(kRename, folder.PathOf(to));
    return {};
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
