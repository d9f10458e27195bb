// What the shared window logic shows, put into the Qt window's controls: the
// start and running displays, the end display, the end-of-run line, the
// report, the message boxes, the timer and the wait for a stopping run.
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include "display_fit.h"
#include "mirror_dlg.h"
#include "engine/deletion_guard.h"
#include "engine/overwrite_guard.h"
#include "engine/progress_text.h"
#include "translations.h"
#include "ui_logic/run_end.h"
#include "ui_logic/report_text.h"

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
    SetBarValue(*m_progressTotal, view.m_total);
    SetElidedPath(*m_textDir, QString());
    SetBarValue(*m_progressFile, view.m_file);
    SetElidedPath(*m_textFile, QString());
    SetFittingText(*m_editChecked, QString::fromStdString(view.m_strChecked), m_fontBoxes);
    SetFittingText(*m_editToCopy, QString::fromStdString(view.m_strToCopy), m_fontBoxes);
    SetFittingText(*m_editCopied, QString::fromStdString(view.m_strCopied), m_fontBoxes);
    SetFittingText(*m_editRemain, QString::fromStdString(view.m_strRemain), m_fontBoxes);
    // Five-digit counts and a long ending make the line wider than the
    // window: a smaller font rather than a line cut off.
    SetFittingLines(*m_textRunEnd, QString::fromStdString(view.m_strLine), font());
}

void CMirrorDlg::ClearRunEnd() {
    m_textRunEnd->clear();
    ShowRecordLink({}, {});
}

void CMirrorDlg::SetCopyEnabled(bool enabled) {
    if (!enabled) {
        // A disabled "COPY" gives the focus away, to "EXIT": Enter would
        // then close the window once the run is over.
        m_bCopyHadFocus = m_buttonCopy->hasFocus();
        m_buttonCopy->setEnabled(false);
        return;
    }
    m_buttonCopy->setEnabled(true);
    // The focus comes back from "EXIT" (or from nowhere); a field the user
    // went on typing in keeps it.
    const QWidget* focus = focusWidget();
    if (m_bCopyHadFocus || !focus || focus == m_built.Control(kIdExit)) m_buttonCopy->setFocus(Qt::OtherFocusReason);
    m_bCopyHadFocus = false;
}

void CMirrorDlg::StartProgressTimer() { m_timer.start(); }

void CMirrorDlg::StopProgressTimer() { m_timer.stop(); }

void CMirrorDlg::ShowMessage(const std::string& text) { MessageBox(FromEngine(text), PromptButtons::Ok); }

void CMirrorDlg::ShowReport(const std::string& text, const std::string& whole) {
    m_fnReportBox(this, FromEngine(text), FromEngine(whole));
}

bool CMirrorDlg::AskOkCancel(const std::string& text) {
    return m_fnDeletionBox(this, FromEngine(text), PromptButtons::OkCancel) == PromptAnswer::Ok;
}

void CMirrorDlg::WaitUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    m_waitLoops.push_back(&loop);
    // Each wake ends the loop's round; the condition is looked at again.
    while (!done()) loop.exec();
    m_waitLoops.pop_back();
}

void CMirrorDlg::WakeWait() {
    // Queued to the GUI thread: a wake that comes before the wait's loop
    // runs waits in the queue for it. Every wait going on looks again, an
    // outer one once the inner has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            for (QEventLoop* loop : m_waitLoops) loop->quit();
        },
        Qt::QueuedConnection);
}

void CMirrorDlg::EndDialog() { QDialog::done(QDialog::Rejected); }

QString CMirrorDlg::RunEndText() const { return m_textRunEnd->text(); }

