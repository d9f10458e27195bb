// The folder picker: the initial folder's normalisation, the trimming of a
// chosen folder, and the dialog itself (caption, prompt, selection, the hook
// that enables OK) driven on a real temporary tree.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "ui/folder_picker.h"
#include "ui/mirror_dlg.h"
#include "ui_test_main.h"

using namespace tessik;

namespace {

// Runs `check` on the folder dialog once it is open; `check` closes it.
void WhenDialogOpens(std::function<void(QFileDialog&)> check) {
    // Browse() blocks in the dialog's own event loop, so the check must be armed beforehand and
    // run from a timer inside that loop. The timer lives on the heap because this function returns
    // before the dialog opens.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before the check runs: checks wait with qWait(), which handles events, and a
        // timer still ticking would start the same check again inside itself. It is deleted later
        // because its own signal is still being delivered.
        poll->stop();
        poll->deleteLater();
        check(*dialog);
    });
    poll->start(20);
}

// Finds the button by its role, since its label can differ. This works on Qt's own dialog, whose
// parts are child widgets; returns null when there is no button box or no accepting button in it.
QAbstractButton* AcceptButton(QFileDialog& dialog) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    if (!box) return nullptr;
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
    return nullptr;
}

// Makes the entry `name` of the folder shown the current one, as a click on
// it in the list does.
void ClickEntry(QFileDialog& dialog, const QString& name) {
    // The object name Qt gives the list inside its own file dialog.
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (!view) return;
    QModelIndex found;
    // The file system model reads a folder in the background, so the entry may turn up only after
    // a while. The root index is fetched anew on each try because it changes with the folder
    // shown.
    const bool listed = QTest::qWaitFor([&] {
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex index = view->model()->index(row, 0, root);
            if (index.data().toString() == name) found = index;
        }
        return found.isValid();
    });
    // An entry that never appears leaves the selection alone; the caller then notices through its
    // own checks.
    if (listed) view->setCurrentIndex(found);
}

// Presses the dialog's OK button, as the user would.
void Accept(QFileDialog& dialog) {
    // click() does nothing on a disabled button, so a refused folder can't be accepted this way.
    // The fallback goes through QDialog because accept() is protected in QFileDialog; being
    // virtual, it still runs the file dialog's version.
    if (QAbstractButton* ok = AcceptButton(dialog)) ok->click();
    else static_cast<QDialog&>(dialog).accept();
}

// Picker with a hook whose verdict depends on the folder's name alone, so that a test can switch
// OK on and off by moving between two folders.
class CRefusingPicker : public CFolderPicker {
public:
    bool ValidateSelection(const QString& path, QString& status) override {
        // Noted before the verdict, so refused folders are on record too.
        m_seen << path;
        if (path.endsWith(QLatin1String("refused"))) {
            status = QStringLiteral("not this one");
            return false;
        }
        return true;
    }
    // Paths in the order the hook was asked about them; the last is the selection that decided the
    // state of OK.
    QStringList m_seen;
};

}  // namespace

