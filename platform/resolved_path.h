#pragma once
// One spelling for each folder, to key what the program keeps about it
// between runs: POSIX: the path with every link and "." or ".." resolved;
// Windows: the absolute path, its ASCII letters folded to lower case.
#include <string>

#include "sys_status.h"

namespace tessik {

// The folder's one spelling. POSIX: fails where the path cannot be
// resolved (nothing there is NotFound), the operation "resolve" on `path`;
// Windows spells any path and never fails.
SysResult<std::string> ResolvedFolderPath(const std::string& path);

}  // namespace tessik
