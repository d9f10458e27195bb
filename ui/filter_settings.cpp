/*
 * Keeps filter texts as byte values in QSettings, in the object given to the constructor or else
 * in the application's default settings.
 */
#include "filter_settings.h"

namespace tessik {
namespace {

QString Key(const std::string& key) { return QLatin1String(kFilterSection) + u'/' + QString::fromStdString(key); }

}  // namespace

std::string CSettingsFilterStore::ReadFilters(const std::string& key) {
    QSettings own;
    QSettings& store = m_pStore ? *m_pStore : own;
    // Bytes: a folder's name need not be UTF-8.
    return store.value(Key(key), QByteArray()).toByteArray().toStdString();
}

void CSettingsFilterStore::WriteFilters(const std::string& key, const std::string& value) {
    QSettings own;
    QSettings& store = m_pStore ? *m_pStore : own;
    // An empty text removes the entry; ReadFilters then falls back to its empty default, so both
    // read the same.
    if (value.empty())
        store.remove(Key(key));
    else
        store.setValue(Key(key), QByteArray::fromStdString(value));
}

}  // namespace tessik
