#include "recent_paths.h"

#include <QComboBox>
#include <QSettings>

namespace tessik {
bool SameRecentPath(const QString& a, const QString& b) { return a == b; }

void MoveToFront(RecentList& list, const QString& path) {
    int found = -1;
    for (int i = 0; i < kRecentCount; ++i) {
        if (SameRecentPath(list[i], path)) {
            found = i;
            break;
        }
    }
    if (found >= 0) {
        for (int i = found; i < kRecentCount - 1; ++i) list[i] = list[i + 1];
        list[kRecentCount - 1].clear();
    }
    for (int i = kRecentCount - 1; i > 0; --i) list[i] = list[i - 1];
    list[0] = path;
}

RecentList ReadRecentList(QSettings& store, const QString& section) {
    RecentList list;
    store.beginGroup(section);
    for (int n = 0; n < kRecentCount; ++n) list[n] = store.value(QString::number(n), QString()).toString();
    store.endGroup();
    return list;
}

void WriteRecentList(QSettings& store, const QString& section, const RecentList& list) {
    store.beginGroup(section);
    for (int n = 0; n < kRecentCount; ++n) store.setValue(QString::number(n), list[n]);
    store.endGroup();
}

void InsertRecentItems(QComboBox& combo, const RecentList& list) {
    for (int n = kRecentCount - 1; n >= 0; --n)
        if (!list[n].isEmpty()) combo.insertItem(0, list[n]);
}

}  // namespace tessik
