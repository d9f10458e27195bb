// errno is the one error code of this layer on POSIX; every failure turns
// into a CFileException here, with errno read before anything can change it.
#include "platform/file_exception.h"

#include <cerrno>
#include <cstring>

namespace tessik {

int LastSystemError() noexcept { return errno; }

void SetLastSystemError(int code) noexcept { errno = code; }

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
