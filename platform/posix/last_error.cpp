// The thread's last error on POSIX: errno.
#include "platform/last_error.h"

#include <cerrno>

namespace tessik {

int LastSystemError() noexcept { return errno; }

void SetLastSystemError(int code) noexcept { errno = code; }

}  // namespace tessik
