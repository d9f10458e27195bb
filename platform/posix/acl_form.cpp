/*
 * Rebuilds a libacl ACL from stored bytes into the caller's holder, which must come in empty.
 */
#include "platform/posix/acl_form.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/types.h>

namespace tessik::posix {

bool AclFromExternal(const unsigned char* data, std::uint32_t size, AclHolder& holder) {
    ssize_t declared = 0;
    if (size < sizeof declared) {
        errno = EINVAL;
        return false;
    }
    std::memcpy(&declared, data, sizeof declared);
    // acl_copy_int takes no size and goes by this length, so a larger one could make it read past
    // the copy.
    if (declared != static_cast<ssize_t>(size)) {
        errno = EINVAL;
        return false;
    }
    // acl_copy_int wants the ACL aligned as libacl wrote it.
    std::vector<ssize_t> aligned(size / sizeof(ssize_t) + 1);
    // With 8-byte elements, 44 bytes get 44 / 8 + 1 = 6 elements.
    std::memcpy(aligned.data(), data, size);
    holder.acl = acl_copy_int(aligned.data());
    return holder.acl != nullptr;
}

}  // namespace tessik::posix
