#pragma once
// The one way platform/win32/ reaches <windows.h>. Several names of the
// platform headers (CreateDirectory, DeleteFile, GetFileAttributes,
// FindNextFile, GetFileSecurity ...) are also macros of <windows.h> that
// rename them to their A or W forms; a file that saw both would define or
// call a function the engine never links to. So the macros go here, and the
// code of this folder always names the W form it means (::CreateDirectoryW).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CreateDirectory
#undef RemoveDirectory
#undef DeleteFile
#undef GetFileAttributes
#undef SetFileAttributes
#undef FindNextFile
#undef GetFileSecurity
#undef SetFileSecurity
#undef MoveFile
#undef CreateHardLink
#undef CopyFile
#undef ReplaceFile
#undef CreateFile
#undef GetFileAttributesEx
#undef MessageBox

// Codes that newer Windows headers name and mingw-w64 10's do not.
#ifndef ERROR_DIRECTORY_NOT_SUPPORTED
#define ERROR_DIRECTORY_NOT_SUPPORTED 336L
#endif
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif
#ifndef ERROR_REPARSE_POINT_ENCOUNTERED
#define ERROR_REPARSE_POINT_ENCOUNTERED 4395L
#endif
