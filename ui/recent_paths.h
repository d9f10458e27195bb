#pragma once
// The recent-folder lists as the Qt window keeps them: the shared lists and
// their move-to-front (ui_logic/recent_list.h), stored in the per-user
// settings of the application (QSettings, groups "SrcMRU" and "DisMRU") and
// shown in the combo boxes. Paths are the file system's bytes, shown with
// QFile::decodeName.
#include <QSettings>

#include "ui_logic/recent_list.h"

class QComboBox;

namespace tessik {

class CSettingsStore : public IRecentStore {
public:
    // The application's own settings (organisation and application name),
    // opened for each read and write.
    CSettingsStore() = default;
    // Any other settings, such as a file of a test's own.
    explicit CSettingsStore(QSettings& store) : m_pStore(&store) {}

    std::string Read(const char* section, int index) override;
    void Write(const char* section, int index, const std::string& value) override;

private:
    QSettings* m_pStore = nullptr;
};

// Fills `combo`'s list with the non-empty entries, newest at the top, by
// inserting each at index 0 from the oldest on. Leaves the field alone.
void InsertRecentItems(QComboBox& combo, const RecentList& list);

}  // namespace tessik
