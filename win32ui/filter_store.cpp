/*
 * Stores filter lists as string values in the current user's registry, one value for each key it
 * is given. Reading and writing both take the path from FiltersKey, so they meet in the same
 * place, and both convert between the program's narrow strings and the registry's wide ones. Each
 * call opens the key for itself and closes it again, so no handle is kept between calls.
 */
#include "filter_store.h"

#include <windows.h>

#include <vector>

#include "registry_store.h"
#include "win_text.h"

namespace tessik::win {

std::wstring CRegistryFilterStore::FiltersKey() const {
    return std::wstring(kCompanyKey) + L"\\" + m_strApplication + L"\\" + Widen(kFilterSection);
}

std::string CRegistryFilterStore::ReadFilters(const std::string& key) {
    HKEY folder = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, FiltersKey().c_str(), 0, KEY_QUERY_VALUE, &folder) != ERROR_SUCCESS)
        return {};
    const std::wstring name = Widen(key);
    std::string value;
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query asks only for type and size. A value of 10 bytes leads to a buffer of 10 / 2
    // + 1 = 6 characters.
    if (RegQueryValueExW(folder, name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ &&
        bytes > 0) {
        // The value may lack its terminating zero: one more character of room.
        std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        // The type is tested again because another process may change the value between the two
        // queries. If this query fails, the result stays empty.
        if (RegQueryValueExW(folder, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
                ERROR_SUCCESS &&
            type == REG_SZ)
            value = Narrow(std::wstring(data.data()));
    }
    RegCloseKey(folder);
    return value;
}

void CRegistryFilterStore::WriteFilters(const std::string& key, const std::string& value) {
    HKEY folder = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, FiltersKey().c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &folder, nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring name = Widen(key);
    // Deleting loses nothing, since ReadFilters returns an empty string for a missing value too.
    if (value.empty()) {
        RegDeleteValueW(folder, name.c_str());
    } else {
        const std::wstring data = Widen(value);
        // The size is in bytes and includes the terminating zero: a list of 4 characters is stored
        // as (4 + 1) * 2 = 10 bytes.
        RegSetValueExW(folder, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(folder);
}

}  // namespace tessik::win
