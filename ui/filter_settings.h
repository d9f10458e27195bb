#pragma once
// The folder pairs' filter rules as the Qt window keeps them
// (ui_logic/pair_filters.h): in the application's per-user settings beside
// the recent lists, group "Filters", one value a pair, kept as bytes.
#include <QSettings>

#include "ui_logic/pair_filters.h"

namespace tessik {

class CSettingsFilterStore : public IFilterStore {
public:
    // The application's own settings, opened for each read and write.
    CSettingsFilterStore() = default;
    // Any other settings, such as a file of a test's own.
    explicit CSettingsFilterStore(QSettings& store) : m_pStore(&store) {}

    std::string ReadFilters(const std::string& key) override;
    void WriteFilters(const std::string& key, const std::string& value) override;

private:
    QSettings* m_pStore = nullptr;
};

}  // namespace tessik
