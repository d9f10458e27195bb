/*
 * Builds the dialog for editing a folder pair's filter patterns and acts as the view of m_logic,
 * which does the loading and saving. Text passes between the two through EditorText and
 * SetEditorText, as bytes in the file system's encoding. OK reaches accept, which closes the
 * dialog when the logic reports a successful save; a refusal goes to the caller's callback through
 * ShowRefusal.
 */
#include "filter_editor.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessik {

CFilterEditorDlg::CFilterEditorDlg(QWidget* parent, IFilterStore& store, const std::string& source,
                                   const std::string& dest, std::function<void(const QString&)> tell)
    : QDialog(parent),
      m_fnTell(std::move(tell)),
      m_logic(*this, store, source, dest, tr("the filters").toStdString()) {
    setWindowTitle(tr("Filters"));
    auto* layout = new QVBoxLayout(this);
    // The two-argument arg() replaces both marks in one pass, so a "%2" inside the source path is
    // not taken for a mark.
    auto* pair = new QLabel(tr("%1 → %2")
                                .arg(QFile::decodeName(QByteArray::fromStdString(source)),
                                     QFile::decodeName(QByteArray::fromStdString(dest))),
                            this);
    // Folder names may contain "<" or "&", which the label could otherwise read as rich text.
    pair->setTextFormat(Qt::PlainText);
    pair->setWordWrap(true);
    layout->addWidget(pair);
    auto* help = new QLabel(tr("One pattern a line, as in a .gitignore file: *.tmp at any depth, /build at the "
                               "top, cache/ folders only, ! takes back in, # begins a comment. What they name is "
                               "not copied, and never deleted from the destination."),
                            this);
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    layout->addWidget(help);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("tessikFilterLines"));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_edit->setMinimumSize(360, 200);
    layout->addWidget(m_edit);
    m_ready = new QPushButton(tr("&Add the common entries"), this);
    QStringList ready;
    for (const std::string& line : ReadyFilters()) ready << QString::fromStdString(line);
    m_ready->setToolTip(ready.join(QStringLiteral("\n")));
    connect(m_ready, &QPushButton::clicked, this, [this] { AddReady(); });
    layout->addWidget(m_ready, 0, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFilterEditorDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFilterEditorDlg::reject);
    layout->addWidget(buttons);
    // Comes last because the view methods dereference m_edit, which is null until the widgets
    // above are built.
    m_logic.Load();
}

void CFilterEditorDlg::accept() {
    // A refused save skips the base call, so the dialog stays open with the text still in it.
    if (m_logic.OnSave()) QDialog::accept();
}

std::string CFilterEditorDlg::EditorText() { return QFile::encodeName(m_edit->toPlainText()).toStdString(); }

void CFilterEditorDlg::SetEditorText(const std::string& text) {
    m_edit->setPlainText(QFile::decodeName(QByteArray::fromStdString(text)));
}

void CFilterEditorDlg::ShowRefusal(const std::string& text) {
    // The callback may be empty, and calling an empty std::function would throw.
    if (m_fnTell) m_fnTell(QFile::decodeName(QByteArray::fromStdString(text)));
}

}  // namespace tessik
