#pragma once
// What the status query, the attribute calls, the listing and the file
// object share on Windows: how an entry's attribute word and reparse tag make
// its kind and the attribute word the engine sees, and how an entry is opened
// as itself.
//
// A symbolic link or a junction (a name-surrogate reparse point) is never
// followed: it is Special, like a FIFO on Linux, so the scanner passes it
// over and names it, and its attribute word has no directory bit, so a tree
// deletion removes the link itself and never lists into its target.
#include <cstdint>
#include <string>

#include "platform/file_status.h"
#include "platform/win32/windows_api.h"

namespace tessik::win32 {

// The attribute word and reparse tag of an entry (the tag is 0 unless the
// word has FILE_ATTRIBUTE_REPARSE_POINT).
struct EntryFacts {
    DWORD attributes = 0;
    DWORD reparseTag = 0;
};

bool IsNameSurrogate(const EntryFacts& facts);
EntryKind KindOf(const EntryFacts& facts);
std::uint32_t AttributeWord(const EntryFacts& facts);

// The bits that SetFileAttributesW and FILE_BASIC_INFO take.
inline constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                             FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Opens the entry at the wide system path itself, a reparse point as the
// reparse point, a folder as well as a file. INVALID_HANDLE_VALUE on failure,
// the reason in GetLastError().
HANDLE OpenEntry(const std::wstring& path, DWORD access, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE |
                                                                       FILE_SHARE_DELETE,
                 DWORD disposition = OPEN_EXISTING, DWORD flags = 0);

// Closes a handle on a path that succeeded or failed already, keeping the
// thread's last error as it was.
void CloseKeepingError(HANDLE handle);

// The facts of the entry behind an open handle.
bool FactsOfHandle(HANDLE handle, EntryFacts& facts);

// The facts and the standard data of the entry at the wide system path.
bool QueryEntry(const std::wstring& path, EntryFacts& facts, WIN32_FILE_ATTRIBUTE_DATA& data);

// The 64-bit tick count of a FILETIME.
inline std::uint64_t Ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace tessik::win32
