#pragma once
// Attribute and directory calls, and the path helpers the engine needs.
// The calls return a SysStatus, or a SysResult of what they read: on failure
// the system's code, the operation and the path it failed on (the entry's
// own; for a rename the entry renamed). They never raise; the caller raises
// where it must. None of them follows a symbolic link.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "file_status.h"
#include "folder.h"
#include "sys_status.h"

namespace tessik {

// The attributes of the entry at `path`, or the query's failure.
SysResult<FileAttributes> GetFileAttributes(const std::string& path);
// Sets the attributes. A word with the read-only bit takes every write
// permission away; a word without it on a mode with no write bit gives the
// owner write permission back; a directory always keeps its owner's write
// bit. Bits beyond the permission bits (setuid, setgid, sticky) of the target
// are kept. A link has no attributes of its own: nothing is written.
SysStatus SetFileAttributes(const std::string& path, const FileAttributes& attributes);
// The same attributes with the read-only state taken off.
FileAttributes ClearReadOnly(FileAttributes attributes);

// Creates a directory that only its owner can enter; its real attributes
// follow with SetFileAttributes.
SysStatus CreateDirectory(const std::string& path);
SysStatus RemoveDirectory(const std::string& path);
// Deletes a file, or a link as the link itself.
SysStatus DeleteFile(const std::string& path);

// The target text of the link at `path`, or the failure to read it
// (Unsupported on Windows).
SysResult<std::string> ReadLink(const std::string& path);
// Makes `path` a link with the target text `target`; Unsupported on Windows.
SysStatus CreateLink(const std::string& target, const std::string& path);

// --- The same calls relative to a folder (folder.h) ---------------------
// Each works on the entry `name` of `folder` (the folder itself where a call
// says that an empty name may be given) and never follows a link at `name`.
// A failure's path is folder.PathOf(name), the folder's own for an empty
// name.

// The attributes of the entry, or of the folder itself for an empty name;
// or the query's failure.
SysResult<FileAttributes> GetFileAttributes(const CFolder& folder, const std::string& name);
// As the path form; an empty name sets the folder's own. A link at `name`
// has no attributes: nothing is written, success.
SysStatus SetFileAttributes(const CFolder& folder, const std::string& name, const FileAttributes& attributes);
// Creates the folder `name` that only its owner can enter. Exists when the
// name is taken (by anything, a link included).
SysStatus CreateDirectory(const CFolder& folder, const std::string& name);
// Removes the empty folder `name`: NotEmpty when it holds entries, NotFolder
// when it is no folder (a link to a folder is no folder).
SysStatus RemoveDirectory(const CFolder& folder, const std::string& name);
// Deletes the file or link `name` (a link as the link itself); IsFolder or
// NoPermission when a folder stands there.
SysStatus DeleteFile(const CFolder& folder, const std::string& name);
// The target text of the link `name`, or the failure to read it (Other
// when `name` is no link).
SysResult<std::string> ReadLink(const CFolder& folder, const std::string& name);
// Makes `name` a link with the target text `target`; Exists when the name
// is taken. The target is only text: it is never looked at.
SysStatus CreateLink(const std::string& target, const CFolder& folder, const std::string& name);
// Renames the entry `from` of `folder` to `to` in the same folder in one
// step: a file or link standing at `to` is replaced (on Windows a read-only
// one too), and until the call returns `to` names the old entry or the new
// one, never neither. A file is never renamed over a folder (IsFolder); the
// caller renames a folder only to a name that nothing holds. A file system
// that cannot rename or replace fails with the system's reason (Unsupported,
// NoPermission, ...) and leaves both names as they were. A failure names
// the path of `from`.
SysStatus RenameEntry(const CFolder& folder, const std::string& from, const std::string& to);
// Renames the entry `from` of `folder` to `to` in the same folder only while
// nothing stands at `to`, the test and the rename one step: Exists when the
// name is taken (what holds it stays as it was), Unsupported where the file
// system cannot promise that in one step (a network share, some FUSE file
// systems): the caller then looks at `to` itself. A failure names the path
// of `to`.
SysStatus RenameEntryIfFree(const CFolder& folder, const std::string& from, const std::string& to);
// Makes `toName` of `toFolder` one more name of the file `fromName` of
// `fromFolder` (a hard link; a link at `fromName` is linked as itself);
// Exists when the name is taken, Unsupported where the file system has no
// hard links (Windows: always, here).
SysStatus CreateHardLink(const CFolder& fromFolder, const std::string& fromName, const CFolder& toFolder,
                         const std::string& toName);

// "dir" + separator + "name"; no separator is doubled.
std::string JoinPath(const std::string& dir, const std::string& name);
// Whether `c` separates the components of a path: '/' on POSIX, '\' and '/'
// on Windows. Code that walks a path's components asks this, never '/'.
bool IsPathSeparator(char c);
// The last component of `path`, trailing separators left out; a root stays
// as it is.
std::string_view BaseName(std::string_view path);
// The folder that holds `path`, trailing separators left out: "." for a bare
// name, the root for an entry of the root, a root for itself.
std::string_view ParentFolder(std::string_view path);

// Whether the platform reserves device names (CON, AUX, ...) in every folder.
bool PlatformReservesDeviceNames();
// Whether the platform's file systems take names that differ in letter case
// only for one name (Windows), so that a rule about names should too.
bool PlatformFoldsNameCase();

// Lowers the calling thread's scheduling priority by one step.
void LowerCurrentThreadPriority();

// How two folders lie to each other, compared after resolving links and by
// device and inode; a folder that does not exist yet is placed by its nearest
// existing ancestor.
enum class FolderRelation { Distinct, Same, FirstInsideSecond, SecondInsideFirst };
FolderRelation RelateFolders(const std::string& first, const std::string& second);

}  // namespace tessik
