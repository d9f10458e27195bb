// Moving an entry for the backup folder on Windows: MoveFileExW without
// MOVEFILE_REPLACE_EXISTING, so a taken name is never replaced, and without
// MOVEFILE_COPY_ALLOWED, so the engine itself copies across volumes and
// deletes only once the copy is complete.
#include "platform/file_move.h"

#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"

namespace tessik {

MoveResult MovePath(const std::string& from, const std::string& to) {
    if (::MoveFileExW(win32::SystemPath(from).c_str(), win32::SystemPath(to).c_str(), 0) != 0)
        return MoveResult::Moved;
    return ::GetLastError() == ERROR_NOT_SAME_DEVICE ? MoveResult::OtherVolume : MoveResult::Failed;
}

}  // namespace tessik
