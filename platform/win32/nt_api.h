#pragma once
// Opens relative to a folder handle, which Win32 lacks: the native
// NtCreateFile with the folder as its root directory, so an entry is reached
// through the handle of the folder that holds it and never by a full path
// that a junction swapped in on the way could redirect. Every open here takes
// a reparse point as itself (FILE_OPEN_REPARSE_POINT).
#include <string>

#include "platform/folder.h"
#include "platform/win32/windows_api.h"

namespace tessik::win32 {

inline HANDLE FolderHandle(const CFolder& folder) { return reinterpret_cast<HANDLE>(folder.Handle()); }

// Opens the entry `name` of `folder` (the folder itself for an empty name).
// `options` are NtCreateFile's create options (FILE_DIRECTORY_FILE ...),
// `disposition` its FILE_OPEN, FILE_CREATE .... INVALID_HANDLE_VALUE on
// failure, the reason as a Win32 code in GetLastError(); a name that is no
// single component fails with ERROR_INVALID_NAME.
HANDLE OpenRelative(const CFolder& folder, const std::string& name, DWORD access, DWORD disposition,
                    DWORD options, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);

// Renames the entry behind `handle` to `name` in `folder`, which may be
// another folder of the same volume, replacing what stands there when
// `replace` is set; otherwise a taken name fails with ERROR_ALREADY_EXISTS.
// False on failure, the reason in GetLastError().
bool RenameRelative(HANDLE handle, const CFolder& folder, const std::string& name, bool replace = true);

// Marks the entry behind `handle` (opened with DELETE) for deletion at its
// close. False on failure, the reason in GetLastError().
bool MarkForDeletion(HANDLE handle);

}  // namespace tessik::win32
