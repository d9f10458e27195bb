// Shows the main window on a sample tree, presses "COPY" and saves a picture
// of the window mid-run. Used by scripts/screenshot; not a test.
//   tessik_screenshot SOURCE DEST OUTPUT.png
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "ui/mirror_dlg.h"
#include "ui/translations.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vorne"));
    app.setApplicationName(QStringLiteral("tessik"));
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE DEST OUTPUT.png\n", argv[0]);
        return 2;
    }
    tessik::InstallQtTranslations(app);
    tessik::InstallAppTranslations(app);
    tessik::CMirrorDlg dialog;
    // Every question is answered "go on" so the picture shows a plain run.
    dialog.SetMessageBoxFn([](QWidget*, const QString& text, tessik::PromptButtons buttons) {
        std::fprintf(stderr, "prompt: %s\n", text.toLocal8Bit().constData());
        return buttons == tessik::PromptButtons::AbortRetryIgnore ? tessik::PromptAnswer::Ignore
                                                                  : tessik::PromptAnswer::Ok;
    });
    dialog.show();
    qobject_cast<QComboBox*>(dialog.Control(tessik::kIdComboSource))->setEditText(QString::fromLocal8Bit(argv[1]));
    qobject_cast<QComboBox*>(dialog.Control(tessik::kIdComboDest))->setEditText(QString::fromLocal8Bit(argv[2]));
    const QString output = QString::fromLocal8Bit(argv[3]);
    int status = 1;
    QTimer::singleShot(200, &dialog, [&] {
        qobject_cast<QPushButton*>(dialog.Control(tessik::kIdCopy))->click();
        // Grab as soon as a tick has put a run under way on the screen:
        // files copied, the overall bar partly filled, the speed known.
        auto* poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, &dialog, [&, poll] {
            auto* bar = qobject_cast<QProgressBar*>(dialog.Control(tessik::kIdProgressTotal));
            auto* copied = qobject_cast<QLineEdit*>(dialog.Control(tessik::kIdEditCopied));
            auto* speed = qobject_cast<QLineEdit*>(dialog.Control(tessik::kIdEditSpeed));
            const bool underWay = dialog.IsRunOpen() && copied->text().toInt() > 0 && !speed->text().isEmpty() &&
                                  bar->maximum() > 0 && bar->value() * 10 > bar->maximum() * 2 &&
                                  bar->value() * 10 < bar->maximum() * 8;
            if (underWay) {
                poll->stop();
                status = dialog.grab().save(output) ? 0 : 1;
                dialog.close();
            } else if (!dialog.IsRunOpen()) {
                poll->stop();
                std::fprintf(stderr, "the run ended before a tick showed it under way\n");
                status = 3;
                dialog.close();
            }
        });
        poll->start(20);
    });
    dialog.exec();
    return status;
}
