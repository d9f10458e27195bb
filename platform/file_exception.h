#pragma once
// The one exception type of the file-system layer, and the questions the
// engine asks about a failure. A failure carries the operating system's own
// error code, so that a message can give the system's text; what the engine
// decides on is the code's kind, which each platform maps from its codes in
// one place (ClassifyError), so no system code is compared above this layer.
#include <exception>
#include <string>

#include "platform/sys_status.h"

namespace tessik {

class CFileException : public std::exception {
public:
    explicit CFileException(int osError) noexcept : m_lOsError(osError) {}
    const char* what() const noexcept override { return "file-system operation failed"; }
    FailureKind Kind() const noexcept { return ClassifyError(m_lOsError); }

    int m_lOsError;  // errno on POSIX, GetLastError() on Windows; -1 when the system has no code
};

// The thread's last system error code (errno on POSIX), read before anything
// else can change it.
int LastSystemError() noexcept;
void SetLastSystemError(int code) noexcept;
// ClassifyError(LastSystemError()).
inline FailureKind LastFailure() noexcept { return ClassifyError(LastSystemError()); }

// Throws CFileException carrying `code`, whatever its value (0 included).
[[noreturn]] void ThrowOsError(int code);
// Throws CFileException carrying LastSystemError(), read first thing.
[[noreturn]] void ThrowLastError();

}  // namespace tessik
