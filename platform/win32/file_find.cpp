// Directory listing on Windows with one entry read ahead: FindFirstFileExW/
// FindNextFileW for a path, the folder handle's own directory information
// for an open folder. Everything the engine asks about an entry comes with
// the listing; nothing needs a status read of its own.
#include "platform/file_find.h"

#include <algorithm>
#include <vector>

#include "platform/file_ops.h"
#include "platform/win32/file_time.h"
#include "platform/win32/long_path.h"
#include "platform/win32/nt_api.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

namespace {

constexpr std::size_t kBatchBytes = 64 * 1024;

}  // namespace

struct CFileFind::Impl {
    HANDLE find = INVALID_HANDLE_VALUE;  // a FindFirstFileExW search
    HANDLE folder = INVALID_HANDLE_VALUE;  // or the listing's own handle on an open folder
    std::vector<unsigned char> batch;      // the folder's entries as the last read gave them
    std::size_t next = 0;                  // offset of the next entry in `batch`, npos when none
    bool restart = true;
    std::string path;
    SysStatus failure;

    bool hasAhead = false;
    WIN32_FIND_DATAW ahead{};
    bool hasCurrent = false;
    WIN32_FIND_DATAW current{};

    EntryFacts Facts() const {
        EntryFacts facts;
        facts.attributes = current.dwFileAttributes;
        facts.reparseTag = (current.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? current.dwReserved0 : 0;
        return facts;
    }

    // The next entry of the folder listing into `ahead`, reading a new batch
    // when the last one is used up.
    bool NextOfFolder() {
        if (next == std::string::npos || batch.empty()) {
            batch.resize(kBatchBytes);
            const auto kind = restart ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
            restart = false;
            if (!::GetFileInformationByHandleEx(folder, kind, batch.data(), static_cast<DWORD>(batch.size()))) {
                batch.clear();
                return false;
            }
            next = 0;
        }
        const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(batch.data() + next);
        ahead = WIN32_FIND_DATAW{};
        ahead.dwFileAttributes = entry->FileAttributes;
        // The directory information keeps a reparse point's tag where the
        // extended attributes' size would be.
        ahead.dwReserved0 = (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? entry->EaSize : 0;
        ahead.ftCreationTime = FILETIME{entry->CreationTime.LowPart, static_cast<DWORD>(entry->CreationTime.HighPart)};
        ahead.ftLastAccessTime =
            FILETIME{entry->LastAccessTime.LowPart, static_cast<DWORD>(entry->LastAccessTime.HighPart)};
        ahead.ftLastWriteTime = FILETIME{entry->LastWriteTime.LowPart, static_cast<DWORD>(entry->LastWriteTime.HighPart)};
        const auto size = static_cast<std::uint64_t>(entry->EndOfFile.QuadPart);
        ahead.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        ahead.nFileSizeLow = static_cast<DWORD>(size);
        const std::size_t chars = std::min<std::size_t>(entry->FileNameLength / sizeof(wchar_t), MAX_PATH - 1);
        std::copy_n(entry->FileName, chars, ahead.cFileName);
        ahead.cFileName[chars] = L'\0';
        next = entry->NextEntryOffset != 0 ? next + entry->NextEntryOffset : std::string::npos;
        return true;
    }

    bool ReadAhead() {
        if (folder != INVALID_HANDLE_VALUE ? NextOfFolder() : ::FindNextFileW(find, &ahead) != 0)
            return hasAhead = true;
        if (::GetLastError() != ERROR_NO_MORE_FILES) failure = LastErrorStatus("list", path);
        hasAhead = false;
        return false;
    }
};

CFileFind::CFileFind() : m_impl(std::make_unique<Impl>()) {}

CFileFind::~CFileFind() { Close(); }

bool CFileFind::FindFile(const std::string& dir) {
    Close();
    Impl& d = *m_impl;
    d.path = dir;
    d.failure = {};
    std::wstring pattern = SystemPath(dir);
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    d.find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &d.ahead, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (d.find == INVALID_HANDLE_VALUE) {
        d.failure = LastErrorStatus("list", dir);
        return false;
    }
    d.hasAhead = true;
    return true;
}

bool CFileFind::FindFile(const CFolder& folder) {
    Close();
    Impl& d = *m_impl;
    d.path = folder.Path();
    d.failure = {};
    d.folder = OpenRelative(folder, "", FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE);
    if (d.folder == INVALID_HANDLE_VALUE) {
        d.failure = LastErrorStatus("list", d.path);
        return false;
    }
    d.restart = true;
    d.batch.clear();
    d.next = std::string::npos;
    if (!d.ReadAhead()) {
        if (d.failure.ok()) d.failure = SysStatus::Failure(ERROR_FILE_NOT_FOUND, "list", d.path);  // not even "." and ".."
        return false;
    }
    return true;
}

bool CFileFind::FindNextFile() {
    Impl& d = *m_impl;
    if (!d.hasAhead) return false;
    d.current = d.ahead;
    d.hasCurrent = true;
    return d.ReadAhead();
}

void CFileFind::Close() {
    Impl& d = *m_impl;
    if (d.find != INVALID_HANDLE_VALUE) {
        ::FindClose(d.find);
        d.find = INVALID_HANDLE_VALUE;
    }
    if (d.folder != INVALID_HANDLE_VALUE) {
        ::CloseHandle(d.folder);
        d.folder = INVALID_HANDLE_VALUE;
    }
    d.batch.clear();
    d.hasAhead = false;
    d.hasCurrent = false;
}

const SysStatus& CFileFind::Status() const { return m_impl->failure; }

bool CFileFind::IsDots() const {
    const std::wstring_view name = m_impl->current.cFileName;
    return m_impl->hasCurrent && (name == L"." || name == L"..");
}

bool CFileFind::IsDirectory() const { return Kind() == EntryKind::Directory; }

EntryKind CFileFind::Kind() const { return KindOf(m_impl->Facts()); }

bool CFileFind::MatchesMask(std::uint32_t mask) const { return (AttributeWord(m_impl->Facts()) & mask) != 0; }

std::string CFileFind::GetFileName() const { return Utf8FromWide(m_impl->current.cFileName); }

std::string CFileFind::GetFilePath() const { return JoinPath(m_impl->path, GetFileName()); }

std::uint64_t CFileFind::GetLength() const {
    return (static_cast<std::uint64_t>(m_impl->current.nFileSizeHigh) << 32) | m_impl->current.nFileSizeLow;
}

TimeValue CFileFind::GetLastWriteTime() const { return TimeFromTicks(Ticks(m_impl->current.ftLastWriteTime)); }

// Windows keeps no permission bits: the word alone, as the status query gives it.
bool CFileFind::GetHardLinkIdentity(EntryIdentity& /*identity*/) const { return false; }

FileAttributes CFileFind::GetAttributes() const { return {AttributeWord(m_impl->Facts()) & kAttrStatusMask, 0}; }

}  // namespace tessik
