/*
 * Lists the recorded runs of a folder pair, one row a record with its start and outcome, and opens
 * the chosen record's text in a report viewer. The rows follow the order of m_records, and
 * OpenCurrent relies on that to turn the current row into a record. The Open button and activating
 * a row both lead there.
 */
#include "last_runs_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "report_viewer.h"

namespace tessik {
namespace {

// A record's outcome (written in English) in the window's words.
QString OutcomeShown(const RecordListing& record) {
    // Tested first, so the outcome text of an unfinished record is not looked at.
    if (!record.m_bFinished) return CLastRunsDlg::tr("not finished (running, or cut off)");
    const std::string& outcome = record.m_strOutcome;
    if (outcome == OutcomeText(RecordOutcome::Finished)) return CLastRunsDlg::tr("finished");
    if (outcome == OutcomeText(RecordOutcome::FinishedLeavingOut)) return CLastRunsDlg::tr("finished, some items left out");
    if (outcome == OutcomeText(RecordOutcome::Stopped)) return CLastRunsDlg::tr("stopped by the user");
    if (outcome == OutcomeText(RecordOutcome::Failed)) return CLastRunsDlg::tr("ended by a failure");
    // An outcome that matches none of the known texts is shown as it was recorded.
    return QString::fromStdString(outcome);
}

}  // namespace

CLastRunsDlg::CLastRunsDlg(const std::vector<RecordListing>& records, const QString& pair, QWidget* parent)
    : QDialog(parent), m_records(records) {
    setWindowTitle(tr("Last runs"));
    setObjectName(QStringLiteral("tessikLastRuns"));
    auto* heading = new QLabel(pair, this);
    heading->setWordWrap(true);
    m_list = new QListWidget(this);
    for (const RecordListing& record : m_records)
        m_list->addItem(QString::fromStdString(record.m_strStarted) + QStringLiteral("   ") + OutcomeShown(record));
    // This row stands for no record: it is row 0 while m_records is empty, so the range check in
    // OpenCurrent turns it away.
    if (m_records.empty()) m_list->addItem(tr("No run of these folders has been recorded."));
    m_list->setCurrentRow(0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* open = buttons->addButton(tr("&Open"), QDialogButtonBox::AcceptRole);
    open->setEnabled(!m_records.empty());
    open->setDefault(true);
    // The accept role leads to OpenCurrent instead of accept(), so the list stays open and further
    // reports can be read.
    connect(buttons, &QDialogButtonBox::accepted, this, &CLastRunsDlg::OpenCurrent);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemActivated, this, [this] { OpenCurrent(); });

    m_fnOpen = [this](const std::string& path) {
        // The viewer lives on the stack; exec() returns once it is closed, and the list is usable
        // again.
        CReportViewer viewer(path, this);
        viewer.exec();
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(560, 380);
}

QStringList CLastRunsDlg::Rows() const {
    QStringList rows;
    for (int i = 0; i < m_list->count(); ++i) rows << m_list->item(i)->text();
    return rows;
}

void CLastRunsDlg::OpenCurrent() {
    const int row = m_list->currentRow();
    // currentRow() is -1 when no row is current, so both ends are checked before the cast to an
    // unsigned index.
    if (row < 0 || row >= static_cast<int>(m_records.size())) return;
    m_fnOpen(m_records[static_cast<std::size_t>(row)].m_strTextPath);
}

}  // namespace tessik
