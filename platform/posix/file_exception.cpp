// errno is the one error code of this layer on POSIX; every failure turns
// into a CFileException here, with errno read before anything can change it,
// and every errno the engine must tell apart is classified here and nowhere
// else.
#include "platform/file_exception.h"

#include <cerrno>
#include <cstring>

namespace tessik {

int LastSystemError() noexcept { return errno; }

void SetLastSystemError(int code) noexcept { errno = code; }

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

void ThrowOsError(int code) { throw CFileException(code); }

void ThrowLastError() {
    const int code = errno;  // first thing: the throw below may allocate
    throw CFileException(code);
}

std::string SystemErrorText(int code) {
    // strerrordesc_np gives the English text whatever the locale, and null
    // for a code the system does not know, where strerror would make up
    // "Unknown error N".
    const char* text = ::strerrordesc_np(code);
    return text != nullptr ? std::string(text) : std::string();
}

}  // namespace tessik
