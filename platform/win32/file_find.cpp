// Directory listing on Windows: FindFirstFileExW/FindNextFileW with one
// entry read ahead. Everything the engine asks about an entry comes with the
// listing; nothing needs a status read of its own.
#include "platform/file_find.h"

#include "platform/file_ops.h"
#include "platform/win32/file_time.h"
#include "platform/win32/long_path.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

struct CFileFind::Impl {
    HANDLE find = INVALID_HANDLE_VALUE;
    std::string path;
    int error = 0;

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

    bool ReadAhead() {
        if (::FindNextFileW(find, &ahead)) return hasAhead = true;
        const DWORD code = ::GetLastError();
        error = code == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(code);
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
    d.error = 0;
    std::wstring pattern = SystemPath(dir);
    if (pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    d.find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &d.ahead, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (d.find == INVALID_HANDLE_VALUE) {
        d.error = static_cast<int>(::GetLastError());
        return false;
    }
    d.hasAhead = true;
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
    d.hasAhead = false;
    d.hasCurrent = false;
}

int CFileFind::Error() const { return m_impl->error; }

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

}  // namespace tessik
