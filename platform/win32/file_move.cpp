// Moving an entry for the backup folder on Windows: MoveFileExW without
// MOVEFILE_REPLACE_EXISTING, so a taken name is never replaced, and without
// MOVEFILE_COPY_ALLOWED, so the engine itself copies across volumes and
// deletes only once the copy is complete. The two-folder form renames the
// entry, opened relative to its folder, into the other folder's handle.
#include "platform/file_move.h"

#include "platform/win32/long_path.h"
#include "platform/win32/nt_api.h"
#include "platform/win32/windows_api.h"

namespace tessik {

MoveResult MovePath(const std::string& from, const std::string& to) {
    if (::MoveFileExW(win32::SystemPath(from).c_str(), win32::SystemPath(to).c_str(), 0) != 0)
        return MoveResult::Moved;
    return ::GetLastError() == ERROR_NOT_SAME_DEVICE ? MoveResult::OtherVolume : MoveResult::Failed;
}

MoveResult MoveEntry(const CFolder& fromFolder, const std::string& fromName, const CFolder& toFolder,
                     const std::string& toName) {
    if (!IsSingleComponent(fromName) || !IsSingleComponent(toName)) {
        ::SetLastError(ERROR_INVALID_NAME);
        return MoveResult::Failed;
    }
    const HANDLE handle = win32::OpenRelative(fromFolder, fromName, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) return MoveResult::Failed;
    const bool moved = win32::RenameRelative(handle, toFolder, toName, false);
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (moved) return MoveResult::Moved;
    ::SetLastError(error);
    return error == ERROR_NOT_SAME_DEVICE ? MoveResult::OtherVolume : MoveResult::Failed;
}

}  // namespace tessik
