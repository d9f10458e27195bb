#pragma once
// Failures of the file-system layer as values. A call that can fail returns
// a SysStatus, or a SysResult<T> that holds either the T it made or the
// failure. A failure carries what the engine decides on (its FailureKind),
// the operating system's own code (for the system's text in a message), the
// name of the operation that failed and the path it failed on. Both are
// [[nodiscard]]: a failure is never dropped without the compiler saying so.
//
// Each platform maps its codes to kinds in one place (ClassifyError), so no
// system code is compared above this layer.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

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

// A system code of the given kind, for code that must fail as the system
// would (a short write means a full disk; a name that is not one component).
int SystemCodeFor(FailureKind kind) noexcept;

// The system's text for an error code ("No space left on device"); empty when
// the system has none (the code -1 among them).
std::string SystemErrorText(int code);

class [[nodiscard]] SysStatus {
public:
    // Success.
    SysStatus() noexcept = default;

    // The failure of `operation` (a fixed name such as "open") on `path`
    // with the system's `code`. A code of 0 still makes a failure (of kind
    // Other): a call that says it failed has failed, whatever the code.
    static SysStatus Failure(int code, const char* operation, std::string path);
    // A failure of the given kind with the system's code for that kind, for
    // a failure the layer finds itself (a name that is not one component, a
    // short write on a full disk).
    static SysStatus OfKind(FailureKind kind, const char* operation, std::string path);

    bool ok() const noexcept { return m_kind == FailureKind::None; }
    FailureKind kind() const noexcept { return m_kind; }
    // errno on POSIX, GetLastError() on Windows; 0 on success, -1 when the
    // system gave no code.
    int code() const noexcept { return m_nCode; }
    // The operation's name; empty on success.
    std::string_view operation() const noexcept { return m_pOperation; }
    // The path (or name) the operation failed on; empty on success.
    const std::string& path() const noexcept { return m_strPath; }
    // The system's text for the code; empty on success.
    std::string text() const;
    // "operation path: text", for logs and test output; "OK" on success.
    std::string ToString() const;

private:
    FailureKind m_kind = FailureKind::None;
    int m_nCode = 0;
    const char* m_pOperation = "";
    std::string m_strPath;
};

std::ostream& operator<<(std::ostream& out, const SysStatus& status);

// The failure of `operation` on `path` with the thread's last system error
// (errno, GetLastError()), read before anything else can change it. For
// platform/ alone, right after the system call that failed.
SysStatus LastErrorStatus(const char* operation, std::string path);

namespace detail {
// Ends the program: a SysResult's value was asked for where it holds a
// failure, or a result was made from a success without a value. Both are
// faults of the calling code, never of the file system.
[[noreturn]] void BadResultAccess(const SysStatus& status) noexcept;
}  // namespace detail

// Either a T or the failure that kept the call from making one.
template <class T>
class [[nodiscard]] SysResult {
public:
    SysResult(T value) : m_value(std::move(value)) {}  // NOLINT: implicit, as a return value
    SysResult(SysStatus failure) : m_status(std::move(failure)) {  // NOLINT
        if (m_status.ok()) detail::BadResultAccess(m_status);
    }

    bool ok() const noexcept { return m_value.has_value(); }
    // Success when a value is held.
    const SysStatus& status() const noexcept { return m_status; }
    FailureKind kind() const noexcept { return m_status.kind(); }
    int code() const noexcept { return m_status.code(); }

    T& value() & {
        if (!ok()) detail::BadResultAccess(m_status);
        return *m_value;
    }
    const T& value() const& {
        if (!ok()) detail::BadResultAccess(m_status);
        return *m_value;
    }
    T&& value() && {
        if (!ok()) detail::BadResultAccess(m_status);
        return std::move(*m_value);
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or `fallback` where the call failed.
    template <class U>
    T value_or(U&& fallback) const& {
        return ok() ? *m_value : static_cast<T>(std::forward<U>(fallback));
    }

    // True when the result holds a value equal to `value`; a failure equals
    // no value.
    friend bool operator==(const SysResult& result, const T& value) { return result.ok() && *result == value; }

private:
    std::optional<T> m_value;
    SysStatus m_status;
};

}  // namespace tessik
