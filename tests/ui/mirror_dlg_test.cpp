// The main window end to end on real temporary trees: the state at start,
// "COPY" with an empty field or overlapping folders, a whole run, "EXIT"
// during a run, a prompt while the run is finishing, closing during a run,
// and the About box.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QContextMenuEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folder_lock.h"
#include "ui/about_box.h"
#include "ui/mirror_dlg.h"
#include "ui_test_main.h"

using namespace tessik;

namespace {

struct CAsked {
    QString text;
    PromptButtons buttons;
};

void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A source whose file "f" is newer than its destination copy, which cannot
// be replaced by any user: as root the copy is immutable, otherwise its
// folder is closed for writing. The copy of "f" then fails with a prompt,
// and the destination keeps its older copy. Undone when the fixture goes.
class CRefusedFixture {
public:
    explicit CRefusedFixture(const QString& root)
        : m_strSource(root + QStringLiteral("/s")),
          m_strDest(root + QStringLiteral("/") + QString(200, u'd')),  // too long to show whole
          m_strDestFile(m_strDest + QStringLiteral("/f")) {
        QDir().mkpath(m_strSource);
        QDir().mkpath(m_strDest);
        WriteFile(m_strSource + QStringLiteral("/f"), "newer");
        WriteFile(m_strDestFile, "older");
        const QByteArray dest = QFile::encodeName(m_strDestFile);
        const struct timespec old[2] = {{1000, 0}, {1000, 0}};
        ::utimensat(AT_FDCWD, dest.constData(), old, 0);
        if (::geteuid() == 0) {
            const int fd = ::open(dest.constData(), O_RDONLY | O_CLOEXEC);
            int flags = 0;
            m_bImmutable = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
            if (fd >= 0) ::close(fd);
            m_strReason = QString::fromUtf8(std::strerror(EPERM));
        } else {
            ::chmod(QFile::encodeName(m_strDest).constData(), 0555);
            m_bClosed = true;
            m_strReason = QString::fromUtf8(std::strerror(EACCES));
        }
    }
    ~CRefusedFixture() {
        if (m_bImmutable) {
            const int fd = ::open(QFile::encodeName(m_strDestFile).constData(), O_RDONLY | O_CLOEXEC);
            int flags = 0;
            if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            if (fd >= 0) ::close(fd);
        }
        if (m_bClosed) ::chmod(QFile::encodeName(m_strDest).constData(), 0755);
    }
    // False when the file system here keeps no immutable flag.
    bool Ready() const { return m_bImmutable || m_bClosed; }

    QString m_strSource, m_strDest, m_strDestFile;
    QString m_strReason;  // the system's text for the refusal

private:
    bool m_bImmutable = false;
    bool m_bClosed = false;
};

#define REFUSED_FIXTURE(f)                                                                  \
    const CRefusedFixture f(m_tree->path());                                                \
    if (!f.Ready()) QSKIP("the temporary folder's file system keeps no immutable flag")

}  // namespace

class MirrorDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QSettings().clear();
        m_tree.reset(new QTemporaryDir);
        QVERIFY(m_tree->isValid());
        m_asked.clear();
        m_dialog.reset(new CMirrorDlg);
        m_dialog->SetStartPauseMillis(0);
        m_dialog->SetMessageBoxFn([this](QWidget*, const QString& text, PromptButtons buttons) {
            m_asked.push_back({text, buttons});
            return m_answer ? m_answer(text, buttons) : PromptAnswer::Ok;
        });
        m_answer = nullptr;
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    void cleanup() {
        m_dialog.reset();  // waits for a run that a failed check left going
        m_tree.reset();
    }

    void startsIdleWithEmptyFields() {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Tessik"));
        QVERIFY(Source()->currentText().isEmpty());
        QVERIFY(Dest()->currentText().isEmpty());
        QVERIFY(!Check(kIdDeleteExtra)->isChecked());
        QVERIFY(!Check(kIdCopySecurity)->isChecked());
        for (int id : {kIdEditChecked, kIdEditToCopy, kIdEditCopied, kIdEditElapsed, kIdEditRemain, kIdEditSpeed})
            QVERIFY(Edit(id)->text().isEmpty());
        QVERIFY(Label(kIdTextDir)->text().isEmpty());
        QVERIFY(Label(kIdTextFile)->text().isEmpty());
        QVERIFY(CopyButton()->isEnabled());
        QTRY_VERIFY(Source()->hasFocus());  // the first thing to do is name the source
        QVERIFY(!m_dialog->windowIcon().isNull());
        QVERIFY(m_dialog->RunEndText().isEmpty());
        // The end-of-run line sits under the two buttons, inside the window.
        auto* line = m_dialog->findChild<QLabel*>(QStringLiteral("tessikRunEnd"));
        QVERIFY(line);
        QVERIFY(line->geometry().top() > ExitButton()->geometry().bottom());
        QVERIFY(line->geometry().bottom() < m_dialog->height());
        QVERIFY(line->height() >= line->fontMetrics().height());
    }

    void copyWithAnEmptyFieldDoesNothing_data() {
        QTest::addColumn<bool>("sourceSet");
        QTest::addColumn<bool>("destSet");
        QTest::newRow("no source") << false << true;
        QTest::newRow("no destination") << true << false;
        QTest::newRow("neither") << false << false;
    }
    void copyWithAnEmptyFieldDoesNothing() {
        QFETCH(bool, sourceSet);
        QFETCH(bool, destSet);
        WriteFile(Path("src/a"), "a");
        if (sourceSet) Source()->setEditText(Path("src"));
        if (destSet) Dest()->setEditText(Path("dst"));
        QTest::keyClick(m_dialog.get(), Qt::Key_Return);  // Enter is "COPY"
        QVERIFY(!m_dialog->IsProgressTimerActive());
        QVERIFY(!m_dialog->IsRunOpen());
        QVERIFY(CopyButton()->isEnabled());
        QVERIFY(m_asked.empty());
        QVERIFY(Label(kIdTextDir)->text().isEmpty());
        QVERIFY(!QFileInfo::exists(Path("dst")));
        QCOMPARE(Source()->count(), 0);
    }

    void foldersThatCannotBeMirroredAreRefused_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("dest");
        QTest::newRow("same") << "src" << "src";
        QTest::newRow("destination inside the source") << "src" << "src/inner";
        QTest::newRow("source inside the destination") << "src/inner" << "src";
        QTest::newRow("missing source") << "no-such" << "dst";
        QTest::newRow("source a file") << "src/b" << "dst";
        QTest::newRow("destination a file") << "src/inner" << "src/b";
        QTest::newRow("destination's parent missing") << "src" << "no-such/dst";
        QTest::newRow("destination name too long") << "src" << QString(300, QLatin1Char('d'));
    }
    void foldersThatCannotBeMirroredAreRefused() {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        WriteFile(Path("src/inner/a"), "a");
        WriteFile(Path("src/b"), "b");
        Source()->setEditText(Path(source));
        Dest()->setEditText(Path(dest));
        CopyButton()->click();
        QCOMPARE(m_asked.size(), std::size_t(1));
        QCOMPARE(m_asked[0].buttons, PromptButtons::Ok);
        QVERIFY(!m_dialog->IsRunOpen());
        QVERIFY(!m_dialog->IsProgressTimerActive());
        QVERIFY(CopyButton()->isEnabled());
        QCOMPARE(Source()->count(), 0);  // nothing recorded either
        QCOMPARE(QDir(Path("src")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 2);
    }

    void folderFieldsAreResolvedOrRefusedBeforeAnythingIsWritten_data() {
        QTest::addColumn<QString>("source");  // "TREE" stands for the temporary tree
        QTest::addColumn<QString>("dest");
        QTest::addColumn<QString>("resolvedDest");  // empty: refused
        QTest::newRow("home folder") << "~/src" << "~/dst" << "TREE/dst";
        QTest::newRow("file address") << "file://TREE/src" << "file://localhost" "TREE/My%20Backup"
                                      << "TREE/My Backup";
        QTest::newRow("relative destination") << "TREE/src" << "rel-dst" << "";
        QTest::newRow("relative source") << "src" << "TREE/dst" << "";
        QTest::newRow("other computer") << "TREE/src" << "smb://nas/dst" << "";
    }
    void folderFieldsAreResolvedOrRefusedBeforeAnythingIsWritten() {
        QFETCH(QString, source);
        QFETCH(QString, dest);
        QFETCH(QString, resolvedDest);
        WriteFile(Path("src/a"), "a");
        // The tree is the home folder and the working folder: a relative
        // path would land in it if it were not refused.
        const QByteArray oldHome = qgetenv("HOME");
        const QString oldCurrent = QDir::currentPath();
        qputenv("HOME", m_tree->path().toLocal8Bit());
        QDir::setCurrent(m_tree->path());
        auto restore = qScopeGuard([&] {
            qputenv("HOME", oldHome);
            QDir::setCurrent(oldCurrent);
        });
        Source()->setEditText(QString(source).replace(QStringLiteral("TREE"), m_tree->path()));
        Dest()->setEditText(QString(dest).replace(QStringLiteral("TREE"), m_tree->path()));
        CopyButton()->click();
        if (resolvedDest.isEmpty()) {
            QCOMPARE(m_asked.size(), std::size_t(1));
            QVERIFY2(m_asked[0].text.contains(QStringLiteral("“")), qPrintable(m_asked[0].text));
            QVERIFY(!m_dialog->IsRunOpen());
            QCOMPARE(Source()->count(), 0);  // nothing recorded
            const QStringList entries = QDir(m_tree->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
            QCOMPARE(entries, QStringList{QStringLiteral("src")});
            return;
        }
        resolvedDest.replace(QStringLiteral("TREE"), m_tree->path());
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen(), 30000);
        QVERIFY(m_asked.empty());
        QCOMPARE(ReadFile(resolvedDest + QStringLiteral("/a")), QByteArray("a"));
        QCOMPARE(Source()->currentText(), Path("src"));  // the fields show the folders used
        QCOMPARE(Dest()->currentText(), resolvedDest);
        QCOMPARE(QSettings().value(QStringLiteral("DisMRU/0")).toString(), resolvedDest);
    }

    void folderDroppedFromTheFileManagerFillsTheField_data() {
        QTest::addColumn<QStringList>("dropped");  // relative to the tree; "smb:" marks a remote address
        QTest::addColumn<QString>("filled");       // empty: the drop is refused, the field unchanged
        QTest::newRow("a folder") << QStringList{"src"} << "src";
        QTest::newRow("a file, then a folder") << QStringList{"src/a", "dst"} << "dst";
        QTest::newRow("a file only") << QStringList{"src/a"} << "";
        QTest::newRow("a folder of another computer") << QStringList{"smb:"} << "";
    }
    void folderDroppedFromTheFileManagerFillsTheField() {
        QFETCH(QStringList, dropped);
        QFETCH(QString, filled);
        WriteFile(Path("src/a"), "a");
        QVERIFY(QDir().mkpath(Path("dst")));
        QList<QUrl> urls;
        for (const QString& name : dropped)
            urls << (name == QLatin1String("smb:") ? QUrl(QStringLiteral("smb://nas/share")) : QUrl::fromLocalFile(Path(name)));
        QMimeData mime;
        mime.setUrls(urls);
        for (QComboBox* combo : {Source(), Dest()}) {
            combo->setEditText(QStringLiteral("/before"));
            QWidget* target = combo->lineEdit();
            const QPoint at = target->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QCOMPARE(enter.isAccepted(), !filled.isEmpty());
            QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            QCOMPARE(combo->currentText(), filled.isEmpty() ? QStringLiteral("/before") : Path(filled));
        }
        QVERIFY(!m_dialog->IsRunOpen());  // a drop only fills the field
    }

    // A recent folder that extends the typed text is offered in a list the
    // user may choose from; it never fills itself in. With the delete box
    // ticked, a field that turned "bk" into "bk-old" would purge the wrong
    // folder.
    void typedFolderStaysBesideARecentFolderThatExtendsIt_data() {
        QTest::addColumn<QString>("leave");  // how the user goes on after typing
        QTest::newRow("Tab") << "tab";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("click on COPY") << "click";
    }
    void typedFolderStaysBesideARecentFolderThatExtendsIt() {
        QFETCH(QString, leave);
        WriteFile(Path("src/a"), "a");
        WriteFile(Path("srcE/e"), "e");
        WriteFile(Path("bk-old/keep"), "kept");
        QSettings store;
        store.setValue(QStringLiteral("SrcMRU/0"), Path("srcE"));
        store.setValue(QStringLiteral("DisMRU/0"), Path("bk-old"));
        store.sync();
        m_dialog.reset(new CMirrorDlg);  // loads the lists just stored
        m_dialog->SetStartPauseMillis(0);
        m_dialog->SetMessageBoxFn([this](QWidget*, const QString& text, PromptButtons buttons) {
            m_asked.push_back({text, buttons});
            return PromptAnswer::Ok;
        });
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        Check(kIdDeleteExtra)->setChecked(true);
        for (QComboBox* combo : {Source(), Dest()}) {
            combo->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(combo->lineEdit()->hasFocus());
            QTest::keyClicks(combo->lineEdit(), combo == Source() ? Path("src") : Path("bk"));
            QTest::qWait(50);  // a completion would come now
            QCOMPARE(combo->currentText(), combo == Source() ? Path("src") : Path("bk"));
            QVERIFY(!combo->lineEdit()->hasSelectedText());
            QVERIFY(combo->completer()->popup()->isVisible());  // offered, to choose from
            if (combo == Source() || leave == QLatin1String("tab")) QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
        }
        if (leave == QLatin1String("enter"))
            QTest::keyClick(Dest()->lineEdit(), Qt::Key_Return);
        else
            QTest::mouseClick(CopyButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen(), 30000);
        QVERIFY(m_asked.empty());
        QCOMPARE(ReadFile(Path("bk/a")), QByteArray("a"));
        QCOMPARE(ReadFile(Path("bk-old/keep")), QByteArray("kept"));
        QVERIFY(!QFileInfo::exists(Path("bk/e")));
    }

    void destinationAnotherRunHoldsIsRefusedWithAMessageBox() {
        WriteFile(Path("src/a"), "a");
        QVERIFY(QDir().mkpath(Path("dst")));
        CFolderLock other;  // a run of tessik-mirror or of another window
        QCOMPARE(other.TryLock(QFile::encodeName(Path("dst")).toStdString()), FolderLockResult::Locked);
        Source()->setEditText(Path("src"));
        Dest()->setEditText(Path("dst"));
        CopyButton()->click();
        QCOMPARE(m_asked.size(), std::size_t(1));
        QCOMPARE(m_asked[0].buttons, PromptButtons::Ok);
        QVERIFY2(m_asked[0].text.startsWith(QStringLiteral("Another run is mirroring into ")), qPrintable(m_asked[0].text));
        QVERIFY(!m_dialog->IsRunOpen());
        QVERIFY(CopyButton()->isEnabled());
        QVERIFY(!QFileInfo::exists(Path("dst/a")));
    }

    void runMirrorsTheTreeAndEndsWithBothBarsFull() {
        WriteFile(Path("src/a.txt"), "alpha");
        WriteFile(Path("src/sub/b.bin"), QByteArray(3 << 20, 'b'));
        WriteFile(Path("src/サブ/データ.txt"), "日本語");
        WriteFile(Path("dst/extra"), "not in the source");
        Source()->setEditText(Path("src"));
        Dest()->setEditText(Path("dst"));
        Check(kIdDeleteExtra)->setChecked(true);
        CopyButton()->click();
        QVERIFY(!CopyButton()->isEnabled());
        QVERIFY(m_dialog->IsProgressTimerActive());
        QCOMPARE(Source()->currentText(), Path("src"));  // the pair went to the front

        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen(), 30000);
        QVERIFY(m_asked.empty());
        QVERIFY(m_dialog->Engine().Report().m_end == RunEnd::Completed);
        QVERIFY(!m_dialog->IsProgressTimerActive());
        QVERIFY(CopyButton()->isEnabled());
        for (int id : {kIdProgressTotal, kIdProgressFile}) {
            QCOMPARE(Bar(id)->maximum(), kBarRangeIdle);
            QCOMPARE(Bar(id)->value(), kBarRangeIdle);
        }
        QVERIFY(Label(kIdTextDir)->text().isEmpty());
        QVERIFY(Label(kIdTextFile)->text().isEmpty());
        QCOMPARE(Edit(kIdEditChecked)->text(), QStringLiteral("3"));
        QCOMPARE(Edit(kIdEditToCopy)->text(), QStringLiteral("3"));
        QCOMPARE(Edit(kIdEditCopied)->text(), QStringLiteral("3"));

        QCOMPARE(ReadFile(Path("dst/a.txt")), QByteArray("alpha"));
        QCOMPARE(ReadFile(Path("dst/sub/b.bin")), QByteArray(3 << 20, 'b'));
        QCOMPARE(ReadFile(Path("dst/サブ/データ.txt")), QByteArray("日本語"));
        QVERIFY(!QFileInfo::exists(Path("dst/extra")));  // the purge option was read at the start
        // The line tells the purge too; the elapsed time closes it.
        const QString line = m_dialog->RunEndText();
        QVERIFY2(line.startsWith(QStringLiteral("Finished: 3 checked, 3 to copy, 3 copied\n1 deleted, 3.0 MB copied in ")),
                 qPrintable(line));
        QVERIFY(Edit(kIdEditRemain)->text().isEmpty());
        QSettings store;
        QCOMPARE(store.value(QStringLiteral("SrcMRU/0")).toString(), Path("src"));
        QCOMPARE(store.value(QStringLiteral("DisMRU/0")).toString(), Path("dst"));

        // A second run, started with Enter in the source field, finds
        // everything up to date.
        Source()->setFocus();
        QTest::keyClick(Source()->lineEdit(), Qt::Key_Return);
        QVERIFY(m_dialog->IsRunOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen(), 30000);
        QCOMPARE(Edit(kIdEditChecked)->text(), QStringLiteral("3"));
        QCOMPARE(Edit(kIdEditToCopy)->text(), QStringLiteral("0"));
        QCOMPARE(Source()->count(), 1);
    }

    void runningTickShowsTheRunState() {
        // A run held at a prompt: the ticks go on and show the counters.
        REFUSED_FIXTURE(f);
        WriteFile(f.m_strSource + QStringLiteral("/a"), "a");
        QString elapsed, checked, dirText, dirTip;
        m_answer = [&](const QString&, PromptButtons buttons) {
            if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;  // the end-of-run report
            QTest::qWait(700);  // two ticks or more
            elapsed = Edit(kIdEditElapsed)->text();
            checked = Edit(kIdEditChecked)->text();
            dirText = Label(kIdTextDir)->text();
            dirTip = Label(kIdTextDir)->toolTip();
            return PromptAnswer::Ok;
        };
        Source()->setEditText(f.m_strSource);
        Dest()->setEditText(f.m_strDest);
        CopyButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen(), 30000);
        ExpectQuestionAndReport(f, true);
        QVERIFY(elapsed.contains(u':'));
        QCOMPARE(checked, QStringLiteral("2"));
        // The folder's path is far wider than the label: shortened in the
        // middle, whole in the tool tip.
        QVERIFY2(dirTip.startsWith(f.m_strDest), qPrintable(dirTip));
        QVERIFY2(dirText.contains(u'…') && dirText.size() < dirTip.size(), qPrintable(dirText));
        QVERIFY(dirText.startsWith(m_tree->path().left(4)));
        QCOMPARE(m_dialog->Engine().Report().m_nPassedOver, 1);
    }

    void promptWhileTheRunFinishesIsAnswered() {
        REFUSED_FIXTURE(f);
        bool stoppedWhileAsked = false;
        m_answer = [&](const QString&, PromptButtons buttons) {
            if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;  // the end-of-run report
            // "EXIT" while the copy thread waits for this answer: the ticks
            // that follow find the stop flag set and must not wait for the
            // thread, or this answer would never get back to it.
            QTest::mouseClick(ExitButton(), Qt::LeftButton);
            stoppedWhileAsked = m_dialog->Engine().IsStopped();
            QTest::qWait(700);
            return PromptAnswer::Ok;
        };
        Source()->setEditText(f.m_strSource);
        Dest()->setEditText(f.m_strDest);
        CopyButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen(), 30000);
        ExpectQuestionAndReport(f, true);
        QCOMPARE(m_asked[0].buttons, PromptButtons::OkCancel);
        QCOMPARE(m_asked[0].text, f.m_strDestFile + QStringLiteral(" ") + f.m_strReason);
        QCOMPARE(ReadFile(f.m_strDestFile), QByteArray("older"));
        QVERIFY(stoppedWhileAsked);
        QVERIFY(m_dialog->Engine().Report().m_end == RunEnd::Stopped);
        QVERIFY(m_dialog->isVisible());  // "EXIT" during a run only stops it
        QVERIFY(CopyButton()->isEnabled());
        // A stopped run leaves the bar where it stopped, in the run's own
        // range (the 5 bytes of "newer"), not filled to the end display's
        // 32 of 32.
        QCOMPARE(Bar(kIdProgressTotal)->maximum(), 5);
        QVERIFY(Edit(kIdEditRemain)->text().isEmpty());
    }

    void endOfRunLineSaysHowTheRunEnded_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("pressExit");
        QTest::addColumn<QString>("start");
        QTest::newRow("item passed over") << false << false << "Finished, but some items were left out: ";
        QTest::newRow("run ended at the prompt") << true << false << "Ended by a failure: ";
        QTest::newRow("EXIT during the run") << false << true << "Stopped by the user: ";
    }
    void endOfRunLineSaysHowTheRunEnded() {
        QFETCH(bool, cancel);
        QFETCH(bool, pressExit);
        QFETCH(QString, start);
        REFUSED_FIXTURE(f);
        QString lineDuringRun = QStringLiteral("unset");
        m_answer = [&](const QString&, PromptButtons buttons) {
            if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;  // the end-of-run report
            lineDuringRun = m_dialog->RunEndText();
            if (pressExit) QTest::mouseClick(ExitButton(), Qt::LeftButton);
            return cancel ? PromptAnswer::Cancel : PromptAnswer::Ok;
        };
        Source()->setEditText(f.m_strSource);
        Dest()->setEditText(f.m_strDest);
        CopyButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen(), 30000);
        ExpectQuestionAndReport(f, !cancel);
        QVERIFY(lineDuringRun.isEmpty());
        const QString line = m_dialog->RunEndText();
        QVERIFY2(line.startsWith(start), qPrintable(line));
        QVERIFY2(QRegularExpression(QStringLiteral("\\d+ checked, \\d+ to copy, 0 copied\n")).match(line).hasMatch(),
                 qPrintable(line));
        QCOMPARE(line.contains(QStringLiteral("1 passed over, ")), !cancel);
    }

    void exitDuringARunStopsItAndASecondExitCloses() {
        // "EXIT" is pressed while the copy thread waits at a prompt, so that
        // the press finds the run going however busy the machine is: a run
        // of plain files may end before the press on a loaded machine, and
        // "EXIT" then closes the window as it should.
        REFUSED_FIXTURE(f);
        bool visibleAfterExit = false, openAfterExit = false;
        m_answer = [&](const QString&, PromptButtons buttons) {
            if (buttons == PromptButtons::Ok) return PromptAnswer::Ok;  // the end-of-run report
            QTest::mouseClick(ExitButton(), Qt::LeftButton);
            visibleAfterExit = m_dialog->isVisible();
            openAfterExit = m_dialog->IsRunOpen();
            return PromptAnswer::Ok;
        };
        Source()->setEditText(f.m_strSource);
        Dest()->setEditText(f.m_strDest);
        CopyButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen(), 30000);
        ExpectQuestionAndReport(f, true);
        QVERIFY(visibleAfterExit);
        QVERIFY(openAfterExit);
        QVERIFY(m_dialog->isVisible());
        QVERIFY(CopyButton()->isEnabled());
        QVERIFY(Bar(kIdProgressFile)->value() < Bar(kIdProgressFile)->maximum());  // stopped, not full
        QVERIFY(Label(kIdTextFile)->text().isEmpty());
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);  // Esc is "EXIT"
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    }

    void closingDuringARunWaitsForTheThreads() {
        for (int i = 0; i < 8; ++i) WriteFile(Path("src/f%1").arg(i), QByteArray(12 << 20, char('a' + i)));
        Source()->setEditText(Path("src"));
        Dest()->setEditText(Path("dst"));
        CopyButton()->click();
        QVERIFY(m_dialog->IsRunOpen());
        QVERIFY(m_dialog->close());
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(!m_dialog->IsRunOpen());
        QVERIFY(m_dialog->Engine().IsRunFinished());
        for (int i = 0; i < 8; ++i) {
            const QFileInfo copy(Path("dst/f%1").arg(i));
            QVERIFY(!copy.exists() || copy.size() == (12 << 20));
        }
    }

    // Tab goes from field to option to button and passes the read-only
    // figures by; after a run the focus is back on "COPY", so Enter starts
    // the next run instead of pressing "EXIT"; Shift+F10 opens the menu.
    void keyboard() {
        QList<QWidget*> stops;
        QWidget* w = Source();
        for (int i = 0; i < 20 && !stops.contains(w); ++i) {
            stops << w;
            w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisible() || w->focusProxy())
                w = w->nextInFocusChain();
        }
        for (int id : {kIdEditChecked, kIdEditToCopy, kIdEditCopied, kIdEditElapsed, kIdEditRemain, kIdEditSpeed})
            QVERIFY2(!stops.contains(Edit(id)), qPrintable(QString::number(id)));
        for (int id : {kIdComboDest, kIdBrowseSource, kIdDeleteExtra, kIdCopySecurity, kIdCopy, kIdExit})
            QVERIFY2(stops.contains(m_dialog->Control(id)), qPrintable(QString::number(id)));

        WriteFile(Path("src/a"), "a");
        Source()->setEditText(Path("src"));
        Dest()->setEditText(Path("dst"));
        QTest::mouseClick(CopyButton(), Qt::LeftButton);  // a click gives "COPY" the focus
        QVERIFY(m_dialog->IsRunOpen());
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen(), 30000);
        QTRY_VERIFY(CopyButton()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(m_dialog->IsRunOpen());  // a second run, not the window closed
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen(), 30000);
        QVERIFY(m_dialog->isVisible());

        QStringList entries;
        QTimer::singleShot(100, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions()) entries << a->text();
                menu->close();
            }
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(!entries.isEmpty());
        QCOMPARE(entries.mid(1, 2), (QStringList{QStringLiteral("&Preview..."), QStringLiteral("&Filters...")}));
    }

    void aboutBoxFromTheSystemCommand_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("opens");
        QTest::newRow("16") << 16 << true;
        QTest::newRow("low bits masked") << 31 << true;
        QTest::newRow("32") << 32 << false;
        QTest::newRow("close command") << 0xF060 << false;
    }
    void aboutBoxFromTheSystemCommand() {
        QFETCH(int, command);
        QFETCH(bool, opens);
        QString title, line1, line2;
        bool opened = false;
        QTimer::singleShot(100, [&] {
            auto* box = qobject_cast<CAboutBox*>(QApplication::activeModalWidget());
            if (!box) return;
            opened = true;
            title = box->windowTitle();
            line1 = qobject_cast<QLabel*>(box->Built().m_controls[1])->text();
            line2 = qobject_cast<QLabel*>(box->Built().m_controls[2])->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        m_dialog->OnSysCommand(command);
        QTest::qWait(150);
        QCOMPARE(opened, opens);
        if (opens) {
            QCOMPARE(title, QStringLiteral("Tessikのﾊﾞｰｼﾞｮﾝ情報"));
            QCOMPARE(line1, QStringLiteral("Tessik Version 1.0"));
            QCOMPARE(line2, QStringLiteral("Tessik ｱﾌﾟﾘｹｰｼｮﾝ 1.0.0.1"));
        }
        QVERIFY(m_dialog->isVisible());
    }

    void aboutEntryInTheContextMenu() {
        QStringList entries;
        bool aboutOpened = false;
        QTimer::singleShot(100, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions()) entries << a->text();
            QTimer::singleShot(100, [&] {
                if (auto* box = qobject_cast<CAboutBox*>(QApplication::activeModalWidget())) {
                    aboutOpened = true;
                    QTest::keyClick(box, Qt::Key_Escape);
                }
            });
            menu->setActiveAction(menu->actions().first());
            QTest::keyClick(menu, Qt::Key_Return);
        });
        // The right button on a label, which has no menu of its own.
        QWidget* label = m_dialog->Control(kIdTextDir);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(label, &event);
        QTRY_VERIFY(aboutOpened);
        QCOMPARE(entries.value(0), QStringLiteral("Tessik のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
        // About, then the preview and the pair's filters.
        QCOMPARE(entries.mid(1, 2), (QStringList{QStringLiteral("&Preview..."), QStringLiteral("&Filters...")}));
    }

private:
    QString Path(const QString& relative) const { return m_tree->filePath(relative); }
    QComboBox* Source() const { return qobject_cast<QComboBox*>(m_dialog->Control(kIdComboSource)); }
    QComboBox* Dest() const { return qobject_cast<QComboBox*>(m_dialog->Control(kIdComboDest)); }
    QPushButton* CopyButton() const { return qobject_cast<QPushButton*>(m_dialog->Control(kIdCopy)); }
    QPushButton* ExitButton() const { return qobject_cast<QPushButton*>(m_dialog->Control(kIdExit)); }
    QCheckBox* Check(int id) const { return qobject_cast<QCheckBox*>(m_dialog->Control(id)); }
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(m_dialog->Control(id)); }
    QLabel* Label(int id) const { return qobject_cast<QLabel*>(m_dialog->Control(id)); }
    QProgressBar* Bar(int id) const { return qobject_cast<QProgressBar*>(m_dialog->Control(id)); }

    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<CMirrorDlg> m_dialog;
    // The one question about the refused file and, when the user passed the
    // file over, the end-of-run report that names it.
    void ExpectQuestionAndReport(const CRefusedFixture& f, bool passedOver) {
        QCOMPARE(m_asked.size(), std::size_t(passedOver ? 2 : 1));
        if (!passedOver) return;
        QCOMPARE(m_asked[1].buttons, PromptButtons::Ok);
        QVERIFY2(m_asked[1].text.contains(QStringLiteral("\n") + f.m_strDestFile), qPrintable(m_asked[1].text));
    }

    std::vector<CAsked> m_asked;
    std::function<PromptAnswer(const QString&, PromptButtons)> m_answer;
};

TESSIK_UI_TEST_MAIN(MirrorDlgTest)
#include "mirror_dlg_test.moc"
