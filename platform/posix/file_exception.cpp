// The exception and the thread's last error of the calls not yet turned to
// SysStatus (sys_status.h), on POSIX: errno, read before anything can change
// it.
#include "platform/file_exception.h"

#include <cerrno>

namespace tessik {

int LastSystemError() noexcept { return errno; }

void SetLastSystemError(int code) noexcept { errno = code; }

void ThrowOsError(int code) { throw CFileException(code); }

void ThrowLastError() {
    const int code = errno;  // first thing: the throw below may allocate
    throw CFileException(code);
}

}  // namespace tessik
