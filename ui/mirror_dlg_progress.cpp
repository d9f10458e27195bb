// The progress tick of the main window: every 300 ms of a run it copies the
// engine's run state into the controls; the first tick after the stop flag
// is set finishes the run once both threads have ended.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "mirror_dlg.h"
#include "platform/file_exception.h"

namespace tessik {
namespace {

void SetBar(QProgressBar& bar, const BarValue& value) {
    bar.setRange(0, value.m_nRange);
    bar.setValue(value.m_nPos);
}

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
    SetBar(*m_progressTotal, progress.m_total);
    m_textDir->setText(FromEngine(progress.m_strDirText));
    SetBar(*m_progressFile, progress.m_file);
    m_textFile->setText(FromEngine(progress.m_strFileText));

    m_editChecked->setText(Number(progress.m_nChecked));
    m_editToCopy->setText(Number(progress.m_nToCopy));
    m_editCopied->setText(Number(progress.m_nCopied));
    m_editElapsed->setText(QString::fromStdString(progress.m_strElapsed));
    // Both are empty until the first copy has been measured.
    m_editRemain->setText(QString::fromStdString(progress.m_strRemain));
    m_editSpeed->setText(QString::fromStdString(progress.m_strSpeed));
}

void CMirrorDlg::FinishRun(bool report) {
    if (!m_bRunOpen) return;
    m_timer.stop();
    m_engine.JoinThreads();
    m_bRunOpen = false;

    const RunReport result = m_engine.Report();
    const BarValue full{kBarRangeIdle, kBarRangeIdle};
    SetBar(*m_progressTotal, full);
    m_textDir->clear();
    SetBar(*m_progressFile, full);
    m_textFile->clear();
    m_editChecked->setText(Number(result.m_nChecked));
    m_editToCopy->setText(Number(result.m_nToCopy));
    m_editCopied->setText(Number(result.m_nCopied));
    m_buttonCopy->setEnabled(true);

    if (report) ReportRunProblems(result);
}

void CMirrorDlg::ReportRunProblems(const RunReport& result) {
    if (!result.m_strThreadError.empty())
        MessageBox(QString::fromLocal8Bit(result.m_strThreadError.c_str()), PromptButtons::Ok);

    constexpr std::size_t kShown = 20;
    auto more = [this](std::size_t count) {
        return count > kShown ? tr("\n… and %n more", nullptr, static_cast<int>(count - kShown)) : QString();
    };
    QString text;
    const std::vector<UnreadableDir>& dirs = result.m_unreadableDirs;
    if (!dirs.empty()) {
        text = tr("These folders could not be read; their contents were not mirrored:");
        for (std::size_t i = 0; i < dirs.size() && i < kShown; ++i) {
            const QString reason = QString::fromLocal8Bit(SystemErrorText(dirs[i].m_nError).c_str());
            text += QStringLiteral("\n%1 (%2)").arg(FromEngine(dirs[i].m_strPath),
                                                   reason.isEmpty() ? QString::number(dirs[i].m_nError) : reason);
        }
        text += more(dirs.size());
    }
    const std::vector<std::string>& specials = result.m_specialFiles;
    if (!specials.empty()) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += tr("These FIFOs, sockets and devices were passed over; they are not copied:");
        for (std::size_t i = 0; i < specials.size() && i < kShown; ++i)
            text += QLatin1Char('\n') + FromEngine(specials[i]);
        text += more(specials.size());
    }
    if (!text.isEmpty()) MessageBox(text, PromptButtons::Ok);
}

}  // namespace tessik
