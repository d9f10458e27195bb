/*
 * Shows one record's text in a read-only dialog and lets the user search and copy it. The
 * constructor reads the file once, so later changes to it do not appear. Searching keeps its place
 * in the text widget's own cursor: a match becomes the selection, which is also what CopyText
 * takes.
 */
#include "report_viewer.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/record_store.h"

namespace tessik {

CReportViewer::CReportViewer(const std::string& textPath, QWidget* parent) : QDialog(parent) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(textPath));
    setWindowTitle(tr("Run record") + QStringLiteral(" - ") + QFileInfo(path).fileName());
    setObjectName(QStringLiteral("tessikReportViewer"));

    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The record is UTF-8 throughout: a name that is not is written escaped.
    const std::optional<std::string> text = ReadRecordText(textPath);
    // An empty record shows as empty text; only a missing result brings the message. Passing the
    // size keeps text after a zero byte.
    m_text->setPlainText(text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()))
                              : tr("The record %1 cannot be read.").arg(path));

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    m_found = new QLabel(this);
    auto* next = new QPushButton(tr("Find &next"), this);
    auto* copy = new QPushButton(tr("&Copy"), this);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { FindNext(); });
    connect(next, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(copy, &QPushButton::clicked, this, &CReportViewer::CopyText);
    // Close has the reject role, so the button box reports it as rejected.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(next);
    searchRow->addWidget(m_found);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(760, 520);
    m_search->setFocus();
}

QString CReportViewer::Text() const { return m_text->toPlainText(); }

// Line ends inside the selection are U+2029 here, not newlines; CopyText converts them.
QString CReportViewer::SelectedText() const { return m_text->textCursor().selectedText(); }

// An empty search returns false and leaves the cursor and the "Not found" label as they were.
bool CReportViewer::FindNext() {
    const QString wanted = m_search->text();
    if (wanted.isEmpty()) return false;
    // The search starts at the cursor and selects its match, so the next call goes on behind it.
    // In "a b a", searching "a" finds positions 0 and 4, then wraps to 0.
    bool found = m_text->find(wanted);
    if (!found) {
        // Past the last match: from the top again.
        QTextCursor top = m_text->textCursor();
        top.movePosition(QTextCursor::Start);
        // textCursor() returned a copy, so the move counts only once it is set back. This also
        // drops the selection, and after a failed search the cursor stays at the top.
        m_text->setTextCursor(top);
        found = m_text->find(wanted);
    }
    m_found->setText(found ? QString() : tr("Not found"));
    return found;
}

void CReportViewer::CopyText() {
    const QString selected = SelectedText();
    // A selection's line ends come as paragraph separators.
    QApplication::clipboard()->setText(selected.isEmpty() ? Text() : QString(selected).replace(QChar(0x2029), '\n'));
}

}  // namespace tessik