void CMirrorDlg::SetPhrases() {
    // The report and the deletion question are the shared window logic's,
    // in this window's translated words.
    ReportPhrases& phrases = m_logic.m_phrases;
    phrases.m_strUnreadable = tr("These folders could not be read; their contents were not mirrored:").toStdString();
    phrases.m_strSpecial = tr("These FIFOs, sockets and devices were passed over; they are not copied:").toStdString();
    phrases.m_strPassedOver =
        tr("These entries were passed over at a question; nothing was written to them:").toStdString();
    phrases.m_strRefused = tr("These entries were passed over because the destination cannot hold them:").toStdString();
    phrases.m_strDestNotes = tr("About the destination:").toStdString();
    phrases.m_fnMore = [this](std::size_t count) {
        return tr("\n… and %n more", nullptr, static_cast<int>(count)).toStdString();
    };
    RunEndPhrases& end = m_logic.m_runEndPhrases;
    end.m_fnHeading = [this](RunEndKind kind) {
        switch (kind) {
            case RunEndKind::Finished: return tr("Finished").toStdString();
            case RunEndKind::FinishedLeavingOut: return tr("Finished, but some items were left out").toStdString();
            case RunEndKind::StoppedByUser: return tr("Stopped by the user").toStdString();
            case RunEndKind::EndedByFailure: return tr("Ended by a failure").toStdString();
        }
        return std::string();
    };
    end.m_fnCounts = [this](const RunEndFacts& f) {
        return tr("%1 checked, %2 to copy, %3 copied").arg(f.m_nChecked).arg(f.m_nToCopy).arg(f.m_nCopied).toStdString();
    };
    end.m_fnWork = [this](const RunEndFacts& f) {
        QString text;
        if (f.m_nDeleted > 0) text += tr("%1 deleted").arg(f.m_nDeleted) + tr(", ");
        if (f.m_nMoved > 0) text += tr("%1 moved").arg(f.m_nMoved) + tr(", ");
        if (f.m_nMovedToBackup > 0) text += tr("%1 moved to the backup folder").arg(f.m_nMovedToBackup) + tr(", ");
        if (f.m_nPassedOver > 0) text += tr("%1 passed over").arg(f.m_nPassedOver) + tr(", ");
        text += tr("%1 copied in %2")
                    .arg(QString::fromStdString(FormatByteCount(f.m_nBytesCopied)),
                         QString::fromStdString(FormatTimeText(f.m_nElapsedSeconds)));
        return text.toStdString();
    };
    // The English window's speed box says its unit; the Japanese one keeps
    // the template's figure, its label telling what it is.
    m_logic.m_fnSpeedText =
        WindowLanguageOf(QLocale::system()) == WindowLanguage::English ? FormatSpeedWithUnit : FormatSpeedText;
    m_logic.m_fnDeletionQuestion = [this](const ActionTotals& t, const CopyRequest& request) {
        const QString source = FromEngine(request.m_strSource);
        const QString dest = FromEngine(request.m_strDest);
        QString text =
            t.m_nSourceRootEntries == 0 ? tr("The source folder %1 is empty.").arg(source) + QLatin1Char('\n') : QString();
        const bool deletes = IsLargeDeletion(t);
        if (deletes || !IsLargeOverwrite(t))
            text += tr("The run would delete %1 of the %2 entries of the destination folder %3 (%4 files, %5 folders).")
                        .arg(t.EntriesToDelete())
                        .arg(t.m_nDestEntries)
                        .arg(dest)
                        .arg(t.m_nFilesToDelete)
                        .arg(t.m_nFoldersToDelete);
        if (IsLargeOverwrite(t))
            text += (deletes ? QStringLiteral(" ") : QString()) +
                    tr("The run would overwrite %1 of the %2 files of the destination folder %3.")
                        .arg(t.m_nFilesToUpdate)
                        .arg(t.m_nDestFiles)
                        .arg(dest);
        // Why so much changed, in the words tessik-mirror uses too.
        switch (CauseOfChanges(t)) {
            case ChangeCause::HourShift:
                text += QLatin1Char(' ') + tr("Every changed file differs from its copy by a whole number of hours: that is "
                                              "what a change of time zone or daylight-saving time looks like, not new "
                                              "content. --time-shift-ok takes such times as equal.");
                break;
            case ChangeCause::LooksEncrypted:
                text += QLatin1Char(' ') +
                        (t.m_nNewExtension * 2 > t.m_nFilesToUpdate + t.m_nFilesToCreate
                             ? tr("Most changed files have a new extension that their copies do not have: the source "
                                  "looks encrypted (as ransomware leaves it). Nothing has been written.")
                             : tr("The changed files' content cannot be told from random data: the source looks "
                                  "encrypted (as ransomware leaves it). Nothing has been written."));
                break;
            case ChangeCause::None: break;
        }
        text += QLatin1Char('\n') + (deletes || !IsLargeOverwrite(t)
                                         ? tr("Delete them? Cancel ends the run with nothing written.")
                                         : tr("Overwrite them? Cancel ends the run with nothing written."));
        return QFile::encodeName(text).toStdString();
    };
}

}  // namespace tessik
