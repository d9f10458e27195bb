#pragma once
// The security information of an entry in four parts, each read into and
// written from an opaque descriptor blob that only this layer understands.
// On POSIX: owner = uid, group = gid, discretionary access list = the full
// mode (with setuid, setgid and sticky) and the POSIX ACLs (access, and the
// default ACL of a directory), system access list = the security.* extended
// attributes. Links are never followed.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "folder.h"
#include "sys_status.h"

namespace tessik {

enum class SecurityPart : std::uint32_t {
    Owner = 0x1,
    Group = 0x2,
    Discretionary = 0x4,
    System = 0x8,
};

// The error code with which a read says that the buffer is too small and
// that `needed` holds the length it needs (the failure's code()).
extern const int kErrorInsufficientBuffer;

// Reads one part of `path` into `buffer` of `length` bytes. A part the entry
// does not have (no security.* attribute at all, an ACL on a link) fails as
// well.
SysStatus GetFileSecurity(const std::string& path, SecurityPart part, void* buffer, std::uint32_t length,
                          std::uint32_t* needed);
// Writes one part from a blob that GetFileSecurity filled, leaving the other
// parts as they are.
SysStatus SetFileSecurity(const std::string& path, SecurityPart part, const void* buffer);

// The same two for the entry `name` of `folder` (folder.h), or the folder
// itself when `name` is empty. The entry is looked up once, without following
// a link, and every read or write of the part goes to what that lookup found,
// even if another entry is swapped in at `name` meanwhile. Failures as above.
SysStatus GetFileSecurity(const CFolder& folder, const std::string& name, SecurityPart part, void* buffer,
                          std::uint32_t length, std::uint32_t* needed);
SysStatus SetFileSecurity(const CFolder& folder, const std::string& name, SecurityPart part, const void* buffer);

// Every part of the entry `name` of `folder` at once, in the order owner,
// group, discretionary, system, each as GetFileSecurity gives it; a part it
// does not give (or an entry that cannot be looked up) leaves its blob
// empty. The entry is looked up once for all four. Never raises.
using SecurityBlobs = std::array<std::vector<unsigned char>, 4>;
void GetAllFileSecurity(const CFolder& folder, const std::string& name, SecurityBlobs& parts);

// Whether an entry whose `part` reads as the blob `held` has already what
// writing the blob `wanted` would give it (both blobs from GetFileSecurity),
// so that a mirror that is up to date needs no write. The permission bits
// that travel with the status write (rwx for user, group and other) are left
// to the attribute comparison, which knows that a destination folder keeps
// its owner's write bit. On POSIX the access lists are compared entry by
// entry (acl_cmp), and every security.* attribute of `wanted` must be in
// `held` with the same value (others that `held` has are not written, so
// not compared). Windows compares owner and group alone. Never raises.
bool SameSecurityPart(SecurityPart part, const void* wanted, const void* held);

}  // namespace tessik
