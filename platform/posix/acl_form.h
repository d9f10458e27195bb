#pragma once
// libacl's ACLs as the security blobs carry them (security_blob.h): in the
// library's external form, which a blob holds unaligned.
#include <sys/acl.h>

#include <cstdint>

namespace tessik::posix {

// Owns an ACL and frees it.
struct AclHolder {
    acl_t acl = nullptr;
    AclHolder() = default;
    AclHolder(const AclHolder&) = delete;
    AclHolder& operator=(const AclHolder&) = delete;
    ~AclHolder() {
        if (acl != nullptr) acl_free(acl);
    }
};

// The ACL whose external form is the `size` bytes at `data`, its own length
// checked against `size`. False (errno EINVAL, or libacl's) when damaged.
bool AclFromExternal(const unsigned char* data, std::uint32_t size, AclHolder& holder);

}  // namespace tessik::posix
