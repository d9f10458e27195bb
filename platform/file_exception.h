#pragma once
// The one exception type of the file-system layer: it carries the operating
// system's error code of the failed call and nothing else.
#include <exception>
#include <string>

namespace tessik {

class CFileException : public std::exception {
public:
    explicit CFileException(int osError) noexcept : m_lOsError(osError) {}
    const char* what() const noexcept override { return "file-system operation failed"; }

    int m_lOsError;  // errno on POSIX, GetLastError() on Windows; -1 when the system has no code
};

// The thread's last system error code (errno on POSIX), read before anything
// else can change it.
int LastSystemError() noexcept;
void SetLastSystemError(int code) noexcept;

// Throws CFileException carrying `code`, whatever its value (0 included).
[[noreturn]] void ThrowOsError(int code);
// Throws CFileException carrying LastSystemError(), read first thing.
[[noreturn]] void ThrowLastError();

// The system's text for an error code ("No space left on device"); empty when
// the system has none (the code -1 among them).
std::string SystemErrorText(int code);

}  // namespace tessik
