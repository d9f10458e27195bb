// The recent-folder lists of the main window, kept in the per-user settings
// of the application (organisation "Vorne", the application's name).
#include <QComboBox>
#include <QSettings>

#include "mirror_dlg.h"

namespace tessik {

void CMirrorDlg::LoadRecentPaths() {
    QSettings store;
    m_recentSource = ReadRecentList(store, QLatin1String(kSourceSection));
    m_recentDest = ReadRecentList(store, QLatin1String(kDestSection));
    InsertRecentItems(*m_comboSource, m_recentSource);
    InsertRecentItems(*m_comboDest, m_recentDest);
    // Inserting into an empty list selects its first item; the fields start
    // empty until the user picks, types or browses.
    m_comboSource->setCurrentIndex(-1);
    m_comboDest->setCurrentIndex(-1);
    m_comboSource->clearEditText();
    m_comboDest->clearEditText();
}

void CMirrorDlg::SaveRecentPaths(const QString& source, const QString& dest) {
    MoveToFront(m_recentSource, source);
    MoveToFront(m_recentDest, dest);
    m_comboSource->clear();
    m_comboDest->clear();
    {
        // A failed write is not reported: the lists are shown regardless and
        // the next start shows what the store really holds.
        QSettings store;
        WriteRecentList(store, QLatin1String(kSourceSection), m_recentSource);
        WriteRecentList(store, QLatin1String(kDestSection), m_recentDest);
    }
    InsertRecentItems(*m_comboSource, m_recentSource);
    InsertRecentItems(*m_comboDest, m_recentDest);
    m_comboSource->setCurrentIndex(0);
    m_comboDest->setCurrentIndex(0);
}

}  // namespace tessik
