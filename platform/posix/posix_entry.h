#pragma once
// What the status query, the attribute calls and the listing share on POSIX:
// how an entry's lstat result becomes its kind, attribute word and mode.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_status.h"

namespace tessik::posix {

EntryKind KindOfMode(mode_t mode);

// The attribute word of an entry whose name is `name` (no directory part).
std::uint32_t AttributeWord(mode_t mode, std::string_view name);

// The permission bits that travel with the status: none for a link.
std::uint32_t TravellingMode(mode_t mode);

// The last component of `path`, trailing slashes ignored.
std::string_view BaseName(std::string_view path);

// Gives the entry at `path`, whose lstat result is `st`, the attributes
// (see SetFileAttributes). False on failure, the reason in errno.
bool ApplyAttributes(const std::string& path, const struct stat& st, const FileAttributes& attributes);

// chmod of the entry at `path` that never follows a link: a link fails
// with EOPNOTSUPP or ELOOP. False on failure, the reason in errno.
bool ChmodNoFollow(const std::string& path, mode_t mode);

}  // namespace tessik::posix
