#pragma once
// Moving an entry to another path, for the backup folder: one step on the
// same volume, and a plain answer when the two paths lie on different
// volumes, where the caller copies and then deletes.
#include <string>

#include "folder.h"

namespace tessik {

enum class MoveResult {
    Moved,        // `to` now names the entry, `from` nothing
    OtherVolume,  // the paths lie on different volumes; nothing changed
    Failed,       // nothing changed; the reason in LastSystemError()
};

// Renames the entry at `from` (a link as the link itself, a folder with its
// tree) to `to`, which must not exist: a taken `to` fails with Exists and is
// never replaced.
MoveResult MovePath(const std::string& from, const std::string& to);

// The same move between two folder handles (folder.h): the entry `fromName`
// of `fromFolder` becomes the entry `toName` of `toFolder`, neither name
// looked up by a path, a link at `fromName` moved as the link itself. A
// taken `toName` fails with Exists and is never replaced.
MoveResult MoveEntry(const CFolder& fromFolder, const std::string& fromName, const CFolder& toFolder,
                     const std::string& toName);

}  // namespace tessik
