#pragma once
// Attribute and directory calls, and the path helpers the engine needs.
// The bool calls report failure by their result and leave the reason in
// LastSystemError(); the caller raises where it must. None of them follows a
// symbolic link.
#include <cstdint>
#include <optional>
#include <string>

#include "file_status.h"

namespace tessik {

// The attributes of the entry at `path`; nullopt when the query fails.
std::optional<FileAttributes> GetFileAttributes(const std::string& path);
// Sets the attributes. A word with the read-only bit takes every write
// permission away; a word without it on a mode with no write bit gives the
// owner write permission back; a directory always keeps its owner's write
// bit. Bits beyond the permission bits (setuid, setgid, sticky) of the target
// are kept. A link has no attributes of its own: nothing is written.
bool SetFileAttributes(const std::string& path, const FileAttributes& attributes);
// The same attributes with the read-only state taken off.
FileAttributes ClearReadOnly(FileAttributes attributes);

// Creates a directory that only its owner can enter; its real attributes
// follow with SetFileAttributes.
bool CreateDirectory(const std::string& path);
bool RemoveDirectory(const std::string& path);
// Deletes a file, or a link as the link itself.
bool DeleteFile(const std::string& path);

// The target text of the link at `path`; nullopt when it cannot be read.
std::optional<std::string> ReadLink(const std::string& path);
// Makes `path` a link with the target text `target`.
bool CreateLink(const std::string& target, const std::string& path);

// "dir" + separator + "name"; no separator is doubled.
std::string JoinPath(const std::string& dir, const std::string& name);

// Whether the platform reserves device names (CON, AUX, ...) in every folder.
bool PlatformReservesDeviceNames();

// Lowers the calling thread's scheduling priority by one step.
void LowerCurrentThreadPriority();

// How two folders lie to each other, compared after resolving links and by
// device and inode; a folder that does not exist yet is placed by its nearest
// existing ancestor.
enum class FolderRelation { Distinct, Same, FirstInsideSecond, SecondInsideFirst };
FolderRelation RelateFolders(const std::string& first, const std::string& second);

}  // namespace tessik
