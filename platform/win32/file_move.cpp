// Moving an entry for the backup folder on Windows: the entry, opened
// relative to its folder, is renamed into the other folder's handle without
// replacing a taken name, and never copied across volumes: the engine itself
// copies there and deletes only once the copy is complete.
#include "platform/file_move.h"

#include "platform/win32/long_path.h"
#include "platform/win32/nt_api.h"
#include "platform/win32/windows_api.h"

namespace tessik {

SysStatus MoveEntry(const CFolder& fromFolder, const std::string& fromName, const CFolder& toFolder,
                    const std::string& toName) {
    if (!IsSingleComponent(fromName) || !IsSingleComponent(toName))
        return SysStatus::Failure(ERROR_INVALID_NAME, "move", fromFolder.PathOf(fromName));
    const HANDLE handle = win32::OpenRelative(fromFolder, fromName, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus("move", fromFolder.PathOf(fromName));
    const bool moved = win32::RenameRelative(handle, toFolder, toName, false);
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (moved) return {};
    return SysStatus::Failure(static_cast<int>(error), "move", fromFolder.PathOf(fromName));
}

bool IsOtherVolume(const SysStatus& status) noexcept {
    return status.code() == static_cast<int>(ERROR_NOT_SAME_DEVICE);
}

}  // namespace tessik
