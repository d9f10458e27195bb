// The parts of a failure value that both systems share; the codes, their
// kinds and their texts are each system's own (posix/sys_error.cpp,
// win32/sys_error.cpp).
#include "platform/sys_status.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace tessik {

SysStatus SysStatus::Failure(int code, const char* operation, std::string path) {
    SysStatus status;
    status.m_nCode = code;
    const FailureKind kind = ClassifyError(code);
    status.m_kind = kind == FailureKind::None ? FailureKind::Other : kind;
    status.m_pOperation = operation != nullptr && *operation != '\0' ? operation : "file-system call";
    status.m_strPath = std::move(path);
    return status;
}

SysStatus SysStatus::OfKind(FailureKind kind, const char* operation, std::string path) {
    SysStatus status = Failure(SystemCodeFor(kind), operation, std::move(path));
    // The code stands for the kind; where the system has no code of its own
    // for it, the kind asked for is still what the failure means.
    if (kind != FailureKind::None) status.m_kind = kind;
    return status;
}

std::string SysStatus::text() const { return ok() ? std::string() : SystemErrorText(m_nCode); }

std::string SysStatus::ToString() const {
    if (ok()) return "OK";
    std::string out(m_pOperation);
    if (!m_strPath.empty()) out += " " + m_strPath;
    const std::string why = text();
    out += ": ";
    out += why.empty() ? "error " + std::to_string(m_nCode) : why;
    return out;
}

std::ostream& operator<<(std::ostream& out, const SysStatus& status) { return out << status.ToString(); }

namespace detail {

void BadResultAccess(const SysStatus& status) noexcept {
    if (status.ok()) {
        std::fputs("tessik: a file-system result was made from a success without a value\n", stderr);
    } else {
        std::fprintf(stderr, "tessik: the value of a failed file-system result was used (%s)\n",
                     status.ToString().c_str());
    }
    std::abort();
}

}  // namespace detail

}  // namespace tessik
