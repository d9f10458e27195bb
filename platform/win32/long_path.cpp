#include "platform/win32/long_path.h"

#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tessik::win32 {

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

std::wstring CurrentFolder() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) return L"C:\\";
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(n);
    }
}

// Splits at either separator; empty components (doubled separators) go.
std::vector<std::wstring_view> Components(std::wstring_view path) {
    std::vector<std::wstring_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The root ("C:" or "UNC\server\share") and the rest of an absolute path.
// False when `path` is not absolute in one of these forms.
bool SplitRoot(std::wstring_view path, std::wstring& root, std::wstring_view& rest) {
    if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':' &&
        (path.size() == 2 || IsSeparator(path[2]))) {
        root.assign(path.substr(0, 2));
        rest = path.substr(2);
        return true;
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        const auto parts = Components(path);
        if (parts.size() < 2) return false;
        root = L"UNC\\" + std::wstring(parts[0]) + L"\\" + std::wstring(parts[1]);
        // What follows the share name: past the separators, the server,
        // the separators and the share.
        std::size_t pos = 0;
        for (int field = 0; field < 2; ++field) {
            while (pos < path.size() && IsSeparator(path[pos])) ++pos;
            while (pos < path.size() && !IsSeparator(path[pos])) ++pos;
        }
        rest = path.substr(pos);
        return true;
    }
    return false;
}

}  // namespace

std::wstring NormalisePath(std::wstring_view path, std::wstring_view current) {
    if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == L'?' || path[2] == L'.') &&
        IsSeparator(path[3]))
        return std::wstring(path);

    std::wstring root;
    std::wstring_view rest;
    std::wstring joined;
    if (!SplitRoot(path, root, rest)) {
        std::wstring currentRoot;
        std::wstring_view currentRest;
        if (!SplitRoot(current, currentRoot, currentRest)) {
            currentRoot = L"C:";
            currentRest = {};
        }
        if (!path.empty() && IsSeparator(path[0])) {
            // "\x": the root of the current drive.
            joined = currentRoot + std::wstring(path);
        } else if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':') {
            // "D:x", relative to that drive's current folder: rare enough
            // to take the drive's root, as a fresh process has it.
            joined = std::wstring(path.substr(0, 2)) + L"\\" + std::wstring(path.substr(2));
        } else {
            joined = std::wstring(current) + L"\\" + std::wstring(path);
        }
        if (!SplitRoot(joined, root, rest)) return std::wstring(path);
    }

    std::vector<std::wstring_view> kept;
    for (std::wstring_view part : Components(rest)) {
        if (part == L".") continue;
        if (part == L"..") {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::wstring out = L"\\\\?\\" + root;
    if (kept.empty()) return out + L"\\";
    for (std::wstring_view part : kept) {
        out += L'\\';
        out += part;
    }
    return out;
}

std::wstring SystemPath(std::string_view path) {
    return NormalisePath(WideFromUtf8(path), CurrentFolder());
}

}  // namespace tessik::win32
