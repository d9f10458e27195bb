// Whether two blobs of a security part (security_blob.h) say the same, so
// that an up-to-date mirror is written only where its security differs.
#include <acl/libacl.h>
#include <sys/acl.h>

#include <map>
#include <string>
#include <vector>

#include "platform/posix/acl_form.h"
#include "platform/posix/security_blob.h"
#include "platform/security.h"

namespace tessik {
namespace {

using posix::AclFromExternal;
using posix::AclHolder;
using posix::BlobReader;

// The entry of `acl` with `tag` (one of the entries the mode shows); null
// when it has none.
acl_entry_t EntryWithTag(acl_t acl, acl_tag_t tag) {
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t found = ACL_UNDEFINED_TAG;
        if (acl_get_tag_type(entry, &found) == 0 && found == tag) return entry;
    }
    return nullptr;
}

// Gives `held` the permissions of `wanted` in the entries that the mode
// shows (owner, mask, others), which the attribute comparison judges.
void TakeModeEntries(acl_t held, acl_t wanted) {
    for (const acl_tag_t tag : {ACL_USER_OBJ, ACL_MASK, ACL_OTHER}) {
        acl_entry_t from = EntryWithTag(wanted, tag);
        acl_entry_t to = EntryWithTag(held, tag);
        acl_permset_t permissions = nullptr;
        if (from != nullptr && to != nullptr && acl_get_permset(from, &permissions) == 0)
            acl_set_permset(to, permissions);
    }
}

// Two access lists (empty: the mode says it all), or two default lists.
bool SameAcl(const unsigned char* wanted, std::uint32_t wantedSize, const unsigned char* held,
             std::uint32_t heldSize, bool access) {
    if (wantedSize == 0 || heldSize == 0) return wantedSize == heldSize;
    AclHolder a;
    AclHolder b;
    if (!AclFromExternal(wanted, wantedSize, a) || !AclFromExternal(held, heldSize, b)) return false;
    if (access) TakeModeEntries(b.acl, a.acl);
    return acl_cmp(a.acl, b.acl) == 0;
}

struct Discretionary {
    std::uint32_t mode = 0;
    const unsigned char* access = nullptr;
    std::uint32_t accessSize = 0;
    const unsigned char* defaults = nullptr;
    std::uint32_t defaultSize = 0;
};

bool ReadDiscretionary(const void* blob, Discretionary& out) {
    BlobReader reader(blob, SecurityPart::Discretionary);
    return reader.Ok() && reader.GetU32(out.mode) && reader.GetBytes(out.access, out.accessSize) &&
           reader.GetBytes(out.defaults, out.defaultSize) && reader.AtEnd();
}

bool SameDiscretionary(const void* wanted, const void* held) {
    Discretionary a;
    Discretionary b;
    if (!ReadDiscretionary(wanted, a) || !ReadDiscretionary(held, b)) return false;
    // setuid, setgid and sticky travel with this part alone.
    return (a.mode & 07000) == (b.mode & 07000) && SameAcl(a.access, a.accessSize, b.access, b.accessSize, true) &&
           SameAcl(a.defaults, a.defaultSize, b.defaults, b.defaultSize, false);
}

bool ReadAttributes(const void* blob, std::map<std::string, std::string>& out) {
    BlobReader reader(blob, SecurityPart::System);
    std::uint32_t count = 0;
    if (!reader.Ok() || !reader.GetU32(count)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* name = nullptr;
        const unsigned char* value = nullptr;
        std::uint32_t nameSize = 0;
        std::uint32_t valueSize = 0;
        if (!reader.GetBytes(name, nameSize) || !reader.GetBytes(value, valueSize)) return false;
        out[std::string(reinterpret_cast<const char*>(name), nameSize)] =
            std::string(reinterpret_cast<const char*>(value), valueSize);
    }
    return reader.AtEnd();
}

bool SameSystem(const void* wanted, const void* held) {
    std::map<std::string, std::string> a;
    std::map<std::string, std::string> b;
    if (!ReadAttributes(wanted, a) || !ReadAttributes(held, b)) return false;
    for (const auto& [name, value] : a) {
        const auto found = b.find(name);
        if (found == b.end() || found->second != value) return false;
    }
    return true;
}

bool SameId(SecurityPart part, const void* wanted, const void* held) {
    BlobReader a(wanted, part);
    BlobReader b(held, part);
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    return a.Ok() && b.Ok() && a.GetU32(first) && a.AtEnd() && b.GetU32(second) && b.AtEnd() && first == second;
}

}  // namespace

bool SameSecurityPart(SecurityPart part, const void* wanted, const void* held) {
    switch (part) {
        case SecurityPart::Owner:
        case SecurityPart::Group: return SameId(part, wanted, held);
        case SecurityPart::Discretionary: return SameDiscretionary(wanted, held);
        case SecurityPart::System: return SameSystem(wanted, held);
    }
    return false;
}

}  // namespace tessik
