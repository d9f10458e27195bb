#pragma once
// A short value that a folder keeps for Tessik beside its entries, never as
// one of them, so that no listing, scan or purge ever meets it and it
// travels with the folder when the folder itself is copied with its
// attributes. POSIX: the extended attribute "user.tessik.<name>" of the
// folder. Windows: none is kept (every call fails as Unsupported).
#include <string>

#include "folder.h"
#include "sys_status.h"

namespace tessik {

// The value `name` of the open `folder`; a failure when it has none or cannot
// keep one (Unsupported, or the system's reason). Never raises.
SysResult<std::string> ReadFolderNote(const CFolder& folder, const std::string& name);

// Gives `folder` the value `name` unless it has one already. Fails with
// Exists when it has, with Unsupported (or the system's reason) when it
// cannot keep it. Never raises.
SysStatus AddFolderNote(const CFolder& folder, const std::string& name, const std::string& value);

}  // namespace tessik
