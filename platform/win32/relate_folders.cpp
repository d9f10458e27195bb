// How two folders lie to each other on Windows: each is resolved to the
// system's final path of its nearest existing ancestor (links and junctions
// followed, as a write into it would follow them), the rest added by its
// text, and the two compared component by component without regard to case.
#include <vector>

#include "platform/file_ops.h"
#include "platform/win32/long_path.h"
#include "platform/win32/windows_api.h"

namespace tessik {

namespace {

std::vector<std::wstring> Components(const std::wstring& path) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The final path of an existing folder, "" when it cannot be opened.
std::wstring FinalPath(const std::wstring& path) {
    const HANDLE handle = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::wstring buffer(512, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
        if (n == 0) {
            buffer.clear();
            break;
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(n + 1);
    }
    ::CloseHandle(handle);
    return buffer;
}

std::vector<std::wstring> Resolved(const std::string& folder) {
    const std::vector<std::wstring> parts = Components(win32::SystemPath(folder));
    // parts[0] is "?", parts[1] the drive or "UNC".
    for (std::size_t existing = parts.size(); existing >= 2; --existing) {
        std::wstring prefix;
        for (std::size_t i = 0; i < existing; ++i) prefix += (i == 0 ? L"\\\\" : L"\\") + parts[i];
        if (existing == 2) prefix += L'\\';
        const std::wstring anchor = FinalPath(prefix);
        if (anchor.empty()) continue;
        std::vector<std::wstring> chain = Components(anchor);
        chain.insert(chain.end(), parts.begin() + static_cast<std::ptrdiff_t>(existing), parts.end());
        return chain;
    }
    return parts;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                  TRUE) == CSTR_EQUAL;
}

// Whether `inner` is `outer` followed by at least one more component.
bool StrictlyInside(const std::vector<std::wstring>& inner, const std::vector<std::wstring>& outer) {
    if (inner.size() <= outer.size()) return false;
    for (std::size_t i = 0; i < outer.size(); ++i)
        if (!SameName(inner[i], outer[i])) return false;
    return true;
}

}  // namespace

FolderRelation RelateFolders(const std::string& first, const std::string& second) {
    const DWORD saved = ::GetLastError();
    const auto a = Resolved(first);
    const auto b = Resolved(second);
    ::SetLastError(saved);
    if (a.size() == b.size() && !StrictlyInside(a, b) && !StrictlyInside(b, a)) {
        bool same = true;
        for (std::size_t i = 0; i < a.size(); ++i) same = same && SameName(a[i], b[i]);
        if (same) return FolderRelation::Same;
    }
    if (StrictlyInside(a, b)) return FolderRelation::FirstInsideSecond;
    if (StrictlyInside(b, a)) return FolderRelation::SecondInsideFirst;
    return FolderRelation::Distinct;
}

}  // namespace tessik
