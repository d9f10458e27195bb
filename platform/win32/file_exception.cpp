// The exception and the thread's last error of the calls not yet turned to
// SysStatus (sys_status.h), on Windows: GetLastError(), read before anything
// can change it.
#include "platform/file_exception.h"

#include "platform/win32/windows_api.h"

namespace tessik {

int LastSystemError() noexcept { return static_cast<int>(::GetLastError()); }

void SetLastSystemError(int code) noexcept { ::SetLastError(static_cast<DWORD>(code)); }

void ThrowOsError(int code) { throw CFileException(code); }

void ThrowLastError() {
    const int code = static_cast<int>(::GetLastError());  // first thing: the throw below may allocate
    throw CFileException(code);
}

}  // namespace tessik
