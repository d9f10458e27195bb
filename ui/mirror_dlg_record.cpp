// The window's part in the records of its runs: the line under the
// end-of-run line with "Show report" (or why the record could not be
// written), "Last runs..." and the desktop notice.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>

#include "last_runs_dlg.h"
#include "mirror_dlg.h"
#include "report_viewer.h"
#include "run_notifier.h"

namespace tessik {
namespace {

QString FromEngineText(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

}  // namespace

void CMirrorDlg::AddRecordLine() {
    // One more line under the end-of-run line, as wide as it.
    const QRect end = m_textRunEnd->geometry();
    const int lineHeight = fontMetrics().lineSpacing();
    m_linkRecord = new QLabel(this);
    m_linkRecord->setObjectName(QStringLiteral("tessikRecordLink"));
    m_linkRecord->setTextFormat(Qt::RichText);
    m_linkRecord->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_linkRecord->setGeometry(end.left(), end.bottom() + 1, end.width(), lineHeight);
    setFixedSize(width(), height() + lineHeight);
    connect(m_linkRecord, &QLabel::linkActivated, this, [this] { OnShowReport(); });

    m_logic.m_record.m_strRunsFolder = DefaultRunsFolder();
    m_logic.m_record.m_strProgram = "Tessik";
    m_fnViewer = [this](const std::string& path) {
        CReportViewer viewer(path, this);
        viewer.exec();
    };
    m_fnLastRuns = [](CLastRunsDlg& dialog) { dialog.exec(); };
    m_notifier = new CRunNotifier(this);
    m_notifier->m_fnOpen = [this](const std::string& path) {
        // The notice was clicked elsewhere on the desktop: the window comes
        // forward with the record over it.
        raise();
        activateWindow();
        m_fnViewer(path);
    };
}

void CMirrorDlg::SetViewerFn(ViewerFn fn) { m_fnViewer = std::move(fn); }

void CMirrorDlg::ShowRecordLink(const std::string& recordPath, const std::string& warning) {
    m_strRecordPath = recordPath;
    if (m_linkRecord == nullptr) return;
    if (!warning.empty()) {
        m_linkRecord->setText(tr("No record of this run: %1").arg(FromEngineText(warning).toHtmlEscaped()));
    } else if (!recordPath.empty()) {
        m_linkRecord->setText(QStringLiteral("<a href=\"record\">") + tr("Show report").toHtmlEscaped() +
                              QStringLiteral("</a>"));
    } else {
        m_linkRecord->clear();
    }
}

QString CMirrorDlg::RecordLinkText() const {
    if (m_linkRecord == nullptr) return {};
    // The text a user reads, without the link's markup.
    QString text = m_linkRecord->text();
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    return text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""));
}

void CMirrorDlg::OnShowReport() {
    if (!m_strRecordPath.empty()) m_fnViewer(m_strRecordPath);
}

void CMirrorDlg::OnLastRuns() {
    const std::string source = QFile::encodeName(m_comboSource->currentText()).toStdString();
    const std::string dest = QFile::encodeName(m_comboDest->currentText()).toStdString();
    CLastRunsDlg dialog(m_logic.LastRuns(source, dest),
                        m_comboSource->currentText() + QStringLiteral(" \u2192 ") + m_comboDest->currentText(), this);
    dialog.m_fnOpen = m_fnViewer;
    m_fnLastRuns(dialog);
}

bool CMirrorDlg::IsActiveWindow() const { return isActiveWindow(); }

void CMirrorDlg::ShowNotice(const RunNotice& notice) {
    m_notifier->Show(FromEngineText(notice.m_strTitle), FromEngineText(notice.m_strBody), notice.m_strRecordPath);
}

}  // namespace tessik
