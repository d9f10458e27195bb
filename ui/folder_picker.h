#pragma once
// A modal folder chooser over Qt's own directory dialog. Used once: fill in
// the fields, call Browse(), read m_strPath when it returned true.
#include <QString>

class QFileDialog;
class QWidget;

namespace tessik {

class CFolderPicker {
public:
    CFolderPicker() = default;
    virtual ~CFolderPicker() = default;

    // Called on every change of the selection with the newly selected
    // folder (empty when there is none). True enables the dialog's OK
    // button, false disables it (a selection that is no existing folder,
    // such as a start folder that does not exist, keeps it disabled anyway); `status` may explain a refusal and is shown
    // when m_bStatusText is set. This version accepts every folder.
    virtual bool ValidateSelection(const QString& path, QString& status);

    // Shows the dialog over `owner` (may be null) and waits for it. True
    // when the user chose a folder, whose path is then in m_strPath; false
    // on cancel, or when m_strRoot is set but names no folder.
    bool Browse(QWidget* owner);

    // What Browse does to m_strInitial: trailing white space goes, then one
    // trailing "\" or "/".
    static QString NormaliseInitialFolder(const QString& initial);

    QString m_strCaption;   // window title; empty keeps the dialog's own
    QString m_strPath;      // the chosen folder, after Browse returned true
    QString m_strRoot;      // folder the dialog starts in when there is no initial folder
    QString m_strInitial;   // folder selected when the dialog opens
    QString m_strPrompt;    // text above the folder view; empty shows "Open"
    bool m_bStatusText = false;

private:
    void ApplyValidation(QFileDialog& dialog, const QString& path);
};

// What the main window does to a chosen folder before it goes into a field:
// trailing blanks, tabs, backslashes and slashes go, but a path made only of
// separators (the root) stays "/" rather than becoming empty.
QString TrimChosenPath(const QString& path);

}  // namespace tessik
