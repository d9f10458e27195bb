// The progress tick of the main window: every 300 ms of a run it copies the
// engine's run state into the controls; the first tick after the stop flag
// is set finishes the run once both threads have ended.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <ctime>

#include "engine/progress_text.h"
#include "mirror_dlg.h"
#include "platform/file_exception.h"

namespace tessik {
namespace {

void SetBar(QProgressBar& bar, int range, int pos) {
    bar.setRange(0, std::max(range, 0));
    // A file that grew since the scan can carry the position past the end.
    bar.setValue(std::clamp(pos, 0, std::max(range, 0)));
}

QString Number(std::int32_t n) { return QString::number(n); }

}  // namespace

void CMirrorDlg::OnProgressTimer() {
    if (m_engine.m_bStopped == 0) {
        RunningTick();
        return;
    }
    // Waiting here for the threads would keep a prompt of the copy thread
    // from being shown; the tick polls instead until both have ended.
    if (m_engine.IsRunFinished()) FinishRun(true);
}

void CMirrorDlg::RunningTick() {
    const std::int64_t scale = std::max<std::int64_t>(m_engine.m_nScale.load(), 1);
    const std::int64_t total = m_engine.m_nBytesTotal.load();
    const std::int64_t copied = m_engine.m_nBytesCopied.load();
    m_engine.m_nTotalRange = static_cast<std::int32_t>(total / scale);
    m_engine.m_nTotalPos = static_cast<std::int32_t>(copied / scale);

    QString dirText, fileText;
    {
        std::lock_guard lock(m_engine.m_statusLock);
        dirText = QFile::decodeName(QByteArray::fromStdString(m_engine.m_strDirText));
        fileText = QFile::decodeName(QByteArray::fromStdString(m_engine.m_strFileText));
    }
    SetBar(*m_progressTotal, m_engine.m_nTotalRange, m_engine.m_nTotalPos);
    m_textDir->setText(dirText);
    SetBar(*m_progressFile, m_engine.m_nFileRange, m_engine.m_nFilePos);
    m_textFile->setText(fileText);

    m_editChecked->setText(Number(m_engine.m_nChecked));
    m_editToCopy->setText(Number(m_engine.m_nToCopy));
    m_editCopied->setText(Number(m_engine.m_nCopied));

    const auto elapsed = static_cast<std::int32_t>(static_cast<TimeValue>(std::time(nullptr)) - m_engine.m_tStart.load());
    m_editElapsed->setText(QString::fromStdString(FormatTimeText(elapsed)));

    const std::uint32_t speed = m_engine.m_nBytesPerSec.load();
    if (speed != 0) {
        m_editRemain->setText(QString::fromStdString(FormatTimeText(RemainingSeconds(total, copied, speed))));
        m_editSpeed->setText(QString::fromStdString(FormatSpeedText(speed)));
    } else {
        m_editRemain->clear();
        m_editSpeed->clear();
    }
}

void CMirrorDlg::FinishRun(bool report) {
    if (!m_bRunOpen) return;
    m_timer.stop();
    m_engine.JoinThreads();
    m_bRunOpen = false;

    SetBar(*m_progressTotal, kBarRangeIdle, kBarRangeIdle);
    m_textDir->clear();
    SetBar(*m_progressFile, kBarRangeIdle, kBarRangeIdle);
    m_textFile->clear();
    m_editChecked->setText(Number(m_engine.m_nChecked));
    m_editToCopy->setText(Number(m_engine.m_nToCopy));
    m_editCopied->setText(Number(m_engine.m_nCopied));
    m_buttonCopy->setEnabled(true);

    if (report) ReportRunProblems();
}

void CMirrorDlg::ReportRunProblems() {
    const std::string threadError = m_engine.ThreadStartError();
    if (!threadError.empty()) MessageBox(QString::fromLocal8Bit(threadError.c_str()), PromptButtons::Ok);

    constexpr std::size_t kShown = 20;
    auto more = [this](std::size_t count) {
        return count > kShown ? tr("\n… and %n more", nullptr, static_cast<int>(count - kShown)) : QString();
    };
    QString text;
    const std::vector<UnreadableDir> dirs = m_engine.UnreadableDirs();
    if (!dirs.empty()) {
        text = tr("These folders could not be read; their contents were not mirrored:");
        for (std::size_t i = 0; i < dirs.size() && i < kShown; ++i) {
            const QString reason = QString::fromLocal8Bit(SystemErrorText(dirs[i].m_nError).c_str());
            text += QStringLiteral("\n%1 (%2)").arg(QFile::decodeName(QByteArray::fromStdString(dirs[i].m_strPath)),
                                                   reason.isEmpty() ? QString::number(dirs[i].m_nError) : reason);
        }
        text += more(dirs.size());
    }
    const std::vector<std::string> specials = m_engine.SpecialFiles();
    if (!specials.empty()) {
        if (!text.isEmpty()) text += QStringLiteral("\n\n");
        text += tr("These FIFOs, sockets and devices were passed over; they are not copied:");
        for (std::size_t i = 0; i < specials.size() && i < kShown; ++i)
            text += QLatin1Char('\n') + QFile::decodeName(QByteArray::fromStdString(specials[i]));
        text += more(specials.size());
    }
    if (!text.isEmpty()) MessageBox(text, PromptButtons::Ok);
}

}  // namespace tessik
