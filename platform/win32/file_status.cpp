// Status query and status write on Windows: the attribute data of the entry
// itself, and one FILE_BASIC_INFO write through a handle that opens a
// reparse point as itself, or through an open CFile's own handle.
#include "platform/file_status.h"

#include <io.h>

#include "platform/file.h"
#include "platform/win32/file_time.h"
#include "platform/win32/long_path.h"
#include "platform/win32/nt_api.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

namespace {

void Fill(FileStatus& status, const EntryFacts& facts, std::uint64_t writeTicks, std::uint64_t accessTicks,
          std::uint64_t creationTicks, std::uint64_t size) {
    status.m_mtime = TimeFromTicks(writeTicks);
    const TimeValue atime = TimeFromTicks(accessTicks);
    const TimeValue ctime = TimeFromTicks(creationTicks);
    status.m_atime = atime != 0 ? atime : status.m_mtime;
    status.m_ctime = ctime != 0 ? ctime : status.m_mtime;
    status.m_size = size;
    status.m_attribute = static_cast<std::uint8_t>(AttributeWord(facts) & kAttrStatusMask);
    status.m_mode = 0;
    status.m_kind = KindOf(facts);
}

bool StatusOfHandle(HANDLE handle, FileStatus& status) {
    FILE_BASIC_INFO basic{};
    FILE_STANDARD_INFO standard{};
    EntryFacts facts;
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
        !FactsOfHandle(handle, facts))
        return false;
    const bool folder = (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    Fill(status, facts, static_cast<std::uint64_t>(basic.LastWriteTime.QuadPart),
         static_cast<std::uint64_t>(basic.LastAccessTime.QuadPart),
         static_cast<std::uint64_t>(basic.CreationTime.QuadPart),
         folder ? 0 : static_cast<std::uint64_t>(standard.EndOfFile.QuadPart));
    return true;
}

// Attribute writes need no write access to the data, so a read-only target
// takes its times through the same handle: one write sets the times and the
// attributes (with `withAttributes`) together. False on failure, the reason
// in GetLastError(); the handle stays open.
bool WriteStatus(HANDLE handle, const FileStatus& status, bool withAttributes) {
    FILE_BASIC_INFO info{};
    EntryFacts facts;
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info) || !FactsOfHandle(handle, facts))
        return false;
    FILE_BASIC_INFO wanted{};  // a field of 0 leaves that value as it is
    if (status.m_mtime != 0) {
        wanted.LastWriteTime.QuadPart = static_cast<LONGLONG>(TicksFromTime(status.m_mtime));
        if (status.m_atime != 0) wanted.LastAccessTime.QuadPart = static_cast<LONGLONG>(TicksFromTime(status.m_atime));
        if (status.m_ctime != 0) wanted.CreationTime.QuadPart = static_cast<LONGLONG>(TicksFromTime(status.m_ctime));
    }
    // The record's byte against the whole word: a target with any bit above
    // the record's seven has its attributes written. A link keeps its own.
    if (withAttributes && status.m_attribute != info.FileAttributes && !IsNameSurrogate(facts)) {
        const DWORD word = status.m_attribute & kSettableAttributes;
        wanted.FileAttributes = word != 0 ? word : FILE_ATTRIBUTE_NORMAL;
    }
    return (wanted.FileAttributes == 0 && status.m_mtime == 0) ||
           ::SetFileInformationByHandle(handle, FileBasicInfo, &wanted, sizeof wanted);
}

constexpr const char* kWriteStatus = "write the status of";

// WriteStatus, then closes the handle; a failure names `path`.
SysStatus WriteStatusAndClose(HANDLE handle, const FileStatus& status, std::string path) {
    if (!WriteStatus(handle, status, true)) {
        SysStatus failure = LastErrorStatus(kWriteStatus, std::move(path));
        ::CloseHandle(handle);
        return failure;
    }
    if (!::CloseHandle(handle)) return LastErrorStatus(kWriteStatus, std::move(path));
    return {};
}

// The path a failure on the entry `name` of `folder` names.
std::string EntryPath(const CFolder& folder, const std::string& name) {
    return name.empty() ? folder.Path() : folder.PathOf(name);
}

// The handle of an open CFile's descriptor.
HANDLE HandleOfDescriptor(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

bool GetFileStatus(const std::string& path, FileStatus& status) {
    EntryFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!QueryEntry(SystemPath(path), facts, data)) return false;
    const bool folder = (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    Fill(status, facts, Ticks(data.ftLastWriteTime), Ticks(data.ftLastAccessTime), Ticks(data.ftCreationTime),
         folder ? 0 : (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return true;
}

SysStatus SetFileStatus(const std::string& path, const FileStatus& status) {
    const HANDLE handle = OpenEntry(SystemPath(path), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus(kWriteStatus, path);
    return WriteStatusAndClose(handle, status, path);
}

bool GetFileStatus(const CFolder& folder, const std::string& name, FileStatus& status) {
    const HANDLE handle = OpenRelative(folder, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool ok = StatusOfHandle(handle, status);
    CloseKeepingError(handle);
    return ok;
}

SysStatus SetFileStatus(const CFolder& folder, const std::string& name, const FileStatus& status) {
    const HANDLE handle = OpenRelative(folder, name, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus(kWriteStatus, EntryPath(folder, name));
    return WriteStatusAndClose(handle, status, EntryPath(folder, name));
}

SysStatus CFile::SetStatus(const FileStatus& status, StatusParts parts) {
    if (m_fd < 0) return SysStatus::Failure(ERROR_INVALID_HANDLE, kWriteStatus, m_strPath);
    if (!WriteStatus(HandleOfDescriptor(m_fd), status, parts == StatusParts::TimesAndAttributes))
        return LastError(kWriteStatus);
    return {};
}

}  // namespace tessik
