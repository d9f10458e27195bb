// The thread's last error on Windows: GetLastError().
#include "platform/last_error.h"

#include "platform/win32/windows_api.h"

namespace tessik {

int LastSystemError() noexcept { return static_cast<int>(::GetLastError()); }

void SetLastSystemError(int code) noexcept { ::SetLastError(static_cast<DWORD>(code)); }

}  // namespace tessik
