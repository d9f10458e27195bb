// The window speaks the desktop's language: Japanese on a Japanese desktop,
// English elsewhere; Qt's own buttons follow. Each run of this program
// names the language it expects in TESSIK_EXPECT_LANGUAGE ("ja" or "en"),
// and CMake runs it at LANGUAGE=ja LC_ALL=ja_JP.UTF-8, at en_US.UTF-8 and
// at fr_FR.UTF-8 (a language the window has no texts for: English).
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

#include "ui/about_box.h"
#include "ui/folder_picker.h"
#include "ui/message_box.h"
#include "ui/mirror_dlg.h"
#include "ui/translations.h"
#include "ui_test_main.h"

using namespace tessik;

namespace {

// Anything but "ja" counts as English here, an unset variable too. initTestCase refuses such
// values, so the tests can rely on the answer.
bool ExpectJapanese() { return qgetenv("TESSIK_EXPECT_LANGUAGE") == "ja"; }

// Both texts are given at each call, so a check names what it expects in either language and the
// same test serves all the runs.
QString Expected(const char* japanese, const char* english) {
    return ExpectJapanese() ? QString::fromUtf8(japanese) : QString::fromUtf8(english);
}

// The text of a control of the main window, whatever its kind.
QString ControlText(QWidget* w) {
    // Check boxes and push buttons both come under QAbstractButton. The text is returned with its
    // mnemonic marks, so "&COPY" is compared with the "&". A null widget passes all three casts
    // and gives "(no text)".
    if (auto* box = qobject_cast<QGroupBox*>(w)) return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    return QStringLiteral("(no text)");
}

// The unnamed controls (id -1) of a kind, top to bottom, left to right.
template <typename T>
QList<QWidget*> UnnamedInReadingOrder(QWidget& dialog) {
    // These controls share the id -1, so Control() cannot tell them apart and their place in the
    // window has to serve.
    QList<QWidget*> found;
    // A widget without the property reads as 0, not -1, so helper widgets that Qt makes itself are
    // not picked up.
    for (T* w : dialog.findChildren<T*>())
        if (w->property(kDialogIdProperty).toInt() == -1) found << w;
    // Pairs compare y first and x only when y is equal: (y 10, x 200) comes before (y 20, x 5).
    // Controls of one row must share the same y exactly to be ordered by x.
    std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    return found;
}

}  // namespace

