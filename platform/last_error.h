#pragma once
// The thread's last system error code, for the calls of this layer that
// still report failure by a bool and leave their reason there; the calls
// that return a SysStatus (sys_status.h) carry their reason in the value.
#include "platform/sys_status.h"

namespace tessik {

// The thread's last system error code (errno on POSIX, GetLastError() on
// Windows), read before anything else can change it.
int LastSystemError() noexcept;
void SetLastSystemError(int code) noexcept;
// ClassifyError(LastSystemError()).
inline FailureKind LastFailure() noexcept { return ClassifyError(LastSystemError()); }

}  // namespace tessik
