#pragma once
// The recent lists' store on Windows: the current user's registry,
// HKEY_CURRENT_USER\Software\Vorne\<application>\<section>, string values
// "0" to "9".
#include <string>

#include "ui_logic/recent_list.h"

namespace tessik::win {

inline constexpr wchar_t kCompanyKey[] = L"Software\\Vorne";

class CRegistryStore : public IRecentStore {
public:
    explicit CRegistryStore(std::wstring application) : m_strApplication(std::move(application)) {}

    // A missing key or value, or one that is not a string, reads as empty.
    std::string Read(const char* section, int index) override;
    // Makes the keys it needs; a failure is not reported.
    void Write(const char* section, int index, const std::string& value) override;

    // The key of a section, below HKEY_CURRENT_USER.
    std::wstring SectionKey(const char* section) const;

private:
    std::wstring m_strApplication;
};

}  // namespace tessik::win
