// errno is the one error code of this layer on POSIX: every errno the
// engine must tell apart is classified here and nowhere else, and a failed
// call's errno becomes a SysStatus here, read before anything can change it.
#include <cerrno>
#include <cstring>

#include "platform/sys_status.h"

namespace tessik {

FailureKind ClassifyError(int code) noexcept {
    switch (code) {
        case 0: return FailureKind::None;
        case ENOENT: return FailureKind::NotFound;
        case ENOTDIR: return FailureKind::NotFolder;
        case ELOOP: return FailureKind::FoundLink;
        case EISDIR: return FailureKind::IsFolder;
        case EACCES:
        case EPERM: return FailureKind::NoPermission;
        case ENOSPC:
        case EDQUOT: return FailureKind::NoSpace;
        case EEXIST: return FailureKind::Exists;
        case ENOTEMPTY: return FailureKind::NotEmpty;
        case EROFS: return FailureKind::ReadOnlyVolume;
        case ENAMETOOLONG: return FailureKind::NameTooLong;
        case ENOSYS:
        case EOPNOTSUPP:
        case EXDEV: return FailureKind::Unsupported;
        case EIO:
        case ESTALE:
        case ENOTCONN:
        case ECONNABORTED:
        case ENODEV:
        case ENXIO:
        case EHOSTDOWN:
        case EHOSTUNREACH:
        case ENETUNREACH:
        case ETIMEDOUT: return FailureKind::Unreachable;
        default: return FailureKind::Other;
    }
}

int SystemCodeFor(FailureKind kind) noexcept {
    switch (kind) {
        case FailureKind::None: return 0;
        case FailureKind::NotFound: return ENOENT;
        case FailureKind::NotFolder: return ENOTDIR;
        case FailureKind::FoundLink: return ELOOP;
        case FailureKind::IsFolder: return EISDIR;
        case FailureKind::NoPermission: return EACCES;
        case FailureKind::NoSpace: return ENOSPC;
        case FailureKind::Exists: return EEXIST;
        case FailureKind::NotEmpty: return ENOTEMPTY;
        case FailureKind::ReadOnlyVolume: return EROFS;
        case FailureKind::NameTooLong: return ENAMETOOLONG;
        case FailureKind::Unsupported: return EOPNOTSUPP;
        case FailureKind::Unreachable: return EIO;
        case FailureKind::Other: return EINVAL;
    }
    return EINVAL;
}

std::string SystemErrorText(int code) {
    // strerrordesc_np gives the English text whatever the locale, and null
    // for a code the system does not know, where strerror would make up
    // "Unknown error N".
    const char* text = ::strerrordesc_np(code);
    return text != nullptr ? std::string(text) : std::string();
}

SysStatus LastErrorStatus(const char* operation, std::string path) {
    const int code = errno;  // first thing: the status below allocates
    return SysStatus::Failure(code, operation, std::move(path));
}

}  // namespace tessik
