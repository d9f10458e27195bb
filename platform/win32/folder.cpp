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
constexpr const char* kOpen = "open";

// The failure of an open with a code the layer gives itself.
SysStatus Fail(DWORD code, std::string path) {
    return SysStatus::Failure(static_cast<int>(code), kOpen, std::move(path));
}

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

SysStatus CFolder::OpenRoot(const std::string& path) {
    Close();
    const HANDLE handle = ::CreateFileW(SystemPath(path).c_str(), kFolderAccess,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus(kOpen, path);
    EntryFacts facts;
    const bool known = FactsOfHandle(handle, facts);
    if (!known || (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        SysStatus refused = known || facts.attributes != 0 ? Fail(ERROR_DIRECTORY, path) : LastErrorStatus(kOpen, path);
        ::CloseHandle(handle);
        return refused;
    }
    m_hFolder = reinterpret_cast<std::intptr_t>(handle);
    m_strPath = path;
    return {};
}

CFolder::OneCall CFolder::OpenBeneathInOneCall(const CFolder& /*base*/, const std::vector<std::string>& /*names*/,
                                               SysStatus& /*failure*/) {
    // Each level is opened relative to its parent (OpenChild).
    return OneCall::Unavailable;
}

SysStatus CFolder::OpenSame(const CFolder& other) {
    // Relative to the folder's own handle, an empty name is the folder itself.
    const HANDLE handle = OpenRelative(other, "", kFolderAccess, FILE_OPEN, FILE_DIRECTORY_FILE);
    if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus(kOpen, other.m_strPath);
    Close();
    m_hFolder = reinterpret_cast<std::intptr_t>(handle);
    m_strPath = other.m_strPath;
    return {};
}

SysStatus CFolder::OpenChild(const CFolder& parent, const std::string& name) {
    std::string path = parent.PathOf(name);  // before Close: `parent` may be *this
    if (name.empty()) return Fail(ERROR_INVALID_NAME, std::move(path));
    const HANDLE handle = OpenRelative(parent, name, kFolderAccess, FILE_OPEN, FILE_DIRECTORY_FILE);
    EntryFacts facts;
    if (handle == INVALID_HANDLE_VALUE) {
        SysStatus failed = LastErrorStatus(kOpen, path);
        if (failed.code() != static_cast<int>(ERROR_DIRECTORY)) return failed;
        // A link to a file is no folder, but the engine must tell a
        // swapped-in link apart from a file.
        const HANDLE entry = OpenRelative(parent, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
        bool link = false;
        if (entry != INVALID_HANDLE_VALUE) {
            link = FactsOfHandle(entry, facts) && IsNameSurrogate(facts);
            ::CloseHandle(entry);
        }
        return link ? Fail(ERROR_REPARSE_POINT_ENCOUNTERED, std::move(path)) : failed;
    }
    const bool known = FactsOfHandle(handle, facts);
    if (!known || IsNameSurrogate(facts)) {
        SysStatus refused = known || facts.attributes != 0 ? Fail(ERROR_REPARSE_POINT_ENCOUNTERED, path)
                                                           : LastErrorStatus(kOpen, path);
        ::CloseHandle(handle);
        return refused;
    }
    Close();
    m_hFolder = reinterpret_cast<std::intptr_t>(handle);
    m_strPath = std::move(path);
    return {};
}

}  // namespace tessik
