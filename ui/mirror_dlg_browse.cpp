// The two "参照" buttons of the main window: a folder picker started from
// the field's text puts the chosen folder into the field.
#include <QComboBox>

#include "folder_picker.h"
#include "mirror_dlg.h"

namespace tessik {

void CMirrorDlg::OnBrowseSource() {
    Browse(m_comboSource, tr("コピー元フォルダーの選択"), tr("Src Folder Select"));
}

void CMirrorDlg::OnBrowseDest() {
    Browse(m_comboDest, tr("コピー先フォルダーの選択"), tr("Dis Folder Select"));
}

void CMirrorDlg::Browse(QComboBox* combo, const QString& prompt, const QString& caption) {
    std::unique_ptr<CFolderPicker> picker = m_fnMakePicker();
    picker->m_strRoot.clear();
    picker->m_strInitial = combo->currentText();
    picker->m_strPrompt = prompt;
    picker->m_strCaption = caption;
    if (picker->Browse(this)) combo->setEditText(TrimChosenPath(picker->m_strPath));
}

}  // namespace tessik
