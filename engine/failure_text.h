#pragma once
// Where a failure is caught, its prompt is worded here: the message names the
// path, and the system's reason (its own text for the code the failure
// carries) follows on the next line where the message has no reason of its
// own ("Can't Copy Directory /dst/a" then "No such file or directory").
#include <string>

namespace tessik {

// `message` alone when the system has no text for `code`, otherwise
// `message`, a line break and that text.
std::string WithReason(const std::string& message, int code);

// The file copy's own form: the path, a blank and the system's text ("%s %s").
std::string PathAndReason(const std::string& path, int code);

}  // namespace tessik
