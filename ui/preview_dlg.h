#pragma once
// The preview of a run: its totals and the list of what it would do
// (action, path, size), from which the user starts the run as planned or
// cancels it. Nothing has been written when it shows.
#include <QDialog>
#include <vector>

#include "engine/run_report.h"

class QTreeWidget;

namespace tessik {

class CPreviewDlg : public QDialog {
    Q_OBJECT
public:
    // `notListed`: actions planned beyond those in `actions`; `source`: the
    // source folder as the run was given it, which the entries passed over
    // are shown below.
    CPreviewDlg(const RunReport& plan, const std::vector<RunAction>& actions, std::int64_t notListed,
                const std::string& source, const QString& dest, QWidget* parent = nullptr);

    // For the tests: the totals' text and the rows as "action\tpath\tsize".
    QString TotalsText() const;
    QStringList Rows() const;
    // The word the list shows for an action's kind.
    static QString KindText(ActionKind kind);

private:
    QString m_strTotals;
    QTreeWidget* m_list = nullptr;
};

}  // namespace tessik
