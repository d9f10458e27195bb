// Folder handles on Windows: the root opened by its path (links in it
// followed, as the user gave it), each folder below it relative to its
// parent's handle, a reparse point opened as itself and refused.
#include "platform/folder.h"

#include "platform/win32/long_path.h"
#include "platform/win32/nt_api.h"
#include "platform/win32/win32_entry.h"

namespace tessik {

using namespace win32;

namespace {

constexpr DWORD kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

}  // namespace

bool IsSingleComponent(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // A colon would name a stream of the file before it.
    return name.find_first_of(std::string("\\/:\0", 4)) == std::string::npos;
}

void CFolder::Close() {
    if (m_hFolder == kNoHandle) return;
    CloseKeepingError(reinterpret_cast<HANDLE>(m_hFolder));
    m_hFolder = kNoHandle;
}

bool CFolder::IsRemoved() const {
    if (m_hFolder == kNoHandle) return false;
    // A removed folder is one marked for deletion (its last handle keeps it)
    // or one that no name leads to any more.
    FILE_STANDARD_INFO info{};
    const DWORD saved = ::GetLastError();
    const bool known = ::GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(m_hFolder), FileStandardInfo, &info,
                                                      sizeof info) != 0;
    ::SetLastError(saved);
    return known && (info.DeletePending || info.NumberOfLinks == 0);
}

bool CFolder::OpenRoot(const std::string& path) {
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), kFolderAccess,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    EntryFacts facts;
    if (!FactsOfHandle(handle, facts) || (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        if (facts.attributes != 0) ::SetLastError(ERROR_DIRECTORY);
        CloseKeepingError(handle);
        return false;
    }
    Close();
    m_hFolder = reinterpret_cast<std::intptr_t>(handle);
    m_strPath = path;
    return true;
}

CFolder::OneCall CFolder::OpenBeneathInOneCall(const CFolder& /*base*/, const std::vector<std::string>& /*names*/) {
    // Each level is opened relative to its parent (OpenChild).
    return OneCall::Unavailable;
}

bool CFolder::OpenSame(const CFolder& other) {
    // Relative to the folder's own handle, an empty name is the folder itself.
    const HANDLE handle = OpenRelative(other, "", kFolderAccess, FILE_OPEN, FILE_DIRECTORY_FILE);
    if (handle == INVALID_HANDLE_VALUE) return false;
    Close();
    m_hFolder = reinterpret_cast<std::intptr_t>(handle);
    m_strPath = other.m_strPath;
    return true;
}

bool CFolder::OpenChild(const CFolder& parent, const std::string& name) {
    if (name.empty()) {
        ::SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    const HANDLE handle = OpenRelative(parent, name, kFolderAccess, FILE_OPEN, FILE_DIRECTORY_FILE);
    EntryFacts facts;
    if (handle == INVALID_HANDLE_VALUE) {
        // A link to a file is no folder, but the engine must tell a
        // swapped-in link apart from a file.
        if (::GetLastError() == ERROR_DIRECTORY) {
            const HANDLE entry = OpenRelative(parent, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
            if (entry != INVALID_HANDLE_VALUE) {
                const bool link = FactsOfHandle(entry, facts) && IsNameSurrogate(facts);
                ::CloseHandle(entry);
                ::SetLastError(link ? ERROR_REPARSE_POINT_ENCOUNTERED : ERROR_DIRECTORY);
            } else {
                ::SetLastError(ERROR_DIRECTORY);
            }
        }
        return false;
    }
    if (!FactsOfHandle(handle, facts) || IsNameSurrogate(facts)) {
        if (facts.attributes != 0) ::SetLastError(ERROR_REPARSE_POINT_ENCOUNTERED);
        CloseKeepingError(handle);
        return false;
    }
    std::string path = parent.PathOf(name);  // before Close: `parent` may be *this
    Close();
    m_hFolder = reinterpret_cast<std::intptr_t>(handle);
    m_strPath = std::move(path);
    return true;
}

}  // namespace tessik
