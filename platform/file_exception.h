#pragma once
// The one exception type of the file-system layer, and the questions the
// engine asks about a failure. A failure carries the operating system's own
// error code, so that a message can give the system's text; what the engine
// decides on is the code's kind, which each platform maps from its codes in
// one place (ClassifyError), so no system code is compared above this layer.
#include <exception>
#include <string>

namespace tessik {

// What a failure means to the engine.
enum class FailureKind {
    None,            // no failure (code 0)
    NotFound,        // nothing is there
    NotFolder,       // a folder was wanted and something else is there, or a
                     // component on the way is no folder
    FoundLink,       // a link stands where a folder or file was to be opened without following links
    IsFolder,        // a folder stands where a file was wanted
    NoPermission,    // not allowed: access denied, an immutable or append-only entry
    NoSpace,         // the volume is full, or the user's quota is used up
    Exists,          // the name is taken
    NotEmpty,        // a folder to remove still holds entries
    ReadOnlyVolume,  // the volume cannot be written at all
    NameTooLong,     // a name or path the system cannot take
    Unsupported,     // the file system cannot do this (no rename, no links, ...)
    Unreachable,     // the volume may be gone: an I/O error, a stale handle, a
                     // FUSE daemon or network share no longer answering
    Other,           // any other code (I/O error, a code the system has no name for)
};

// The kind of a system error code of this platform (errno on POSIX,
// GetLastError() on Windows); the code -1 (the system has no code) is Other.
FailureKind ClassifyError(int code) noexcept;

// True for the kinds that mean "nothing stands at that path": NotFound, and
// NotFolder when a component on the way is no folder.
inline bool IsAbsence(FailureKind kind) noexcept {
    return kind == FailureKind::NotFound || kind == FailureKind::NotFolder;
}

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

// A system code of the given kind, for code that must fail as the system
// would (a short write means a full disk; a name that is not one component).
int SystemCodeFor(FailureKind kind) noexcept;

// Throws CFileException carrying `code`, whatever its value (0 included).
[[noreturn]] void ThrowOsError(int code);
// Throws CFileException carrying LastSystemError(), read first thing.
[[noreturn]] void ThrowLastError();

// The system's text for an error code ("No space left on device"); empty when
// the system has none (the code -1 among them).
std::string SystemErrorText(int code);

}  // namespace tessik