// Tests the two path functions by table and the picker by driving the open dialog. The dialog
// tests arm WhenDialogOpens() first and then call Browse(), which returns once the armed check has
// closed the dialog; what the check stored in local variables is compared afterwards.
class FolderPickerTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the tests, which share these folders. Two names match the hook's verdicts,
    // and the third takes a name outside ASCII through the dialog.
    void initTestCase() {
        QVERIFY(m_tree.isValid());
        QVERIFY(QDir(m_tree.path()).mkpath(QStringLiteral("accepted")));
        QVERIFY(QDir(m_tree.path()).mkpath(QStringLiteral("refused")));
        QVERIFY(QDir(m_tree.path()).mkpath(QStringLiteral("データ")));
    }

    // One pass in a fixed order: first the white space at the end, then at most one separator.
    // "C:\dir\\" therefore keeps a backslash, and "/tmp/x /" keeps the blank that comes to light
    // when the slash goes.
    void normaliseInitialFolder_data() {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("backslash then spaces") << "C:\\dir\\  " << "C:\\dir";
        QTest::newRow("two backslashes keep one") << "C:\\dir\\\\" << "C:\\dir\\";
        QTest::newRow("slash") << "/tmp/x/" << "/tmp/x";
        QTest::newRow("drive root") << "C:\\" << "C:";
        QTest::newRow("every kind of white space") << "/tmp/x \t\n\v\f\r" << "/tmp/x";
        QTest::newRow("white space before the separator stays") << "/tmp/x /" << "/tmp/x ";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("plain") << "/tmp/データ" << "/tmp/データ";
    }
    void normaliseInitialFolder() {
        QFETCH(QString, initial);
        QFETCH(QString, normalised);
        QCOMPARE(CFolderPicker::NormaliseInitialFolder(initial), normalised);
    }

    // Unlike the initial folder, a chosen one loses any mix of blanks, tabs and separators at its
    // end, however many. The exception is a path made up of slashes, which must keep one: an empty
    // result would no longer name the root.
    void trimChosenPath_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("plain") << "/tmp/x" << "/tmp/x";
        QTest::newRow("slash") << "/tmp/x/" << "/tmp/x";
        QTest::newRow("blanks, tabs and backslashes") << "/tmp/x \t\\ " << "/tmp/x";
        QTest::newRow("drive root") << "C:\\" << "C:";
        QTest::newRow("root stays") << "/" << "/";
        QTest::newRow("root with more separators") << "//" << "/";
        QTest::newRow("Japanese name") << "/tmp/データ/" << "/tmp/データ";
    }
    void trimChosenPath() {
        QFETCH(QString, chosen);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimChosenPath(chosen), trimmed);
    }

    void browseShowsCaptionPromptAndInitialFolder() {
        const QString accepted = m_tree.filePath(QStringLiteral("accepted"));
        CFolderPicker picker;
        picker.m_strCaption = QStringLiteral("Src Folder Select");
        picker.m_strPrompt = QStringLiteral("コピー元フォルダーの選択");
        // Untidy on purpose: the blank and tab go first, then the slash, which leaves the plain
        // folder path.
        picker.m_strInitial = accepted + QStringLiteral("/ \t");
        QString title, prompt;
        QStringList selected;
        bool nonNative = false, dirsOnly = false;
        WhenDialogOpens([&](QFileDialog& d) {
            title = d.windowTitle();
            prompt = d.labelText(QFileDialog::LookIn);
            selected = d.selectedFiles();
            // The helpers above look for child widgets, so the test relies on Qt's own dialog
            // being used in place of the platform's.
            nonNative = d.testOption(QFileDialog::DontUseNativeDialog);
            dirsOnly = d.testOption(QFileDialog::ShowDirsOnly) && d.fileMode() == QFileDialog::Directory;
            // Accepted without touching the list, so the result must be the folder the dialog
            // started with.
            Accept(d);
        });
        QVERIFY(picker.Browse(nullptr));
        QCOMPARE(title, QStringLiteral("Src Folder Select"));
        QCOMPARE(prompt, QStringLiteral("コピー元フォルダーの選択"));
        QVERIFY(nonNative);
        QVERIFY(dirsOnly);
        // Browse() writes the normalised path back into the member, so the caller sees the changed
        // value afterwards.
        QCOMPARE(picker.m_strInitial, accepted);
        QCOMPARE(selected, QStringList{accepted});
        QCOMPARE(picker.m_strPath, accepted);
    }

    void emptyPromptShowsOpenAndCancelReturnsFalse() {
        CFolderPicker picker;
        QString prompt, title;
        WhenDialogOpens([&](QFileDialog& d) {
            prompt = d.labelText(QFileDialog::LookIn);
            title = d.windowTitle();
            d.reject();
        });
        QVERIFY(!picker.Browse(nullptr));
        // With no prompt set, the picker shows this word instead of an empty label.
        QCOMPARE(prompt, QStringLiteral("Open"));
        QVERIFY(title != QStringLiteral("Src Folder Select"));
        QVERIFY(picker.m_strInitial.isEmpty());
    }

    void rootThatIsNoFolderFails() {
        CFolderPicker picker;
        picker.m_strRoot = m_tree.filePath(QStringLiteral("missing"));
        // No check is armed here, so if a dialog did open, nothing would close it and the test
        // would hang instead of failing.
        QVERIFY(!picker.Browse(nullptr));  // returns without showing anything
    }

    void hookEnablesAndDisablesOk() {
        CRefusingPicker picker;
        picker.m_bStatusText = true;
        picker.m_strInitial = m_tree.filePath(QStringLiteral("refused"));
        // Both start with the opposite of what is expected, so a check that never ran can't pass.
        bool okAtRefused = true, okAtAccepted = false;
        QString statusAtRefused;
        WhenDialogOpens([&](QFileDialog& d) {
            // Gives the dialog's event loop time to settle the start selection and pass it to the
            // hook before the button is read.
            QTest::qWait(100);
            QAbstractButton* ok = AcceptButton(d);
            // Closing the dialog is needed even here, or Browse() would not return; the test then
            // fails on the values left as they were.
            if (!ok) return d.reject();
            okAtRefused = ok->isEnabled();
            if (auto* status = d.findChild<QLabel*>(QStringLiteral("tessikStatusText"))) statusAtRefused = status->text();
            ClickEntry(d, QStringLiteral("accepted"));
            QTest::qWait(100);
            okAtAccepted = ok->isEnabled();
            d.reject();
        });
        QVERIFY(!picker.Browse(nullptr));
        QVERIFY(!okAtRefused);
        QCOMPARE(statusAtRefused, QStringLiteral("not this one"));
        QVERIFY(okAtAccepted);
        QVERIFY(picker.m_seen.contains(m_tree.filePath(QStringLiteral("refused"))));
        QCOMPARE(picker.m_seen.last(), m_tree.filePath(QStringLiteral("accepted")));
    }

    // Three ways for a start path not to be a folder: the last part is missing, its parent is
    // missing too, or it exists but is a file.
    void startFolderThatDoesNotExistKeepsOkDisabled_data() {
        QTest::addColumn<QString>("initial");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("missing parent too") << "none/deeper";
        QTest::newRow("a file") << "accepted/file.txt";
    }
    void startFolderThatDoesNotExistKeepsOkDisabled() {
        QFETCH(QString, initial);
        QFile file(m_tree.filePath(QStringLiteral("accepted/file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        CFolderPicker picker;
        picker.m_strInitial = m_tree.filePath(initial);
        bool okAtStart = true, okAtFolder = false;
        WhenDialogOpens([&](QFileDialog& d) {
            QTest::qWait(100);
            QAbstractButton* ok = AcceptButton(d);
            if (!ok) return d.reject();
            okAtStart = ok->isEnabled();
            // Moves the view to the test's own tree first, because a start path that doesn't exist
            // may have left the dialog showing some other folder, where "accepted" would not be
            // listed.
            d.setDirectory(m_tree.path());
            ClickEntry(d, QStringLiteral("accepted"));
            QTest::qWait(100);
            okAtFolder = ok->isEnabled();
            d.reject();
        });
        QVERIFY(!picker.Browse(nullptr));
        QVERIFY(!okAtStart);
        QVERIFY(okAtFolder);  // an existing folder chosen in the view may be taken
    }

    void browseButtonsFillTheirFields_data() {
        QTest::addColumn<int>("combo");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("source") << kIdComboSource << "Src Folder Select" << "コピー元フォルダーの選択";
        QTest::newRow("destination") << kIdComboDest << "Dis Folder Select" << "コピー先フォルダーの選択";
    }
    void browseButtonsFillTheirFields() {
        QFETCH(int, combo);
        QFETCH(QString, caption);
        QFETCH(QString, prompt);
        CMirrorDlg dialog;
        auto* field = qobject_cast<QComboBox*>(dialog.Control(combo));
        auto browse = [&] { combo == kIdComboSource ? dialog.OnBrowseSource() : dialog.OnBrowseDest(); };
        // The slash at the end tells two things apart below: the dialog must select the folder
        // without it, while a cancelled dialog must leave it in the field.
        const QString start = m_tree.filePath(QStringLiteral("データ")) + QStringLiteral("/");
        field->setEditText(start);

        // Cancel keeps the field's text.
        WhenDialogOpens([](QFileDialog& d) { d.reject(); });
        browse();
        // Compared with the slash still there, so cancelling may not even tidy the text.
        QCOMPARE(field->currentText(), start);

        QString seenCaption, seenPrompt;
        QStringList seenSelection;
        WhenDialogOpens([&](QFileDialog& d) {
            seenCaption = d.windowTitle();
            seenPrompt = d.labelText(QFileDialog::LookIn);
            seenSelection = d.selectedFiles();
            // Chooses a folder other than the start one, so the final check can't be met by the
            // text that was there before.
            ClickEntry(d, QStringLiteral("accepted"));
            QTest::qWait(100);
            Accept(d);
        });
        browse();
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenPrompt, prompt);
        QCOMPARE(seenSelection, QStringList{m_tree.filePath(QStringLiteral("データ"))});
        QCOMPARE(field->currentText(), m_tree.filePath(QStringLiteral("accepted")));
        // Browsing changes only the field; the recent list waits for a run.
        QCOMPARE(field->count(), 0);
    }

private:
    // Lives as long as the test object and removes the folders with it. Shared by the tests, so
    // they may add to it but must not delete or rename the folders.
    QTemporaryDir m_tree;
};

TESSIK_UI_TEST_MAIN(FolderPickerTest)
#include "folder_picker_test.moc"
