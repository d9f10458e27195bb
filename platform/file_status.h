#pragma once
// Status of a file-system entry, and the status query and status write.
//
// Times are whole seconds since 1970-01-01 UTC (64-bit, no 2038 limit); 0
// stands for "no time". Entries are never followed: a symbolic link reports
// and receives its own status.
#include <cstdint>
#include <string>

#include "folder.h"
#include "sys_status.h"

namespace tessik {

using TimeValue = std::int64_t;

// Attribute bits of the attribute word, with the values Windows gives them.
// On POSIX: read-only = no write permission bit at all, hidden = the name
// begins with ".", archive = a regular file; system, temporary, compressed
// and offline never occur.
inline constexpr std::uint32_t kAttrReadOnly = 0x01;
inline constexpr std::uint32_t kAttrHidden = 0x02;
inline constexpr std::uint32_t kAttrSystem = 0x04;
inline constexpr std::uint32_t kAttrDirectory = 0x10;
inline constexpr std::uint32_t kAttrArchive = 0x20;
inline constexpr std::uint32_t kAttrTemporary = 0x100;
inline constexpr std::uint32_t kAttrCompressed = 0x800;
inline constexpr std::uint32_t kAttrOffline = 0x1000;
// The low seven bits, which a status record keeps of the attribute word.
inline constexpr std::uint32_t kAttrStatusMask = 0x7F;

// What an entry is. A symbolic link is never a directory; FIFOs, sockets and
// device nodes are Special and are never opened.
enum class EntryKind : std::uint8_t { File, Directory, Link, Special };

// The attributes that the attribute calls read and write: the attribute word
// and the permission bits that travel with it (rwx for user, group, other).
struct FileAttributes {
    std::uint32_t word = 0;
    std::uint32_t mode = 0;  // permission bits, 0777 at most; 0 where the OS has none
    bool operator==(const FileAttributes&) const = default;
};

struct FileStatus {
    TimeValue m_ctime = 0;       // creation time; the last-write time where the system has none
    TimeValue m_mtime = 0;       // last-write time
    TimeValue m_atime = 0;       // last-access time; the last-write time where the system has none
    std::uint64_t m_size = 0;    // whole size in bytes (a link: the length of its target text)
    std::uint8_t m_attribute = 0;  // attribute word masked with kAttrStatusMask
    std::uint32_t m_mode = 0;    // permission bits (0777 at most) that travel with the status write
    EntryKind m_kind = EntryKind::File;

    bool IsDirectory() const { return (m_attribute & kAttrDirectory) != 0; }
    bool IsReadOnly() const { return (m_attribute & kAttrReadOnly) != 0; }
    // The attributes that the status write compares and writes.
    FileAttributes Attributes() const { return {m_attribute, m_mode}; }
};

// Status query: fills `status` for the entry at `path` itself (links are not
// followed). False when nothing can be found there; LastSystemError() then
// tells why (ENOENT when nothing is there). Never raises.
bool GetFileStatus(const std::string& path, FileStatus& status);

// Status write: gives the entry at `path` the record's last-access and
// last-write times (a last-write time of 0 writes no time) and its attributes
// (attribute byte and permission bits). A read-only target gets the new
// attributes before its times, any other target after. The creation time is
// left alone where it cannot be set. A failure is the operation "write the
// status of" on `path`.
SysStatus SetFileStatus(const std::string& path, const FileStatus& status);

// The same two relative to a folder (folder.h): the entry `name` of `folder`,
// or the folder itself when `name` is empty. The query fails as the path form
// does; the write fails as the path form does, on the entry's path (the
// folder's own for the folder itself), and never follows a link swapped in
// at `name` (the link's own times are written).
bool GetFileStatus(const CFolder& folder, const std::string& name, FileStatus& status);
SysStatus SetFileStatus(const CFolder& folder, const std::string& name, const FileStatus& status);

}  // namespace tessik