// One program run covers one language. What the tests expect comes from the environment, and the
// translators installed in initTestCase stay in place for all of them.
class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this first and skips the other tests if it fails, so a wrong environment shows
    // up as one clear message and not as many wrong texts.
    void initTestCase() {
        const QByteArray expected = qgetenv("TESSIK_EXPECT_LANGUAGE");
        QVERIFY2(expected == "ja" || expected == "en", "set TESSIK_EXPECT_LANGUAGE to ja or en");
        // Compares the language the program picks from the system locale with the one the
        // environment announces. They differ, for example, when the Japanese locale is not
        // installed.
        QCOMPARE(WindowLanguageOf(QLocale::system()) == WindowLanguage::Japanese, ExpectJapanese());
        QVERIFY(InstallAppTranslations(*QCoreApplication::instance()));
        // Qt's built-in texts are English already, so its translation is required only for the
        // Japanese run.
        const bool qtTranslated = InstallQtTranslations(*QCoreApplication::instance());
        if (ExpectJapanese()) QVERIFY(qtTranslated);
    }

    // Supplies the rows for languageOfTheLocale. The locales are passed by name, so the results
    // are the same whatever language the desktop has.
    void languageOfTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("japanese");
        QTest::newRow("ja_JP") << "ja_JP" << true;
        QTest::newRow("ja") << "ja" << true;
        QTest::newRow("en_US") << "en_US" << false;
        QTest::newRow("de_DE") << "de_DE" << false;
        QTest::newRow("C") << "C" << false;
    }
    void languageOfTheLocale() {
        QFETCH(QString, locale);
        QFETCH(bool, japanese);
        QCOMPARE(WindowLanguageOf(QLocale(locale)) == WindowLanguage::Japanese, japanese);
    }

    void mainWindowControls() {
        CMirrorDlg dialog;
        const QList<QWidget*> frames = UnnamedInReadingOrder<QGroupBox>(dialog);
        const QList<QWidget*> labels = UnnamedInReadingOrder<QLabel>(dialog);
        // The rows below use positions 0 and 5. Checking the count first makes an added or removed
        // label fail here, before a position points to another control.
        QCOMPARE(labels.size(), 6);
        struct Row {
            const char* what;
            QWidget* control;
            const char* japanese;
            const char* english;
        };
        // value() gives null for a position that is not there, where at() would stop the program.
        // The loop then reports the missing control by its name in "what".
        const Row rows[] = {
            {"copy button", dialog.Control(kIdCopy), "COPY", "&COPY"},
            {"browse button", dialog.Control(kIdBrowseSource), "参照", "B&rowse..."},
            {"source frame", frames.value(0), "コピー元", "&Source folder"},
            {"purge check box", dialog.Control(kIdDeleteExtra), "コピー元に無いファイルを削除する",
             "De&lete files not in the source"},
            {"security check box", dialog.Control(kIdCopySecurity), "セキュリティー情報もコピーする",
             "Copy securit&y information"},
            {"first counter label", labels.value(0), "チェックしたファイル数", "Files checked"},
            {"speed label", labels.value(5), "転送速度", "Speed"},
        };
        for (const Row& row : rows) {
            QVERIFY2(row.control, row.what);
            QCOMPARE(ControlText(row.control), Expected(row.japanese, row.english));
        }
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tessik"));
        // The mnemonics tried below belong to the English texts; the Japanese frame text checked
        // above has none.
        if (ExpectJapanese()) return;
        // The English frames' mnemonics reach the fields they frame.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The destination goes first, so that the focus has to move both times. Were the source
        // field focused from the start, Alt+S alone would prove nothing.
        QTest::keyClick(&dialog, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(dialog.Control(kIdComboDest)->hasFocus());
        QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(dialog.Control(kIdComboSource)->hasFocus());
    }

    void aboutBoxAndContextMenu() {
        CAboutBox about;
        QCOMPARE(about.windowTitle(), Expected("Tessikのﾊﾞｰｼﾞｮﾝ情報", "About Tessik"));
        QCOMPARE(qobject_cast<QLabel*>(about.Built().m_controls[2])->text(),
                 Expected("Tessik ｱﾌﾟﾘｹｰｼｮﾝ 1.0.0.1", "Tessik Application 1.0.0.1"));

        CMirrorDlg dialog;
        dialog.show();
        QStringList entries;
        // The menu runs its own event loop inside sendEvent(), which returns only when the menu
        // closes. The timer fires in that loop, reads the entries and closes the menu. If no menu
        // came up, entries stays empty and the comparison fails.
        QTimer::singleShot(100, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions()) entries << a->text();
                menu->close();
            }
        });
        // The event goes to a label, as a right click there would. A label that does not handle it
        // lets it pass up to the window.
        QWidget* label = dialog.Control(kIdTextDir);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(label, &event);
        // Only the first three entries are compared, so entries added after them do not disturb
        // the test.
        QCOMPARE(entries.mid(0, 3), (QStringList{Expected("Tessik のﾊﾞｰｼﾞｮﾝ情報(&A)...", "&About Tessik..."),
                                                 Expected("プレビュー(&P)...", "&Preview..."),
                                                 Expected("フィルター(&F)...", "&Filters...")}));
    }

    void pickerPromptAndButtons() {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        CMirrorDlg dialog;
        dialog.show();
        QString prompt, cancel, title;
        // click() below does not return while the picker is open, so this is set up beforehand and
        // runs inside the picker's event loop. reject() ends the picker, and the captured texts
        // are compared afterwards.
        QTimer::singleShot(200, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files) return;
            prompt = files->labelText(QFileDialog::LookIn);
            title = files->windowTitle();
            // Looks for the button in both languages, so that one in the wrong language is still
            // found and the failure message shows its text.
            for (QPushButton* b : files->findChildren<QPushButton*>())
                if (b->text().contains(QStringLiteral("キャンセル")) || b->text().contains(QStringLiteral("Cancel")))
                    cancel = b->text();
            files->reject();
        });
        qobject_cast<QComboBox*>(dialog.Control(kIdComboSource))->setEditText(tree.path());
        qobject_cast<QPushButton*>(dialog.Control(kIdBrowseSource))->click();
        QCOMPARE(prompt, Expected("コピー元フォルダーの選択", "Choose the source folder"));
        // On a Japanese desktop the title is expected in English and differs from the prompt; in
        // English both are the same text.
        QCOMPARE(title, Expected("Src Folder Select", "Choose the source folder"));
        QVERIFY2(cancel.contains(Expected("キャンセル", "Cancel")), qPrintable(cancel));
    }

    void messageBoxButtons() {
        QStringList texts;
        // Queued before the box opens, since ShowMessageBox() blocks until it is answered.
        // Clicking Cancel both closes the box and gives the answer compared below.
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            for (QAbstractButton* b : box->buttons()) texts << b->text();
            box->button(QMessageBox::Cancel)->click();
        });
        QCOMPARE(ShowMessageBox(nullptr, QStringLiteral("text"), PromptButtons::OkCancel), PromptAnswer::Cancel);
        // The texts are joined because the order of the buttons differs between desktops;
        // "contains" also allows for a mnemonic mark before the word.
        QVERIFY2(texts.join(u' ').contains(Expected("キャンセル", "Cancel")), qPrintable(texts.join(u' ')));
    }

    // The FIFO is the only item in the source, so the numbers in the end line are fixed: nothing
    // checked, to copy or copied, and one item passed over.
    void endOfRunReport() {
        // A FIFO is passed over and named in the report at the end.
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(QDir().mkpath(tree.filePath(QStringLiteral("src"))));
        QVERIFY(::mkfifo(QFile::encodeName(tree.filePath(QStringLiteral("src/pipe"))).constData(), 0644) == 0);
        CMirrorDlg dialog;
        dialog.SetStartPauseMillis(0);
        QStringList asked;
        dialog.SetMessageBoxFn([&](QWidget*, const QString& text, PromptButtons) {
            asked << text;
            return PromptAnswer::Ok;
        });
        dialog.show();
        qobject_cast<QComboBox*>(dialog.Control(kIdComboSource))->setEditText(tree.filePath(QStringLiteral("src")));
        qobject_cast<QComboBox*>(dialog.Control(kIdComboDest))->setEditText(tree.filePath(QStringLiteral("dst")));
        qobject_cast<QPushButton*>(dialog.Control(kIdCopy))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRunOpen(), 30000);
        // One box in all: the report of the FIFO. A question during the run would raise the count.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].startsWith(Expected("次の FIFO、ソケット、デバイスは飛ばしました",
                                              "These FIFOs, sockets and devices were passed over")),
                 qPrintable(asked[0]));
        const QString line = dialog.RunEndText();
        // The expected text stops just before the elapsed time, which differs from run to run,
        // hence startsWith. The newline in it is part of the window's text: the end line has two
        // rows.
        QVERIFY2(line.startsWith(Expected("完了（飛ばした項目があります）: チェック 0、コピー対象 0、コピー済み 0\n"
                                          "飛ばした項目 1、コピーした量 0 bytes、経過時間 ",
                                          "Finished, but some items were left out: 0 checked, 0 to copy, 0 copied\n"
                                          "1 passed over, 0 bytes copied in ")),
                 qPrintable(line));
    }
};

TESSIK_UI_TEST_MAIN(TranslationsTest)
#include "translations_test.moc"
