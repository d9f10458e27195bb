// The recent-folder lists of the main window: the shared window logic keeps
// them and stores them in the per-user settings of the application
// (organisation "Vorne", the application's name); the window shows them.
#include <QComboBox>
#include <QFile>

#include "mirror_dlg.h"

namespace tessik {

void CMirrorDlg::LoadRecentPaths() { m_logic.LoadRecentPaths(); }

void CMirrorDlg::SaveRecentPaths(const QString& source, const QString& dest) {
    m_logic.SaveRecentPaths(QFile::encodeName(source).toStdString(), QFile::encodeName(dest).toStdString());
}

void CMirrorDlg::ShowRecentLists(const RecentList& source, const RecentList& dest, bool selectFirst) {
    for (auto [combo, list] : {std::pair{m_comboSource, &source}, std::pair{m_comboDest, &dest}}) {
        combo->clear();
        InsertRecentItems(*combo, *list);
        if (selectFirst) {
            combo->setCurrentIndex(0);
        } else {
            // Inserting into an empty list selects its first item; the
            // fields start empty until the user picks, types or browses.
            combo->setCurrentIndex(-1);
            combo->clearEditText();
        }
    }
}

}  // namespace tessik
