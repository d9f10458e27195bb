#pragma once
// What the status query, the attribute calls and the listing share on POSIX:
// how an entry's lstat result becomes its kind, attribute word and mode.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_status.h"
#include "platform/folder.h"

namespace tessik::posix {

// The descriptor of an open folder.
inline int FolderFd(const CFolder& folder) { return static_cast<int>(folder.Handle()); }

// True when `name` may be looked up relative to a folder (one component);
// otherwise false with errno EINVAL.
bool CheckName(const std::string& name);

// The name under which the entry `name` of `folder` is reached by the *at
// calls: `name` itself, or "" (with AT_EMPTY_PATH) for the folder itself.
// False with errno EINVAL for a name that is not one component.
bool CheckNameOrSelf(const std::string& name);

// The name whose leading "." makes an entry hidden: `name`, or the folder's
// own last component for the folder itself.
std::string_view HiddenName(const CFolder& folder, const std::string& name);

// chmod of the entry `name` of the folder `dirfd` (the folder itself when
// `name` is empty) that never follows a link: a link fails with EOPNOTSUPP.
bool ChmodAtNoFollow(int dirfd, const std::string& name, mode_t mode);

// The mode that `attributes` give an entry whose status is `st`: its
// permission bits, with the owner's write bit for one not read-only (and
// always for a folder), and its setuid, setgid and sticky bits kept.
mode_t WantedMode(const struct stat& st, const FileAttributes& attributes);

// Gives the entry `name` of `dirfd`, whose status is `st`, the attributes
// (see SetFileAttributes). False on failure, the reason in errno.
bool ApplyAttributesAt(int dirfd, const std::string& name, const struct stat& st,
                       const FileAttributes& attributes);

// fstatat of the entry `name` of `dirfd` without following a link, or of the
// folder itself when `name` is empty.
bool StatAt(int dirfd, const std::string& name, struct stat& st);

EntryKind KindOfMode(mode_t mode);

// The attribute word of an entry whose name is `name` (no directory part).
std::uint32_t AttributeWord(mode_t mode, std::string_view name);

// The permission bits that travel with the status: none for a link.
std::uint32_t TravellingMode(mode_t mode);

// Gives the entry at `path`, whose lstat result is `st`, the attributes
// (see SetFileAttributes). False on failure, the reason in errno.
bool ApplyAttributes(const std::string& path, const struct stat& st, const FileAttributes& attributes);

// chmod of the entry at `path` that never follows a link: a link fails
// with EOPNOTSUPP or ELOOP. False on failure, the reason in errno.
bool ChmodNoFollow(const std::string& path, mode_t mode);

}  // namespace tessik::posix
