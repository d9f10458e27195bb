#pragma once
// A plain viewer of a run's record: its text, read-only, with a search
// field (Enter finds the next match, from the top again past the last) and
// a button that copies the selection, or the whole text when nothing is
// selected, to the clipboard.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tessik {

class CReportViewer : public QDialog {
    Q_OBJECT
public:
    // Reads the record at `textPath` (the program's path bytes); a record
    // that cannot be read shows why instead.
    explicit CReportViewer(const std::string& textPath, QWidget* parent = nullptr);

    // For the tests: the text shown, the search field and its last result.
    QString Text() const;
    QLineEdit* SearchField() const { return m_search; }
    bool FindNext();
    void CopyText();
    QString SelectedText() const;

private:
    QPlainTextEdit* m_text = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_found = nullptr;
};

}  // namespace tessik
