#pragma once
// The one judgement of a pair of folders before a run, for every front end.
// Nothing is written before it has passed: a source that is no folder, a
// destination that cannot be made where it is named, a name the system
// cannot take, and folders that overlap (mirroring a folder into itself
// grows without end, and a purge of a destination that holds the source
// deletes the source) are all refused here.
#include <memory>
#include <string>

#include "platform/sys_status.h"
#include "platform/folder.h"

namespace tessik {

// What stands at a path, a link at the path itself followed.
enum class FolderState {
    Folder,        // a folder, or a link to one
    Missing,       // nothing is there
    DanglingLink,  // a link that points nowhere
    NotFolder,     // something else: a file, a link to one, a path through a file
    TooLong,       // a name or path the system cannot take
    Unknown,       // the system would not say (no permission, an I/O error): the run reports it
};

// What a failed look at a path tells of its state.
FolderState FolderStateOf(FailureKind kind) noexcept;

FolderState LookAtFolder(const std::string& path);

// Empty when the pair may be mirrored, otherwise the message for the user.
// Refuses a source that is missing or no folder; a destination that is no
// folder, a link that points nowhere, or a missing folder whose parent is
// missing too (the run makes a missing destination, but never its parents);
// a source or destination whose name or path is too long; and overlapping
// folders. A folder that exists but cannot be looked at is let through: the
// run then reports what it could not read. Writes nothing.
std::string CheckFolderPair(const std::string& source, const std::string& dest);

// A folder of a pair that passed CheckFolderPair, opened once, for the plan
// and the run that follow (RunOptions::m_pSourceRoot, m_pDestRoot): every
// later open of that root starts from this handle, never from its path
// again. The failure when it cannot be opened: the run then reports why.
SysResult<std::shared_ptr<const CFolder>> OpenRootOnce(const std::string& path);

}  // namespace tessik
