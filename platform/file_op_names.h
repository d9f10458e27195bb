#pragma once
// The names the file operations give themselves in their failures, the same
// on every system, so a message reads alike wherever it was made.
namespace tessik::file_op {

inline constexpr const char* kGetAttributes = "read the attributes of";
inline constexpr const char* kSetAttributes = "set the attributes of";
inline constexpr const char* kReadLink = "read the link";
inline constexpr const char* kMakeFolder = "make folder";
inline constexpr const char* kRemoveFolder = "remove folder";
inline constexpr const char* kDelete = "delete";
inline constexpr const char* kMakeLink = "make link";
inline constexpr const char* kRename = "rename";

}  // namespace tessik::file_op
