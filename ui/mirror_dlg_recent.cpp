// The recent-folder lists of the main window, kept in the per-user settings
// of the application (organisation "Vorne", the application's name); the
// lists and their move-to-front are the shared window logic's.
#include <QComboBox>
#include <QFile>

#include "mirror_dlg.h"

namespace tessik {

void CMirrorDlg::LoadRecentPaths() {
    CSettingsStore store;
    m_recentSource = ReadRecentList(store, kSourceSection);
    m_recentDest = ReadRecentList(store, kDestSection);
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
    // On Linux two folders that differ only in case are two folders.
    MoveToFront(m_recentSource, QFile::encodeName(source).toStdString(), SamePathExact);
    MoveToFront(m_recentDest, QFile::encodeName(dest).toStdString(), SamePathExact);
    m_comboSource->clear();
    m_comboDest->clear();
    {
        // A failed write is not reported: the lists are shown regardless and
        // the next start shows what the store really holds.
        CSettingsStore store;
        WriteRecentList(store, kSourceSection, m_recentSource);
        WriteRecentList(store, kDestSection, m_recentDest);
    }
    InsertRecentItems(*m_comboSource, m_recentSource);
    InsertRecentItems(*m_comboDest, m_recentDest);
    m_comboSource->setCurrentIndex(0);
    m_comboDest->setCurrentIndex(0);
}

}  // namespace tessik
