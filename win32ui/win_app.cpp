/*
 * Takes the program's name from the path of the running executable, and compares two UTF-8 paths
 * by widening both for an ordinal comparison in Windows.
 */
#include "win_app.h"

#include <windows.h>

#include "win_text.h"

namespace tessik::win {

std::wstring ExecutableBaseName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // A result equal to the buffer's size means the path was cut short, so the buffer doubles
        // and the call is repeated.
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"tessik";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of(L'.');
    // A dot in first place is kept, so the name never becomes empty here.
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    return name;
}

bool SamePathIgnoringCase(std::string_view a, std::string_view b) {
    const std::wstring wa = Widen(a);
    const std::wstring wb = Widen(b);
    return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(), static_cast<int>(wb.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace tessik::win
