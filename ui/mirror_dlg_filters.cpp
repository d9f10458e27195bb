// The main window's part in a folder pair's filter rules: the context menu's
// editor and the line that says when rules are in force.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QProgressBar>

#include "filter_editor.h"
#include "mirror_dlg.h"

namespace tessik {
namespace {

std::string FieldBytes(const QComboBox& combo) { return QFile::encodeName(combo.currentText()).toStdString(); }

}  // namespace

void CMirrorDlg::AddFilterLine() {
    m_logic.SetFilterStore(&m_filterStore);
    // In the destination's group, below the two options, as wide as the bars.
    const QRect option = m_checkDeleteExtra->geometry();
    const QRect bar = m_progressTotal->geometry();
    m_textFilters = new QLabel(this);
    m_textFilters->setObjectName(QStringLiteral("tessikFilters"));
    m_textFilters->setTextFormat(Qt::PlainText);
    m_textFilters->setGeometry(option.left(), option.bottom() + 2, bar.right() - option.left() + 1,
                               fontMetrics().height());
    connect(m_comboSource, &QComboBox::currentTextChanged, this, [this] { ShowFilterCount(); });
    connect(m_comboDest, &QComboBox::currentTextChanged, this, [this] { ShowFilterCount(); });
    ShowFilterCount();
}

void CMirrorDlg::ShowFilterCount() {
    if (m_textFilters == nullptr) return;
    const int count = m_logic.FilterCount(FieldBytes(*m_comboSource), FieldBytes(*m_comboDest));
    m_textFilters->setText(count == 0 ? QString() : tr("%n filter(s) in force for this pair", nullptr, count));
}

QString CMirrorDlg::FiltersText() const { return m_textFilters ? m_textFilters->text() : QString(); }

void CMirrorDlg::OnFilters() {
    if (m_logic.IsBusy()) return;
    // The pair as "COPY" would take it ("~" and file:// resolved).
    const std::optional<CopyRequest> request = ReadRequest();
    if (!request) return;
    if (request->m_strSource.empty() || request->m_strDest.empty()) {
        MessageBox(tr("Name the source and the destination folder first: the filters belong to the pair."),
                   PromptButtons::Ok);
        return;
    }
    CFilterEditorDlg editor(this, m_filterStore, request->m_strSource, request->m_strDest,
                            [this](const QString& text) { MessageBox(text, PromptButtons::Ok); });
    if (m_fnFilterEditor)
        m_fnFilterEditor(editor);
    else
        editor.exec();
    ShowFilterCount();
}

}  // namespace tessik
