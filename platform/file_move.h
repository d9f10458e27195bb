#pragma once
// Moving an entry to another folder, for the backup folder: one step on the
// same volume, and a plain answer when the two folders lie on different
// volumes, where the caller copies and then deletes.
#include <string>

#include "folder.h"
#include "sys_status.h"

namespace tessik {

// Moves the entry `fromName` of `fromFolder` (folder.h) to become the entry
// `toName` of `toFolder`, neither name looked up by a path, a link at
// `fromName` moved as the link itself, a folder with its tree. A taken
// `toName` fails with Exists and is never replaced; two folders on different
// volumes fail as IsOtherVolume tells. On any failure nothing changed. Never
// raises.
SysStatus MoveEntry(const CFolder& fromFolder, const std::string& fromName, const CFolder& toFolder,
                    const std::string& toName);

// Whether a failed move failed only because the two folders lie on different
// volumes, where the caller copies and then deletes.
bool IsOtherVolume(const SysStatus& status) noexcept;

}  // namespace tessik
