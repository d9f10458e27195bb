#pragma once
// The folder pairs' filter rules on Windows (ui_logic/pair_filters.h): in
// the current user's registry beside the recent lists,
// HKEY_CURRENT_USER\Software\Vorne\<application>\Filters, one string value
// a pair.
#include <string>

#include "ui_logic/pair_filters.h"

namespace tessik::win {

class CRegistryFilterStore : public IFilterStore {
public:
    explicit CRegistryFilterStore(std::wstring application) : m_strApplication(std::move(application)) {}

    // A missing key or value, or one that is not a string, reads as empty.
    std::string ReadFilters(const std::string& key) override;
    // Makes the key it needs; an empty value is deleted. A failure is not reported.
    void WriteFilters(const std::string& key, const std::string& value) override;

    std::wstring FiltersKey() const;

private:
    std::wstring m_strApplication;
};

}  // namespace tessik::win
