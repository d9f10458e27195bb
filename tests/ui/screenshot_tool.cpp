// Shows the main window on a sample tree, presses "COPY" and saves a picture
// of the window: mid-run, or at one of the ways a run ends. Used by
// scripts/screenshot and scripts/screenshot-endings; not a test.
//   tessik_screenshot SOURCE DEST OUTPUT.png [finished|stopped|failed]
// "finished" waits for the run's end (a source with a FIFO ends with items
// passed over); "stopped" presses "EXIT" mid-run; "failed" answers every
// question with the answer that ends the run.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ui/mirror_dlg.h"
#include "ui/translations.h"

namespace {

// Root reads files whatever their mode: for "failed", the run must meet a
// file it cannot read, so the two capabilities that let root are given up
// before any thread starts.
void DropPermissionOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
    syscall(SYS_capset, &header, data);
}

}  // namespace

int main(int argc, char** argv) {
    const char* ending = argc == 5 ? argv[4] : "";
    const bool midRun = *ending == '\0';
    const bool stop = std::strcmp(ending, "stopped") == 0;
    const bool fail = std::strcmp(ending, "failed") == 0;
    if (fail) DropPermissionOverride();
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vorne"));
    app.setApplicationName(QStringLiteral("tessik"));
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s SOURCE DEST OUTPUT.png [finished|stopped|failed]\n", argv[0]);
        return 2;
    }
    tessik::InstallQtTranslations(app);
    tessik::InstallAppTranslations(app);
    tessik::CMirrorDlg dialog;
    // The ticks start with the run, so that a stop comes before its end.
    if (stop) dialog.SetStartPauseMillis(0);
    // Every question is answered "go on" so the picture shows a plain run,
    // or, for a failure, with the answer that ends it.
    dialog.SetMessageBoxFn([fail](QWidget*, const QString& text, tessik::PromptButtons buttons) {
        std::fprintf(stderr, "prompt: %s\n", text.toLocal8Bit().constData());
        return fail ? tessik::StopAnswer(buttons) : tessik::SkipAnswer(buttons);
    });
    dialog.show();
    qobject_cast<QComboBox*>(dialog.Control(tessik::kIdComboSource))->setEditText(QString::fromLocal8Bit(argv[1]));
    qobject_cast<QComboBox*>(dialog.Control(tessik::kIdComboDest))->setEditText(QString::fromLocal8Bit(argv[2]));
    const QString output = QString::fromLocal8Bit(argv[3]);
    int status = 1;
    bool stopPressed = false;
    QTimer::singleShot(200, &dialog, [&] {
        qobject_cast<QPushButton*>(dialog.Control(tessik::kIdCopy))->click();
        // Mid-run, grab as soon as a tick has put a run under way on the
        // screen: files copied, the overall bar partly filled, the speed
        // known. "stopped" presses "EXIT" then.
        auto* poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, &dialog, [&, poll] {
            auto* bar = qobject_cast<QProgressBar*>(dialog.Control(tessik::kIdProgressTotal));
            auto* copied = qobject_cast<QLineEdit*>(dialog.Control(tessik::kIdEditCopied));
            auto* speed = qobject_cast<QLineEdit*>(dialog.Control(tessik::kIdEditSpeed));
            const bool underWay = dialog.IsRunOpen() && copied->text().toInt() > 0 && !speed->text().isEmpty() &&
                                  bar->maximum() > 0 && bar->value() * 10 > bar->maximum() * 2 &&
                                  bar->value() * 10 < bar->maximum() * 8;
            if (midRun && underWay) {
                poll->stop();
                status = dialog.grab().save(output) ? 0 : 1;
                dialog.close();
            } else if (stop && !stopPressed && dialog.IsRunOpen()) {
                // At once: a run from a page cache ends before its first tick.
                stopPressed = true;
                qobject_cast<QPushButton*>(dialog.Control(tessik::kIdExit))->click();
            } else if (!dialog.IsRunOpen()) {
                poll->stop();
                if (midRun || (stop && !stopPressed)) {
                    std::fprintf(stderr, "the run ended before a tick showed it under way\n");
                    status = 3;
                } else {
                    status = dialog.grab().save(output) ? 0 : 1;
                }
                dialog.close();
            }
        });
        poll->start(20);
    });
    dialog.exec();
    return status;
}
