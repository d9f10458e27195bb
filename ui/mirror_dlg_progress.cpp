// The progress tick of the main window: every 300 ms of a run it copies the
// engine's run state into the controls; the first tick after the stop flag
// is set finishes the run once both threads have ended.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "display_fit.h"
#include "mirror_dlg.h"
#include "run_end.h"
#include "ui_logic/run_report.h"

namespace tessik {
namespace {

QString Number(std::int32_t n) { return QString::number(n); }

QString FromEngine(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

}  // namespace

void CMirrorDlg::OnProgressTimer() {
    const ProgressSnapshot progress = m_engine.Progress();
    if (!progress.m_bStopped) {
        RunningTick(progress);
        return;
    }
    // Waiting here for the threads would keep a prompt of the copy thread
    // from being shown; the tick polls instead until both have ended.
    if (m_engine.IsRunFinished()) FinishRun(true);
}

void CMirrorDlg::RunningTick(const ProgressSnapshot& progress) {
    SetBarValue(*m_progressTotal, progress.m_total);
    SetElidedPath(*m_textDir, FromEngine(progress.m_strDirText));
    SetBarValue(*m_progressFile, progress.m_file);
    SetElidedPath(*m_textFile, FromEngine(progress.m_strFileText));

    SetFittingText(*m_editChecked, Number(progress.m_nChecked), m_fontBoxes);
    SetFittingText(*m_editToCopy, Number(progress.m_nToCopy), m_fontBoxes);
    SetFittingText(*m_editCopied, Number(progress.m_nCopied), m_fontBoxes);
    SetFittingText(*m_editElapsed, QString::fromStdString(progress.m_strElapsed), m_fontBoxes);
    // Both are empty until the first copy has been measured.
    SetFittingText(*m_editRemain, QString::fromStdString(progress.m_strRemain), m_fontBoxes);
    SetFittingText(*m_editSpeed, QString::fromStdString(progress.m_strSpeed), m_fontBoxes);
}

void CMirrorDlg::FinishRun(bool report) {
    if (!m_bRunOpen) return;
    m_timer.stop();
    m_engine.JoinThreads();
    m_bRunOpen = false;

    const RunReport result = m_engine.Report();
    const BarValue full{kBarRangeIdle, kBarRangeIdle};
    SetBarValue(*m_progressTotal, full);
    SetElidedPath(*m_textDir, QString());
    SetBarValue(*m_progressFile, full);
    SetElidedPath(*m_textFile, QString());
    SetFittingText(*m_editChecked, Number(result.m_nChecked), m_fontBoxes);
    SetFittingText(*m_editToCopy, Number(result.m_nToCopy), m_fontBoxes);
    SetFittingText(*m_editCopied, Number(result.m_nCopied), m_fontBoxes);
    m_buttonCopy->setEnabled(true);
    ShowRunEnd(result);

    if (report) ReportRunProblems(result);
}

QString CMirrorDlg::RunEndText() const { return m_textRunEnd->text(); }

void CMirrorDlg::ShowRunEnd(const RunReport& result) {
    const QString counts = tr("%1 checked, %2 to copy, %3 copied")
                               .arg(result.m_nChecked)
                               .arg(result.m_nToCopy)
                               .arg(result.m_nCopied);
    QString text;
    switch (KindOfRunEnd(result, m_bUserStop)) {
        case RunEndKind::Finished: text = tr("Finished: %1"); break;
        case RunEndKind::FinishedLeavingOut: text = tr("Finished, but some items were left out: %1"); break;
        case RunEndKind::StoppedByUser: text = tr("Stopped by the user: %1"); break;
        case RunEndKind::EndedByFailure: text = tr("Ended by a failure: %1"); break;
    }
    m_textRunEnd->setText(text.arg(counts));
}

void CMirrorDlg::ReportRunProblems(const RunReport& result) {
    if (!result.m_strThreadError.empty())
        MessageBox(QString::fromLocal8Bit(result.m_strThreadError.c_str()), PromptButtons::Ok);
    // The report is the shared window logic's, in this window's words.
    ReportPhrases phrases;
    phrases.m_strUnreadable = tr("These folders could not be read; their contents were not mirrored:").toStdString();
    phrases.m_strSpecial = tr("These FIFOs, sockets and devices were passed over; they are not copied:").toStdString();
    phrases.m_fnMore = [this](std::size_t count) {
        return tr("\n… and %n more", nullptr, static_cast<int>(count)).toStdString();
    };
    const std::string text = RunReportText(result, phrases);
    if (!text.empty()) MessageBox(FromEngine(text), PromptButtons::Ok);
}

}  // namespace tessik
