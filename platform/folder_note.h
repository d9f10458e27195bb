#pragma once
// A short value that a folder keeps for Tessik beside its entries, never as
// one of them, so that no listing, scan or purge ever meets it and it
// travels with the folder when the folder itself is copied with its
// attributes. POSIX: the extended attribute "user.tessik.<name>" of the
// folder. Windows: none is kept (every call fails as Unsupported).
#include <optional>
#include <string>

#include "folder.h"

namespace tessik {

// The value `name` of the open `folder`; nullopt when it has none or cannot
// keep one, the reason in LastSystemError(). Never raises.
std::optional<std::string> ReadFolderNote(const CFolder& folder, const std::string& name);

// Gives `folder` the value `name` unless it has one already. False when it
// has (FailureKind::Exists) or cannot keep it (FailureKind::Unsupported, or
// the reason in LastSystemError()). Never raises.
bool AddFolderNote(const CFolder& folder, const std::string& name, const std::string& value);

}  // namespace tessik
