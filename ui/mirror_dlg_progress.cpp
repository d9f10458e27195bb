// What the shared window logic shows, put into the Qt window's controls: the
// start and running displays, the end display, the end-of-run line, the
// report, the message boxes, the timer and the wait for a stopping run.
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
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

QString FromEngine(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }

}  // namespace

void CMirrorDlg::OnProgressTimer() { m_logic.OnProgressTimer(); }

void CMirrorDlg::ShowProgress(const ProgressView& view) {
    SetBarValue(*m_progressTotal, view.m_total);
    SetElidedPath(*m_textDir, FromEngine(view.m_strDirText));
    SetBarValue(*m_progressFile, view.m_file);
    SetElidedPath(*m_textFile, FromEngine(view.m_strFileText));
    SetFittingText(*m_editChecked, QString::fromStdString(view.m_strChecked), m_fontBoxes);
    SetFittingText(*m_editToCopy, QString::fromStdString(view.m_strToCopy), m_fontBoxes);
    SetFittingText(*m_editCopied, QString::fromStdString(view.m_strCopied), m_fontBoxes);
    SetFittingText(*m_editElapsed, QString::fromStdString(view.m_strElapsed), m_fontBoxes);
    // Both are empty until the first copy has been measured.
    SetFittingText(*m_editRemain, QString::fromStdString(view.m_strRemain), m_fontBoxes);
    SetFittingText(*m_editSpeed, QString::fromStdString(view.m_strSpeed), m_fontBoxes);
}

void CMirrorDlg::ShowEnd(const EndView& view) {
    const BarValue full{kBarRangeIdle, kBarRangeIdle};
    SetBarValue(*m_progressTotal, full);
    SetElidedPath(*m_textDir, QString());
    SetBarValue(*m_progressFile, full);
    SetElidedPath(*m_textFile, QString());
    SetFittingText(*m_editChecked, QString::fromStdString(view.m_strChecked), m_fontBoxes);
    SetFittingText(*m_editToCopy, QString::fromStdString(view.m_strToCopy), m_fontBoxes);
    SetFittingText(*m_editCopied, QString::fromStdString(view.m_strCopied), m_fontBoxes);
}

void CMirrorDlg::SetCopyEnabled(bool enabled) { m_buttonCopy->setEnabled(enabled); }

void CMirrorDlg::StartProgressTimer() { m_timer.start(); }

void CMirrorDlg::StopProgressTimer() { m_timer.stop(); }

void CMirrorDlg::ShowMessage(const std::string& text) { MessageBox(FromEngine(text), PromptButtons::Ok); }

bool CMirrorDlg::AskOkCancel(const std::string& text) {
    return MessageBox(FromEngine(text), PromptButtons::OkCancel) == PromptAnswer::Ok;
}

void CMirrorDlg::WaitUntil(const std::function<bool()>& done) {
    if (done()) return;
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&done, &loop] {
        if (done()) loop.quit();
    });
    poll.start(20);
    loop.exec();
}

void CMirrorDlg::EndDialog() { QDialog::done(QDialog::Rejected); }

void CMirrorDlg::RunFinished(const RunReport& report, bool stopAskedByUser) { ShowRunEnd(report, stopAskedByUser); }

QString CMirrorDlg::RunEndText() const { return m_textRunEnd->text(); }

void CMirrorDlg::ShowRunEnd(const RunReport& result, bool stopAskedByUser) {
    const QString counts = tr("%1 checked, %2 to copy, %3 copied")
                               .arg(result.m_nChecked)
                               .arg(result.m_nToCopy)
                               .arg(result.m_nCopied);
    QString text;
    switch (KindOfRunEnd(result, stopAskedByUser)) {
        case RunEndKind::Finished: text = tr("Finished: %1"); break;
        case RunEndKind::FinishedLeavingOut: text = tr("Finished, but some items were left out: %1"); break;
        case RunEndKind::StoppedByUser: text = tr("Stopped by the user: %1"); break;
        case RunEndKind::EndedByFailure: text = tr("Ended by a failure: %1"); break;
    }
    m_textRunEnd->setText(text.arg(counts));
}

void CMirrorDlg::SetPhrases() {
    // The report and the deletion question are the shared window logic's,
    // in this window's translated words.
    ReportPhrases& phrases = m_logic.m_phrases;
    phrases.m_strUnreadable = tr("These folders could not be read; their contents were not mirrored:").toStdString();
    phrases.m_strSpecial = tr("These FIFOs, sockets and devices were passed over; they are not copied:").toStdString();
    phrases.m_strPassedOver =
        tr("These entries were passed over at a question; they were left as they are:").toStdString();
    phrases.m_fnMore = [this](std::size_t count) {
        return tr("\n… and %n more", nullptr, static_cast<int>(count)).toStdString();
    };
    m_logic.m_fnDeletionQuestion = [this](const ActionTotals& t, const CopyRequest& request) {
        const QString source = FromEngine(request.m_strSource);
        const QString dest = FromEngine(request.m_strDest);
        QString text =
            t.m_nSourceRootEntries == 0 ? tr("The source folder %1 is empty.").arg(source) + QLatin1Char('\n') : QString();
        text += tr("The run would delete %1 of the %2 entries of the destination folder %3 (%4 files, %5 folders).")
                    .arg(t.EntriesToDelete())
                    .arg(t.m_nDestEntries)
                    .arg(dest)
                    .arg(t.m_nFilesToDelete)
                    .arg(t.m_nFoldersToDelete);
        text += QLatin1Char('\n') + tr("Delete them? Cancel ends the run with nothing written.");
        return QFile::encodeName(text).toStdString();
    };
}

}  // namespace tessik
