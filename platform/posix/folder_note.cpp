/*
 * Keeps short named values on an open folder as extended attributes, reached through its
 * descriptor and not its path.
 */
#include "platform/folder_note.h"

#include <sys/xattr.h>

#include <cerrno>

#include "platform/posix/posix_entry.h"

namespace tessik {
namespace {

std::string AttributeName(const std::string& name) { return "user.tessik." + name; }

}  // namespace

SysResult<std::string> ReadFolderNote(const CFolder& folder, const std::string& name) {
    char value[256];
    // A value longer than the buffer fails with ERANGE instead of coming back cut short.
    const ssize_t size = ::fgetxattr(posix::FolderFd(folder), AttributeName(name).c_str(), value, sizeof value);
    if (size < 0) return LastErrorStatus("read the note of", folder.Path());
    return std::string(value, static_cast<std::size_t>(size));
}

SysStatus AddFolderNote(const CFolder& folder, const std::string& name, const std::string& value) {
    // XATTR_CREATE refuses a name already present with EEXIST, so the earlier value stays.
    if (::fsetxattr(posix::FolderFd(folder), AttributeName(name).c_str(), value.data(), value.size(),
                    XATTR_CREATE) != 0)
        return LastErrorStatus("write the note of", folder.Path());
    return {};
}

}  // namespace tessik
