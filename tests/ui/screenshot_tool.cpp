// Shows the main window on a sample tree, presses "COPY" and saves a picture
// of the window mid-run. Used by scripts/screenshot; not a test.
//   tessik_screenshot SOURCE DEST OUTPUT.png
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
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
        // Wait for a tick that shows the run under way: files counted, some
        // copied, the speed known.
        auto* poll = new QTimer(&dialog);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(poll, &QTimer::timeout, &dialog, [&, poll, clock] {
            tessik::CMirrorEngine& engine = dialog.Engine();
            const bool underWay = engine.m_nCopied > 0 && engine.m_nBytesPerSec > 0 && engine.m_nFilePos > 0 &&
                                  engine.m_nBytesCopied * 5 < engine.m_nBytesTotal * 4 && clock.elapsed() > 1000;
            if (underWay || clock.elapsed() > 20000 || !dialog.IsRunOpen()) {
                poll->stop();
                QTimer::singleShot(350, &dialog, [&] {
                    status = dialog.grab().save(output) ? 0 : 1;
                    dialog.close();
                });
            }
        });
        poll->start(50);
    });
    dialog.exec();
    return status;
}
