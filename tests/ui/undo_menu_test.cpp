// The window's context menu offers "Undo last run" only while the
// destination in its field had a last run with a journal not yet undone;
// chosen and answered OK, the run is undone.
#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <fstream>

#include "engine/mirror_engine.h"
#include "tests/support/scripted_prompt.h"
#include "engine/undo_index.h"
#include "ui/mirror_dlg.h"
#include "ui_logic/control_ids.h"
#include "ui_test_main.h"

using namespace tessik;

namespace {

// The stream is a temporary, so the file is flushed and closed before the call returns; a file
// already there is replaced.
void Write(const QString& path, const char* text) {
    QDir().mkpath(QFileInfo(path).path());
    std::ofstream(QFile::encodeName(path).toStdString()) << text;
}

// The context menu's entries as it opens over the window, and the one to
// choose (none: it closes).
QStringList OpenMenu(CMirrorDlg& dialog, const QString& choose = {}) {
    QStringList entries;
    // Armed before the event is sent, because it has to fire while sendEvent is still inside the
    // menu's own event loop. The lambda refers to entries and choose in this stack frame, so it
    // must run before the function returns.
    QTimer::singleShot(100, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QAction* chosen = nullptr;
            for (QAction* a : menu->actions()) {
                entries << a->text();
                if (a->text() == choose) chosen = a;
            }
            // Either branch ends the popup, which lets the sendEvent below return.
            if (chosen) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        }
    });
    QWidget* label = dialog.Control(kIdTextDir);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &event);
    return entries;
}

}  // namespace

// One slot walks a single destination through its states: no run yet, a run with a journal,
// another folder in the field, undone. The order matters, since each check relies on what the
// steps before left on disk.
class UndoMenuTest : public QObject {
    Q_OBJECT
private slots:
    void offeredOnlyWithAJournalAndUndoes() {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const QString src = tree.filePath("src"), dst = tree.filePath("dst"), bak = tree.filePath("bak");
        Write(src + "/new.txt", "new");
        Write(dst + "/gone.txt", "gone");
        const QString undo = QStringLiteral("&Undo last run...");

        CMirrorDlg dialog;
        QStringList asked;
        // Stands in for the real message box, which would block the test; it answers OK to
        // everything and keeps the texts in order.
        dialog.SetMessageBoxFn([&](QWidget*, const QString& text, PromptButtons) {
            asked << text;
            return PromptAnswer::Ok;
        });
        dialog.show();
        qobject_cast<QComboBox*>(dialog.Control(kIdComboDest))->setCurrentText(dst);
        QVERIFY(!OpenMenu(dialog).contains(undo));

        {
            // A run with a backup folder, as tessik-mirror --delete --backup-dir makes it.
            test::ScriptedPrompt prompt({}, PromptAnswer::Cancel);
            CMirrorEngine engine(prompt);
            RunOptions options;
            options.m_strSource = QFile::encodeName(src).toStdString();
            options.m_strDest = QFile::encodeName(dst).toStdString();
            options.m_bDeleteExtra = true;
            options.m_strBackupDir = QFile::encodeName(bak).toStdString();
            options.m_nStartPauseMillis = 0;
            // The callback holds its own copies of both strings, so it does not depend on options.
            // It ties the backup folder to the destination once the journal is opened.
            const std::string dest = options.m_strDest, backup = options.m_strBackupDir;
            options.m_fnJournalOpened = [dest, backup](const std::string&) { NoteJournalFolder(dest, backup); };
            engine.StartRun(options);
            // Each call waits up to 100 ms, and the loop repeats until the run has ended. The
            // threads are joined before engine, and then prompt, go out of scope.
            while (!engine.WaitForRunEnd(std::chrono::milliseconds(100))) {
            }
            engine.JoinThreads();
        }
        QVERIFY(QFile::exists(dst + "/new.txt"));
        QVERIFY(OpenMenu(dialog).contains(undo));
        qobject_cast<QComboBox*>(dialog.Control(kIdComboDest))->setCurrentText(src);
        QVERIFY2(!OpenMenu(dialog).contains(undo), "another folder in the field: nothing to undo there");
        qobject_cast<QComboBox*>(dialog.Control(kIdComboDest))->setCurrentText(dst);

        OpenMenu(dialog, undo);
        // Spins the event loop until both texts have arrived: first the question, then the report
        // of the result.
        QTRY_COMPARE(asked.size(), 2);
        QVERIFY2(asked[0].contains(QStringLiteral("remove new.txt")), qPrintable(asked[0]));
        QVERIFY2(asked[1].contains(QStringLiteral("was undone")), qPrintable(asked[1]));
        // Both halves of the run are reversed: the copied new.txt is gone, and gone.txt, deleted
        // as an extra, is back.
        QVERIFY(!QFile::exists(dst + "/new.txt"));
        QVERIFY(QFile::exists(dst + "/gone.txt"));
        QVERIFY2(!OpenMenu(dialog).contains(undo), "undone: not offered again");
    }
};

TESSIK_UI_TEST_MAIN(UndoMenuTest)
#include "undo_menu_test.moc"
