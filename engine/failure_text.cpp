#include "failure_text.h"

#include "platform/file_exception.h"

namespace tessik {

std::string WithReason(const std::string& message, int code) {
    const std::string reason = code != 0 ? SystemErrorText(code) : std::string();
    return reason.empty() ? message : message + "\n" + reason;
}

std::string PathAndReason(const std::string& path, int code) { return path + " " + SystemErrorText(code); }

}  // namespace tessik
