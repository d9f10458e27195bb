#include "platform/win32/win32_entry.h"

namespace tessik::win32 {

bool IsNameSurrogate(const EntryFacts& facts) {
    return (facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(facts.reparseTag);
}

EntryKind KindOf(const EntryFacts& facts) {
    if (IsNameSurrogate(facts) || (facts.attributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::Special;
    if ((facts.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::Directory;
    return EntryKind::File;
}

std::uint32_t AttributeWord(const EntryFacts& facts) {
    std::uint32_t word = facts.attributes;
    if (IsNameSurrogate(facts)) word &= ~static_cast<std::uint32_t>(FILE_ATTRIBUTE_DIRECTORY);
    return word;
}

HANDLE OpenEntry(const std::wstring& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    // Backup semantics: a folder opens too (and the backup and restore
    // privileges count where they are enabled).
    return ::CreateFileW(path.c_str(), access, share, nullptr, disposition,
                         flags | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

void CloseKeepingError(HANDLE handle) {
    const DWORD saved = ::GetLastError();
    ::CloseHandle(handle);
    ::SetLastError(saved);
}

bool FactsOfHandle(HANDLE handle, EntryFacts& facts) {
    FILE_ATTRIBUTE_TAG_INFO info{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) return false;
    facts.attributes = info.FileAttributes;
    facts.reparseTag = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? info.ReparseTag : 0;
    return true;
}

bool QueryEntry(const std::wstring& path, EntryFacts& facts, WIN32_FILE_ATTRIBUTE_DATA& data) {
    // The attribute query reads the entry itself, a reparse point included;
    // only a reparse point needs the open that gives its tag.
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return false;
    facts.attributes = data.dwFileAttributes;
    facts.reparseTag = 0;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
    const HANDLE handle = OpenEntry(path, FILE_READ_ATTRIBUTES);
    EntryFacts tagged;
    if (handle != INVALID_HANDLE_VALUE && FactsOfHandle(handle, tagged)) {
        facts.reparseTag = tagged.reparseTag;
    } else {
        // A reparse point whose kind cannot be read is taken for a link:
        // passed over rather than followed.
        facts.reparseTag = IO_REPARSE_TAG_SYMLINK;
    }
    if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    ::SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace tessik::win32
