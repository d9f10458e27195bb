/*
 * Keeps strings in the current user's registry, under a key built from the company, the
 * application and the section, with the index in decimal as the value's name. Read returns an
 * empty string on every failure, so a caller cannot tell a missing value from an empty one; Write
 * gives up silently.
 */
#include "registry_store.h"

#include <windows.h>

#include <vector>

#include "win_text.h"

namespace tessik::win {

std::wstring CRegistryStore::SectionKey(const char* section) const {
    return std::wstring(kCompanyKey) + L"\\" + m_strApplication + L"\\" + Widen(section);
}

std::string CRegistryStore::Read(const char* section, int index) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    const std::wstring name = std::to_wstring(index);
    std::string value;
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query asks only for type and size; anything but a non-empty REG_SZ is passed over.
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ &&
        bytes > 0) {
        // The value may lack its terminating zero: one more character of room.
        std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
        // In bytes, as the registry counts: a value of 10 bytes gets 10 / 2 + 1 = 6 characters, so
        // 12.
        DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            value = Narrow(std::wstring(data.data()));
    }
    RegCloseKey(key);
    return value;
}

void CRegistryStore::Write(const char* section, int index, const std::string& value) {
    HKEY key = nullptr;
    // Opens the key if it exists, otherwise creates it along with any missing parents.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring name = std::to_wstring(index);
    const std::wstring data = Widen(value);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

}  // namespace tessik::win
