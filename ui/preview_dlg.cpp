/*
 * Builds the preview dialog from a finished plan and turns the user's choice into the dialog's
 * result. The constructor does the work: it formats the totals, makes rows from the planned
 * actions, adds rows for what the plan could not take in, and wires the two buttons to accept and
 * reject. The dialog starts no run itself, so the caller acts on the result. TotalsText and Rows
 * read back what was built.
 */
#include "preview_dlg.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tessik {
namespace {

QString FromEngine(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

QString CPreviewDlg::KindText(ActionKind kind) {
    switch (kind) {
        case ActionKind::MakeFolder: return tr("make folder");
        case ActionKind::Copy: return tr("copy");
        case ActionKind::Update: return tr("update");
        case ActionKind::WriteStatus: return tr("attributes");
        case ActionKind::Delete: return tr("delete");
        case ActionKind::Backup: return tr("move to backup");
        case ActionKind::PassOver: return tr("pass over");
        case ActionKind::Move: return tr("move");
    }
    // Reached only by a value outside the cases above; its row then has an empty action word.
    return QString();
}

// Everything shown is copied into strings and widgets here, so the plan and the actions need not
// outlive this constructor.
CPreviewDlg::CPreviewDlg(const RunReport& plan, const std::vector<RunAction>& actions,
                         std::int64_t notListed, const std::string& source, const QString& dest,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Preview"));
    const ActionTotals& t = plan.m_totals;
    const QLocale locale;
    // Counts the same two lists that give the "pass over" rows added after the actions.
    const qlonglong passedOver = static_cast<qlonglong>(plan.m_specialFiles.size() + plan.m_unreadableDirs.size());
    // Each line fills its own placeholders before the lines are joined, so a destination named
    // "a%1b" is not mistaken for a placeholder of a later line.
    m_strTotals = tr("Destination: %1").arg(dest) + QLatin1Char('\n') +
                  tr("Files to copy: %1 (%2 bytes)")
                      .arg(locale.toString(static_cast<qlonglong>(t.m_nFilesToCopy)),
                           locale.toString(static_cast<qlonglong>(t.m_nBytesToCopy))) +
                  QLatin1Char('\n') +
                  tr("Folders to make: %1").arg(locale.toString(static_cast<qlonglong>(t.m_nFoldersToMake))) +
                  QLatin1Char('\n') +
                  tr("Entries to delete: %1 (%2 files, %3 folders)")
                      .arg(locale.toString(static_cast<qlonglong>(t.m_nFilesToDelete + t.m_nFoldersToDelete)),
                           locale.toString(static_cast<qlonglong>(t.m_nFilesToDelete)),
                           locale.toString(static_cast<qlonglong>(t.m_nFoldersToDelete))) +
                  QLatin1Char('\n') + tr("Entries passed over: %1").arg(locale.toString(passedOver));
    // This line and the next appear only when their count is above zero; the lines above show even
    // a zero.
    if (t.m_nMoved > 0)
        m_strTotals += QLatin1Char('\n') + tr("Entries moved at the destination instead of copied: %1")
                                               .arg(locale.toString(static_cast<qlonglong>(t.m_nMoved)));
    if (t.m_nMovedToBackup > 0)
        m_strTotals += QLatin1Char('\n') + tr("Entries to move to the backup folder: %1")
                                               .arg(locale.toString(static_cast<qlonglong>(t.m_nMovedToBackup)));

    auto* layout = new QVBoxLayout(this);
    auto* totals = new QLabel(m_strTotals, this);
    // Left to guess the format, the label could read a folder name holding tags as rich text.
    totals->setTextFormat(Qt::PlainText);
    layout->addWidget(totals);

    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({tr("Action"), tr("Path"), tr("Size")});
    // The items have no parent while they are collected; the tree takes ownership when they are
    // added in one go below.
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<int>(actions.size()));
    auto row = [&](const QString& kind, const QString& path, const QString& size) {
        auto* item = new QTreeWidgetItem({kind, path, size});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
    };
    for (const RunAction& a : actions) {
        QString path = FromEngine(a.m_strPath);
        // The slash goes on before any arrow, so it marks the entry itself: folder "docs" backed
        // up to "old/docs" reads "docs/ → old/docs".
        if (a.m_bFolder) path += QLatin1Char('/');
        if (a.m_kind == ActionKind::Backup) path += QStringLiteral(" → ") + FromEngine(a.m_strBackupPath);
        // Rebuilds the path with the old place first: folder "a" moved to "b" reads "a/ → b/", the
        // second slash coming from the path made above.
        if (a.m_kind == ActionKind::Move)
            path = FromEngine(a.m_strMovedFrom) + (a.m_bFolder ? QStringLiteral("/") : QString()) +
                   QStringLiteral(" → ") + path;
        // Only files that are copied, updated, deleted or backed up show a size; folders, moves
        // and attribute changes leave the column empty.
        const bool sized = !a.m_bFolder && (a.m_kind == ActionKind::Copy || a.m_kind == ActionKind::Update ||
                                            a.m_kind == ActionKind::Delete || a.m_kind == ActionKind::Backup);
        row(KindText(a.m_kind), path, sized ? locale.toString(static_cast<qulonglong>(a.m_nSize)) : QString());
    }
    for (const std::string& special : plan.m_specialFiles) row(KindText(ActionKind::PassOver), FromEngine(PathBelow(source, special)), {});
    for (const UnreadableDir& dir : plan.m_unreadableDirs)
        row(KindText(ActionKind::PassOver), FromEngine(PathBelow(source, dir.m_strPath)) + QLatin1Char('/'), {});
    m_list->addTopLevelItems(items);
    // The action column fits its text and the path takes the spare width; without turning off the
    // last section's stretch, the size column would claim some too.
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_list->header()->setStretchLastSection(false);
    layout->addWidget(m_list, 1);
    if (notListed > 0) {
        auto* more = new QLabel(tr("… and %n more not listed", nullptr, static_cast<int>(notListed)), this);
        layout->addWidget(more);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* start = buttons->addButton(tr("Start the run"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Enter starts the run unless another button has the focus.
    start->setDefault(true);
    resize(640, 420);
}

QString CPreviewDlg::TotalsText() const { return m_strTotals; }

QStringList CPreviewDlg::Rows() const {
    QStringList rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        rows << item->text(0) + QLatin1Char('\t') + item->text(1) + QLatin1Char('\t') + item->text(2);
    }
    return rows;
}

}  // namespace tessik
