#pragma once
// Where a failure is caught, its prompt is worded here: the message names the
// path, and the system's reason (its own text for the code the failure
// carries) follows on the next line where the message has no reason of its
// own ("Can't Copy Directory /dst/a" then "No such file or directory").
#include <cstdint>
#include <optional>
#include <string>

#include "platform/sys_status.h"
#include "platform/folder.h"

namespace tessik {

// `message` alone when the system has no text for `code`, otherwise
// `message`, a line break and that text.
std::string WithReason(const std::string& message, int code);

// The file copy's own form: the path, a blank and the system's text ("%s %s").
std::string PathAndReason(const std::string& path, int code);

// Free space below this, once the failed copy's temporary is gone, leaves
// no room for any file worth copying.
inline constexpr std::uint64_t kFullBelowBytes = 64u << 10;

// Why no later entry can be written at the destination either, after a
// write into `destFolder` failed with `kind`: a read-only file system, one
// full to the last megabyte, or one with no free inodes left (which the
// system calls "No space left on device" too); to be asked once the failed
// copy's own temporary is gone. Nullopt when later entries may still fit
// (a file larger than the room left).
std::optional<std::string> DestinationExhausted(FailureKind kind, const CFolder& destFolder);

}  // namespace tessik
