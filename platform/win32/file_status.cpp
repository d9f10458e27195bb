// Status query and status write on Windows: the attribute data of the entry
// itself, and one FILE_BASIC_INFO write through a handle that opens a
// reparse point as itself.
#include "platform/file_status.h"

#include "platform/file_exception.h"
#include "platform/win32/file_time.h"
#include "platform/win32/long_path.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

bool GetFileStatus(const std::string& path, FileStatus& status) {
    EntryFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!QueryEntry(SystemPath(path), facts, data)) return false;
    status.m_mtime = TimeFromTicks(Ticks(data.ftLastWriteTime));
    const TimeValue atime = TimeFromTicks(Ticks(data.ftLastAccessTime));
    const TimeValue ctime = TimeFromTicks(Ticks(data.ftCreationTime));
    status.m_atime = atime != 0 ? atime : status.m_mtime;
    status.m_ctime = ctime != 0 ? ctime : status.m_mtime;
    status.m_size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    status.m_attribute = static_cast<std::uint8_t>(AttributeWord(facts) & 0x7F);
    status.m_mode = 0;
    status.m_kind = KindOf(facts);
    return true;
}

void SetFileStatus(const std::string& path, const FileStatus& status) {
    // Attribute writes need no write access to the data, so a read-only
    // target takes its times through the same handle: one write sets the
    // times and the attributes together.
    const HANDLE handle = OpenEntry(SystemPath(path), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    if (handle == INVALID_HANDLE_VALUE) ThrowLastError();
    FILE_BASIC_INFO info{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) {
        CloseKeepingError(handle);
        ThrowLastError();
    }
    EntryFacts facts;
    facts.attributes = info.FileAttributes;
    if ((facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && !FactsOfHandle(handle, facts)) {
        CloseKeepingError(handle);
        ThrowLastError();
    }

    FILE_BASIC_INFO wanted{};  // a field of 0 leaves that value as it is
    if (status.m_mtime != 0) {
        wanted.LastWriteTime.QuadPart = static_cast<LONGLONG>(TicksFromTime(status.m_mtime));
        if (status.m_atime != 0) wanted.LastAccessTime.QuadPart = static_cast<LONGLONG>(TicksFromTime(status.m_atime));
        if (status.m_ctime != 0) wanted.CreationTime.QuadPart = static_cast<LONGLONG>(TicksFromTime(status.m_ctime));
    }
    // The record's byte against the whole word: a target with any bit above
    // 0x7F has its attributes written. A link keeps its own.
    if (status.m_attribute != info.FileAttributes && !IsNameSurrogate(facts)) {
        const DWORD word = status.m_attribute & kSettableAttributes;
        wanted.FileAttributes = word != 0 ? word : FILE_ATTRIBUTE_NORMAL;
    }
    if ((wanted.FileAttributes != 0 || status.m_mtime != 0) &&
        !::SetFileInformationByHandle(handle, FileBasicInfo, &wanted, sizeof wanted)) {
        CloseKeepingError(handle);
        ThrowLastError();
    }
    if (!::CloseHandle(handle)) ThrowLastError();
}

}  // namespace tessik
