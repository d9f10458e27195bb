/*
 * Keeps recent-folder entries in QSettings and fills a combo box from such a list. Paths pass
 * between file-system bytes and QString at both ends.
 */
#include "recent_paths.h"

#include <QComboBox>
#include <QFile>

namespace tessik {
namespace {

// Key("SrcMRU", 0) gives "SrcMRU/0", entry 0 of that group.
QString Key(const char* section, int index) { return QLatin1String(section) + u'/' + QString::number(index); }

}  // namespace

// A key never written reads as an empty string, which InsertRecentItems skips.
std::string CSettingsStore::Read(const char* section, int index) {
    QSettings own;
    QSettings& store = m_pStore ? *m_pStore : own;
    return QFile::encodeName(store.value(Key(section, index), QString()).toString()).toStdString();
}

void CSettingsStore::Write(const char* section, int index, const std::string& value) {
    QSettings own;
    QSettings& store = m_pStore ? *m_pStore : own;
    store.setValue(Key(section, index), QFile::decodeName(QByteArray::fromStdString(value)));
}

void InsertRecentItems(QComboBox& combo, const RecentList& list) {
    for (int n = kRecentCount - 1; n >= 0; --n)
        if (!list[n].empty()) combo.insertItem(0, QFile::decodeName(QByteArray::fromStdString(list[n])));
}

}  // namespace tessik
