// Security parts on POSIX, each read into and written from a blob whose
// layout security_blob.h describes.
#include "platform/security.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/acl_form.h"
#include "platform/posix/posix_entry.h"
#include "platform/posix/security_blob.h"

namespace tessik {

const int kErrorInsufficientBuffer = ERANGE;

namespace {

using posix::AclFromExternal;
using posix::AclHolder;
using posix::BlobReader;
using posix::BlobWriter;
using posix::Bytes;

constexpr std::string_view kSecurityPrefix = "security.";
constexpr std::string_view kAccessAclName = "system.posix_acl_access";
constexpr std::string_view kDefaultAclName = "system.posix_acl_default";

bool Fail(int code) {
    errno = code;
    return false;
}

// The entry whose security is read or written, looked up once. The path form
// names it by its path (and each call looks it up again); the folder form
// holds an O_PATH descriptor of what the lookup found, and names it through
// /proc/self/fd, so a link swapped in at the name afterwards is never
// followed.
struct Target {
    struct stat st {};
    std::string path;         // reaches the entry itself; links only through the l* calls
    std::string linkPath;     // for the l* calls on a link
    int fd = -1;              // the O_PATH descriptor of the folder form
    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        if (fd >= 0) {
            const int saved = errno;
            ::close(fd);
            errno = saved;
        }
    }
    bool IsLink() const { return S_ISLNK(st.st_mode); }
};

bool OpenTarget(const std::string& path, Target& target) {
    if (::lstat(path.c_str(), &target.st) != 0) return false;
    target.path = path;
    target.linkPath = path;
    return true;
}

bool OpenTarget(const CFolder& folder, const std::string& name, Target& target) {
    if (!posix::CheckNameOrSelf(name)) return false;
    const int dirfd = posix::FolderFd(folder);
    target.fd = ::openat(dirfd, name.empty() ? "." : name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (target.fd < 0) return false;
    if (::fstat(target.fd, &target.st) != 0) return false;
    target.path = "/proc/self/fd/" + std::to_string(target.fd);
    // The folder's descriptor leads to the folder; the last component, a
    // link, is then not followed by the l* calls.
    target.linkPath = "/proc/self/fd/" + std::to_string(dirfd) + "/" + name;
    return true;
}

// The xattr calls: on a link its own attributes, on anything else through
// the path that reaches the entry itself.
ssize_t ListXattr(const Target& t, char* list, std::size_t size) {
    if (t.IsLink() || t.fd < 0) return ::llistxattr(t.IsLink() ? t.linkPath.c_str() : t.path.c_str(), list, size);
    return ::listxattr(t.path.c_str(), list, size);
}

ssize_t GetXattr(const Target& t, const char* name, void* value, std::size_t size) {
    if (t.IsLink() || t.fd < 0) return ::lgetxattr(t.IsLink() ? t.linkPath.c_str() : t.path.c_str(), name, value, size);
    return ::getxattr(t.path.c_str(), name, value, size);
}

int SetXattr(const Target& t, const char* name, const void* value, std::size_t size) {
    if (t.IsLink() || t.fd < 0) return ::lsetxattr(t.IsLink() ? t.linkPath.c_str() : t.path.c_str(), name, value, size, 0);
    return ::setxattr(t.path.c_str(), name, value, size, 0);
}

bool Chown(const Target& t, uid_t uid, gid_t gid) {
    if (t.fd >= 0) return ::fchownat(t.fd, "", uid, gid, AT_EMPTY_PATH) == 0;
    return ::lchown(t.path.c_str(), uid, gid) == 0;
}

// The full mode of an entry that is no link.
bool Chmod(const Target& t, mode_t mode) {
    if (t.fd >= 0) return ::chmod(t.path.c_str(), mode) == 0;  // the descriptor's entry, vouched no link
    return posix::ChmodNoFollow(t.path, mode);
}

// An ACL in libacl's external form.
bool ExternalForm(acl_t acl, Bytes& out) {
    const ssize_t size = acl_size(acl);
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    return acl_copy_ext(out.data(), acl, size) >= 0;
}

// The ACL of `type` at `path`; an empty result when the file system keeps
// none or the ACL says no more than the mode.
bool ReadAcl(const std::string& path, acl_type_t type, Bytes& out) {
    out.clear();
    AclHolder holder;
    holder.acl = acl_get_file(path.c_str(), type);
    if (holder.acl == nullptr) return errno == ENOTSUP || errno == ENODATA;
    if (type == ACL_TYPE_ACCESS) {
        if (acl_equiv_mode(holder.acl, nullptr) == 0) return true;
    } else if (acl_entries(holder.acl) <= 0) {
        return true;
    }
    return ExternalForm(holder.acl, out);
}

// The names of the entry's extended attributes, NUL-separated.
bool ListNames(const Target& target, std::vector<char>& names) {
    names.resize(1024);  // enough for most entries: one call
    for (;;) {
        const ssize_t got = ListXattr(target, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
        const ssize_t size = ListXattr(target, nullptr, 0);  // the list grew meanwhile: ask again
        if (size < 0) return false;
        names.resize(static_cast<std::size_t>(size) + 1);
    }
}

bool Listed(const std::vector<char>& names, std::string_view wanted) {
    for (std::size_t pos = 0; pos < names.size();) {
        const std::string_view name(names.data() + pos);
        if (name == wanted) return true;
        pos += name.size() + 1;
    }
    return false;
}

// `names`, when given, lists the entry's attributes: an ACL it does not
// list is not there, and is not asked for.
bool ReadDiscretionary(const Target& target, const std::vector<char>* names, BlobWriter& blob) {
    const struct stat& st = target.st;
    const std::string& path = target.path;
    // A link has no ACL and no mode of its own; asking libacl would follow it.
    if (S_ISLNK(st.st_mode)) return Fail(EOPNOTSUPP);
    Bytes access;
    Bytes defaults;
    if ((names == nullptr || Listed(*names, kAccessAclName)) && !ReadAcl(path, ACL_TYPE_ACCESS, access))
        return false;
    if (S_ISDIR(st.st_mode) && (names == nullptr || Listed(*names, kDefaultAclName)) &&
        !ReadAcl(path, ACL_TYPE_DEFAULT, defaults))
        return false;
    blob.PutU32(static_cast<std::uint32_t>(st.st_mode & 07777));
    blob.PutBytes(access.data(), access.size());
    blob.PutBytes(defaults.data(), defaults.size());
    return true;
}

bool ReadSystem(const Target& target, const std::vector<char>& names, BlobWriter& blob) {
    std::vector<std::pair<std::string, Bytes>> attributes;
    for (std::size_t pos = 0; pos < names.size();) {
        const std::string name(names.data() + pos);
        pos += name.size() + 1;
        if (name.compare(0, kSecurityPrefix.size(), kSecurityPrefix) != 0) continue;
        Bytes value;
        for (;;) {
            const ssize_t size = GetXattr(target, name.c_str(), nullptr, 0);
            if (size < 0) return false;
            value.resize(static_cast<std::size_t>(size));
            const ssize_t got = GetXattr(target, name.c_str(), value.data(), value.size());
            if (got >= 0) {
                value.resize(static_cast<std::size_t>(got));
                break;
            }
            if (errno != ERANGE) return false;
        }
        attributes.emplace_back(name, std::move(value));
    }
    if (attributes.empty()) return Fail(ENODATA);  // nothing to copy: the part is left out

    blob.PutU32(static_cast<std::uint32_t>(attributes.size()));
    for (const auto& [name, value] : attributes) {
        blob.PutBytes(name.data(), name.size());
        blob.PutBytes(value.data(), value.size());
    }
    return true;
}

bool ReadPart(const Target& target, SecurityPart part, Bytes& out, const std::vector<char>* names = nullptr) {
    BlobWriter blob(part);
    switch (part) {
        case SecurityPart::Owner:
        case SecurityPart::Group: {
            const struct stat& st = target.st;
            blob.PutU32(part == SecurityPart::Owner ? static_cast<std::uint32_t>(st.st_uid)
                                                    : static_cast<std::uint32_t>(st.st_gid));
            break;
        }
        case SecurityPart::Discretionary:
            if (!ReadDiscretionary(target, names, blob)) return false;
            break;
        case SecurityPart::System: {
            std::vector<char> listed;
            if (names == nullptr && !ListNames(target, listed)) return false;
            if (!ReadSystem(target, names != nullptr ? *names : listed, blob)) return false;
            break;
        }
        default:
            return Fail(EINVAL);
    }
    out = blob.Finish();
    return true;
}

bool WriteDiscretionary(const Target& target, BlobReader& blob) {
    std::uint32_t mode = 0;
    const unsigned char* access = nullptr;
    const unsigned char* defaults = nullptr;
    std::uint32_t accessSize = 0;
    std::uint32_t defaultSize = 0;
    if (!blob.GetU32(mode) || !blob.GetBytes(access, accessSize) ||
        !blob.GetBytes(defaults, defaultSize) || !blob.AtEnd())
        return Fail(EINVAL);

    const struct stat& st = target.st;
    const std::string& path = target.path;
    if (S_ISLNK(st.st_mode)) return Fail(EOPNOTSUPP);

    AclHolder accessAcl;
    if (accessSize > 0) {
        if (!AclFromExternal(access, accessSize, accessAcl)) return false;
    } else {
        // The source's mode says it all; an extended ACL the target may have
        // would otherwise outlive the write, so it is replaced by the mode's.
        Bytes current;
        if (ReadAcl(path, ACL_TYPE_ACCESS, current) && !current.empty()) {
            accessAcl.acl = acl_from_mode(static_cast<mode_t>(mode & 0777));
            if (accessAcl.acl == nullptr) return false;
        }
    }
    if (accessAcl.acl != nullptr && acl_set_file(path.c_str(), ACL_TYPE_ACCESS, accessAcl.acl) != 0)
        return false;

    if (S_ISDIR(st.st_mode)) {
        if (defaultSize > 0) {
            AclHolder defaultAcl;
            if (!AclFromExternal(defaults, defaultSize, defaultAcl)) return false;
            if (acl_set_file(path.c_str(), ACL_TYPE_DEFAULT, defaultAcl.acl) != 0) return false;
        } else if (acl_delete_def_file(path.c_str()) != 0 && errno != ENOTSUP && errno != ENODATA) {
            return false;
        }
    }

    // The mode goes last: it carries setuid, setgid and sticky, and its group
    // bits are the access ACL's mask, so the two agree.
    return Chmod(target, static_cast<mode_t>(mode & 07777));
}

bool WriteSystem(const Target& target, BlobReader& blob) {
    std::uint32_t count = 0;
    if (!blob.GetU32(count)) return Fail(EINVAL);
    std::vector<std::pair<std::string, std::pair<const unsigned char*, std::uint32_t>>> attributes;
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* name = nullptr;
        const unsigned char* value = nullptr;
        std::uint32_t nameSize = 0;
        std::uint32_t valueSize = 0;
        if (!blob.GetBytes(name, nameSize) || !blob.GetBytes(value, valueSize)) return Fail(EINVAL);
        std::string text(reinterpret_cast<const char*>(name), nameSize);
        if (text.compare(0, kSecurityPrefix.size(), kSecurityPrefix) != 0 ||
            text.find('\0') != std::string::npos)
            return Fail(EINVAL);
        attributes.push_back({std::move(text), {value, valueSize}});
    }
    if (!blob.AtEnd()) return Fail(EINVAL);
    for (const auto& [name, value] : attributes)
        if (SetXattr(target, name.c_str(), value.first, value.second) != 0) return false;
    return true;
}

bool GetSecurity(const Target& target, SecurityPart part, void* buffer, std::uint32_t length,
                 std::uint32_t* needed) {
    Bytes blob;
    if (!ReadPart(target, part, blob)) return false;
    const auto size = static_cast<std::uint32_t>(blob.size());
    if (needed != nullptr) *needed = size;
    if (buffer == nullptr || length < size) return Fail(kErrorInsufficientBuffer);
    std::memcpy(buffer, blob.data(), size);
    return true;
}

bool SetSecurity(const Target& target, SecurityPart part, const void* buffer) {
    BlobReader blob(buffer, part);
    if (!blob.Ok()) return Fail(EINVAL);
    switch (part) {
        case SecurityPart::Owner:
        case SecurityPart::Group: {
            std::uint32_t id = 0;
            if (!blob.GetU32(id) || !blob.AtEnd()) return Fail(EINVAL);
            const auto none = static_cast<uid_t>(-1);
            const uid_t uid = part == SecurityPart::Owner ? static_cast<uid_t>(id) : none;
            const gid_t gid = part == SecurityPart::Group ? static_cast<gid_t>(id) : static_cast<gid_t>(-1);
            return Chown(target, uid, gid);
        }
        case SecurityPart::Discretionary:
            return WriteDiscretionary(target, blob);
        case SecurityPart::System:
            return WriteSystem(target, blob);
        default:
            return Fail(EINVAL);
    }
}

}  // namespace

// The helpers above leave errno as the failed call set it; the calls below
// turn it into their status while the target is still open.

SysStatus GetFileSecurity(const std::string& path, SecurityPart part, void* buffer, std::uint32_t length,
                          std::uint32_t* needed) {
    Target target;
    if (!OpenTarget(path, target) || !GetSecurity(target, part, buffer, length, needed))
        return LastErrorStatus("read the security of", path);
    return {};
}

SysStatus SetFileSecurity(const std::string& path, SecurityPart part, const void* buffer) {
    Target target;
    if (!OpenTarget(path, target) || !SetSecurity(target, part, buffer))
        return LastErrorStatus("write the security of", path);
    return {};
}

SysStatus GetFileSecurity(const CFolder& folder, const std::string& name, SecurityPart part, void* buffer,
                          std::uint32_t length, std::uint32_t* needed) {
    Target target;
    if (!OpenTarget(folder, name, target) || !GetSecurity(target, part, buffer, length, needed))
        return LastErrorStatus("read the security of", folder.PathOf(name));
    return {};
}

SysStatus SetFileSecurity(const CFolder& folder, const std::string& name, SecurityPart part, const void* buffer) {
    Target target;
    if (!OpenTarget(folder, name, target) || !SetSecurity(target, part, buffer))
        return LastErrorStatus("write the security of", folder.PathOf(name));
    return {};
}

void GetAllFileSecurity(const CFolder& folder, const std::string& name, SecurityBlobs& parts) {
    for (Bytes& part : parts) part.clear();
    Target target;
    if (!OpenTarget(folder, name, target)) return;
    // One listing tells which access lists and security attributes there
    // are, so that none is asked for that is not there.
    std::vector<char> names;
    const bool listed = ListNames(target, names);
    constexpr SecurityPart kOrder[] = {SecurityPart::Owner, SecurityPart::Group, SecurityPart::Discretionary,
                                       SecurityPart::System};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (kOrder[i] == SecurityPart::System && !listed) continue;
        if (!ReadPart(target, kOrder[i], parts[i], listed ? &names : nullptr)) parts[i].clear();
    }
}

}  // namespace tessik
