// The two folder fields of the main window before a run: "~", file://
// addresses and relative paths are resolved or refused, with a message that
// says why, before anything is written.
#include <QComboBox>
#include <QDir>
#include <QFile>

#include "folder_field.h"
#include "mirror_dlg.h"

namespace tessik {

bool CMirrorDlg::ResolveFolderText(QComboBox& combo, QString& text) {
    const FolderField field =
        ResolveFolderField(QFile::encodeName(text).toStdString(), QFile::encodeName(QDir::homePath()).toStdString());
    QString why;
    switch (field.m_problem) {
        case FolderFieldProblem::None: {
            const QString resolved = QFile::decodeName(QByteArray::fromStdString(field.m_strPath));
            // The field shows, and the recent list keeps, the folder used.
            if (resolved != text) combo.setEditText(resolved);
            text = resolved;
            return true;
        }
        case FolderFieldProblem::Relative:
            why = tr("“%1” is not a full path. Give the folder from “/” on, or from “~/” for your home folder.");
            break;
        case FolderFieldProblem::NotLocal:
            why = tr("“%1” is not a folder of this computer. Only local folders and file:// addresses can be mirrored.");
            break;
        case FolderFieldProblem::OtherHost:
            why = tr("“%1” names a folder of another computer. Only folders of this computer can be mirrored.");
            break;
        case FolderFieldProblem::BadAddress:
            why = tr("“%1” is not a file:// address that can be read.");
            break;
    }
    MessageBox(why.arg(text), PromptButtons::Ok);
    combo.setFocus(Qt::OtherFocusReason);
    return false;
}

}  // namespace tessik
