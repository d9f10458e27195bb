#pragma once
// Refuses a source and destination that overlap, before anything is written:
// mirroring a folder into itself grows without end, and a purge of a
// destination that holds the source deletes the source.
#include <string>

namespace tessik {

// Empty when the pair may be mirrored, otherwise the message for the user.
std::string CheckFolderPair(const std::string& source, const std::string& dest);

}  // namespace tessik
