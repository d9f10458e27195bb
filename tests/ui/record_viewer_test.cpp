// The window and the records of its runs: the end line's "Show report"
// opens the run's record, "Last runs..." lists the pair's records, the
// viewer searches and copies, and the desktop notice goes to the
// freedesktop notification service (a fake one on a private session bus
// started for the test) for a long or troubled run while the window is not
// active, not otherwise; clicking it opens the record.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

#include "engine/record_store.h"
#include "ui/last_runs_dlg.h"
#include "ui/mirror_dlg.h"
#include "ui/report_viewer.h"
#include "ui/run_notifier.h"
#include "ui/translations.h"
#include "ui_test_main.h"

using namespace tessik;

namespace {

// A stand-in for the desktop's notification service: it keeps what it was
// asked to show and answers with an id.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // Holds only the arguments of a Notify call that the tests look at. The icon, the hints and
    // the timeout are dropped.
    struct Shown {
        QString summary;
        QString body;
        QStringList actions;
    };
    // In order of arrival, so index 0 is the first notice and the size tells how many came. The
    // tests read it directly, as the fake lives in their own process.
    QList<Shown> m_shown;

public slots:
    // QtDBus derives the D-Bus signature from these parameter types, so they must stay in the
    // order and kinds the notification interface prescribes, unused ones included. With another
    // type the caller's message would match no slot and nothing would be recorded.
    uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap&, int) {
        m_shown.append({summary, body, actions});
        // The id follows from the count after appending: the first notice gets 1 + 40 = 41, the
        // second 42. The click sent later in the test names 41, so the two must change together.
        return static_cast<uint>(m_shown.size()) + 40;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    void CloseNotification(uint) {}
};

// A session bus of the test's own: dbus-daemon started for it, ended with it.
// Its configuration names no folder of service files, so no service of the
// machine's (a notification daemon installed there) is started on it when a
// name is asked for: only what the test itself puts on the bus answers.
class PrivateBus {
public:
    // Each failure leaves its reason in m_strWhyNot and returns early with m_strAddress still
    // empty. The tests therefore ask WhyNot() before Connect() and skip themselves when it holds a
    // text.
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            m_strWhyNot = QStringLiteral("dbus-daemon is not installed");
            return;
        }
        const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        // kConfig is an array that ends in a NUL, which write() does not put in the file, hence
        // the size less one. A short write counts as a failure too, since the daemon would read a
        // cut-off configuration.
        if (!m_folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(kConfig) != qint64(sizeof kConfig - 1)) {
            m_strWhyNot = QStringLiteral("the bus configuration could not be written");
            return;
        }
        // Closed before the daemon starts, because QFile buffers what it writes and the daemon
        // could otherwise find the file empty.
        file.close();
        // With --nofork the daemon stays the direct child of m_process, so terminate() in the
        // destructor reaches it. --print-address writes the address to standard output, the one
        // place to learn it, as the configuration leaves the socket's name to the daemon.
        m_process.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address")});
        // Started is not enough: only once the address line is there does the daemon listen. Each
        // wait may take up to 10 seconds.
        if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(10000)) {
            m_strWhyNot = QStringLiteral("dbus-daemon did not start: ") + m_process.errorString() +
                          QString::fromLocal8Bit(m_process.readAllStandardError());
            return;
        }
        // The line ends in a newline, which is no part of the address, so it is trimmed off.
        m_strAddress = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    // QtDBus keeps named connections for the whole process and hands out the existing one when a
    // name is asked for again. Both names are released here so that the next PrivateBus in the
    // same program gets a connection to its own daemon. A name that was not connected does no
    // harm.
    ~PrivateBus() {
        QDBusConnection::disconnectFromBus(QStringLiteral("tessik-test-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("tessik-test-client"));
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    const QString& WhyNot() const { return m_strWhyNot; }
    // Two different names give two separate connections, so service and client talk through the
    // daemon as two programs would. Declare the returned connection after the bus, so that it goes
    // away first.
    QDBusConnection Connect(const QString& name) const { return QDBusConnection::connectToBus(m_strAddress, name); }

private:
    // The tmpdir form of listen makes the daemon pick a fresh socket name, so parallel runs do not
    // collide. The rule that allows owning names is what registerService() in the test depends on.
    static constexpr char kConfig[] =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig>\n"
        "  <type>session</type>\n"
        "  <listen>unix:tmpdir=/tmp</listen>\n"
        "  <auth>EXTERNAL</auth>\n"
        "  <policy context=\"default\">\n"
        "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
        "    <allow eavesdrop=\"true\"/>\n"
        "    <allow own=\"*\"/>\n"
        "  </policy>\n"
        "</busconfig>\n";
    // Declared before m_process, so it is destroyed after it and the configuration file outlasts
    // the daemon.
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_strAddress;
    QString m_strWhyNot;
};

// Null when the id belongs to no combo box. RunPair uses the result unchecked, so the ids passed
// must be those of combo boxes.
QComboBox* Combo(CMirrorDlg& dialog, int id) { return qobject_cast<QComboBox*>(dialog.Control(id)); }

// Goes through the same controls as a user, then runs the event loop until the run has ended. The
// condition is tested before any waiting, so this relies on click() having opened the run when it
// returns. On a timeout the macro records the failure and leaves this helper only; the calling
// test goes on with its next line.
void RunPair(CMirrorDlg& dialog, const QString& source, const QString& dest) {
    Combo(dialog, kIdComboSource)->setEditText(source);
    Combo(dialog, kIdComboDest)->setEditText(dest);
    qobject_cast<QPushButton*>(dialog.Control(kIdCopy))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRunOpen(), 30000);
}

// Makes the parent folders as needed and replaces a file that is already there. The checks inside
// leave this function, not the test that called it.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

}  // namespace

// Each test builds its own folder tree and objects, so the order of the tests does not matter.
// Tests that run the window put its records into the temporary tree and answer its message boxes
// with a function, as a real modal box would wait for a click that nobody makes.
class RunRecordTest : public QObject {
    Q_OBJECT
private slots:
    void showReportAndLastRunsOpenThePairsRecords() {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        WriteFile(tree.filePath(QStringLiteral("src/a.txt")), "a");
        CMirrorDlg dialog;
        dialog.SetStartPauseMillis(0);
        // The folder is handed over as bytes in the file system's encoding, the form in which the
        // record paths come back as std::string.
        dialog.SetRunsFolder(QFile::encodeName(tree.filePath(QStringLiteral("runs"))).toStdString());
        dialog.SetMessageBoxFn([](QWidget*, const QString&, PromptButtons) { return PromptAnswer::Ok; });
        std::vector<std::string> opened;
        // Takes the place of the viewer window: the paths collected here show which record would
        // have been opened, and how often.
        dialog.SetViewerFn([&](const std::string& path) { opened.push_back(path); });
        dialog.show();

        // Before the first run there is no record, so the link has no text.
        QCOMPARE(dialog.RecordLinkText(), QString());
        RunPair(dialog, tree.filePath(QStringLiteral("src")), tree.filePath(QStringLiteral("dst")));
        QCOMPARE(dialog.RecordLinkText(), QStringLiteral("Show report"));
        // Kept from the first run, because the second run makes a record of its own.
        const std::string record = dialog.RecordPath();
        QVERIFY(!record.empty());
        dialog.OnShowReport();
        QCOMPARE(opened, std::vector<std::string>{record});

        // A second file gives the second run something to copy. The pair then has two records,
        // which the list below must both show.
        WriteFile(tree.filePath(QStringLiteral("src/b.txt")), "b");
        RunPair(dialog, tree.filePath(QStringLiteral("src")), tree.filePath(QStringLiteral("dst")));
        QStringList rows;
        // The function gets the finished list dialog in place of the user. It reads the rows and
        // calls the open callback as a choice in the list would. That call must end in the
        // function set with SetViewerFn, which takes opened from one entry to two.
        dialog.SetLastRunsFn([&](CLastRunsDlg& last) {
            rows = last.Rows();
            last.m_fnOpen(record);
        });
        dialog.OnLastRuns();
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows[0].endsWith(QStringLiteral("finished")), qPrintable(rows.join('\n')));
        QCOMPARE(opened.size(), std::size_t(2));
    }

    // The text holds "copy" three times, once in each line after the heading, so the fourth search
    // can succeed only by wrapping round to the top.
    void theViewerSearchesAndCopies() {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const QString path = tree.filePath(QStringLiteral("record.txt"));
        WriteFile(path, "Tessik run record\ncopy one.txt\ncopy two.txt\ncopy 名前.txt\n");
        CReportViewer viewer(QFile::encodeName(path).toStdString());
        QVERIFY(viewer.Text().contains(QStringLiteral("copy 名前.txt")));
        viewer.SearchField()->setText(QStringLiteral("copy"));
        QVERIFY(viewer.FindNext());
        QVERIFY(viewer.FindNext());
        QVERIFY(viewer.FindNext());
        // Past the last match, from the top again.
        QVERIFY(viewer.FindNext());
        QCOMPARE(viewer.SelectedText(), QStringLiteral("copy"));
        // A text that occurs nowhere must give false, even though the search wraps.
        viewer.SearchField()->setText(QStringLiteral("absent"));
        QVERIFY(!viewer.FindNext());

        viewer.SearchField()->setText(QStringLiteral("名前"));
        QVERIFY(viewer.FindNext());
        // The search has left its match selected, so only the two characters are copied and not
        // the whole record.
        viewer.CopyText();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("名前"));
        // With nothing selected, the whole text.
        auto* edit = viewer.findChild<QPlainTextEdit*>();
        // textCursor() returns a copy. Clearing its selection changes nothing in the editor until
        // setTextCursor() puts it back.
        QTextCursor cursor = edit->textCursor();
        cursor.clearSelection();
        edit->setTextCursor(cursor);
        viewer.CopyText();
        QCOMPARE(QApplication::clipboard()->text(), viewer.Text());
    }

    // Walks one window through three runs: short and clean, troubled, then clean but over the time
    // limit. The counts in the fake build on each other, so the order of the steps matters.
    void theNoticeGoesToTheServiceForATroubledRunWhileTheWindowIsNotActive() {
        PrivateBus bus;
        if (!bus.WhyNot().isEmpty()) QSKIP(qPrintable(bus.WhyNot()));
        QDBusConnection service = bus.Connect(QStringLiteral("tessik-test-service"));
        QVERIFY(service.isConnected());
        FakeNotifications fake;
        // The object is registered before the name, so whoever finds the name on the bus also
        // finds something to call behind it. ExportAllSlots is what makes Notify callable from
        // outside.
        QVERIFY(service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(service.registerService(QStringLiteral("org.freedesktop.Notifications")));

        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        WriteFile(tree.filePath(QStringLiteral("src/a.txt")), "a");
        CMirrorDlg dialog;  // never shown, so never the active window
        dialog.SetStartPauseMillis(0);
        dialog.SetRunsFolder(QFile::encodeName(tree.filePath(QStringLiteral("runs"))).toStdString());
        dialog.SetMessageBoxFn([](QWidget*, const QString&, PromptButtons) { return PromptAnswer::Ok; });
        std::vector<std::string> opened;
        dialog.SetViewerFn([&](const std::string& path) { opened.push_back(path); });
        // Points the notifier at the test's bus, so that no notice reaches the desktop of whoever
        // runs the test. It must happen before the first run.
        dialog.Notifier().SetBus(bus.Connect(QStringLiteral("tessik-test-client")));

        // A short clean run: no notice.
        RunPair(dialog, tree.filePath(QStringLiteral("src")), tree.filePath(QStringLiteral("dst")));
        // NotYet after a finished run shows that no notice was even tried, which an empty list in
        // the fake alone could not tell from one still on its way.
        QCOMPARE(dialog.Notifier().LastWay(), CRunNotifier::Way::NotYet);

        // A run that passes a FIFO over: the notice names the pair and the
        // outcome.
        QVERIFY(::mkfifo(QFile::encodeName(tree.filePath(QStringLiteral("src/fifo"))).constData(), 0644) == 0);
        RunPair(dialog, tree.filePath(QStringLiteral("src")), tree.filePath(QStringLiteral("dst")));
        // The call crosses the bus and is answered by this same thread, so it arrives only while
        // the event loop runs. Hence the wait in place of a plain comparison.
        QTRY_COMPARE_WITH_TIMEOUT(fake.m_shown.size(), 1, 10000);
        QVERIFY2(fake.m_shown[0].summary.contains(QStringLiteral("left out")), qPrintable(fake.m_shown[0].summary));
        QVERIFY2(fake.m_shown[0].body.contains(tree.filePath(QStringLiteral("dst"))), qPrintable(fake.m_shown[0].body));
        // By the notification convention, "default" is the action a click on the notice itself
        // invokes. Without it the service would have no click to report.
        QVERIFY(fake.m_shown[0].actions.contains(QStringLiteral("default")));
        // The fake has the notice before its answer can reach the client, so this too is waited
        // for.
        QTRY_COMPARE(dialog.Notifier().LastWay(), CRunNotifier::Way::Service);

        // Clicked, it opens the run's record.
        QDBusMessage clicked = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                          QStringLiteral("org.freedesktop.Notifications"),
                                                          QStringLiteral("ActionInvoked"));
        // 41 is the id the fake returned for its first notice, 1 + 40. The signal carries the id
        // and the action's key, in that order.
        clicked << uint(41) << QStringLiteral("default");
        QVERIFY(service.send(clicked));
        QTRY_COMPARE_WITH_TIMEOUT(opened.size(), std::size_t(1), 10000);
        // RecordPath() now names the record of the run with the FIFO, the latest one, not that of
        // the clean run before it.
        QCOMPARE(opened[0], dialog.RecordPath());

        // A long run: the threshold lowered below any run's time.
        ::unlink(QFile::encodeName(tree.filePath(QStringLiteral("src/fifo"))).constData());
        // The FIFO is gone, so this run is clean and only its length can bring a notice. Minus one
        // lies below even a run counted as 0 seconds, whether the limit is compared with "more
        // than" or "at least".
        dialog.SetNoticeAfterSeconds(-1);
        RunPair(dialog, tree.filePath(QStringLiteral("src")), tree.filePath(QStringLiteral("dst")));
        QTRY_COMPARE_WITH_TIMEOUT(fake.m_shown.size(), 2, 10000);
        // endsWith tells the plain outcome from the one with items left out, whose text goes on
        // after "Finished".
        QVERIFY2(fake.m_shown[1].summary.endsWith(QStringLiteral("Finished")), qPrintable(fake.m_shown[1].summary));
    }

    // Not a test: scripts/screenshot-record takes the picture of the viewer
    // for the documentation through it (TESSIK_RECORD_PICTURE names the file).
    void pictureOfTheViewer() {
        // In an ordinary test run the variable is unset and the picture is skipped before anything
        // is built.
        const QString picture = qEnvironmentVariable("TESSIK_RECORD_PICTURE");
        if (picture.isEmpty()) QSKIP("takes a picture only for scripts/screenshot-record");
        InstallAppTranslations(*qApp);
        InstallQtTranslations(*qApp);
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        for (const char* name : {"Photos/2025/IMG_0001.jpg", "Photos/2025/IMG_0002.jpg", "Documents/report.odt",
                                 "Documents/notes.txt", "Documents/予定表.ods"})
            WriteFile(tree.filePath(QStringLiteral("src/") + QString::fromUtf8(name)), QByteArray(4096, 'x'));
        // Together with the box that deletes extra files, these two give the record more than
        // plain copies: notes.txt has 3 bytes here against 4096 in the source, and Old/draft.txt
        // has no counterpart there.
        WriteFile(tree.filePath(QStringLiteral("dst/Documents/notes.txt")), "old");
        WriteFile(tree.filePath(QStringLiteral("dst/Old/draft.txt")), "gone");
        QVERIFY(::mkfifo(QFile::encodeName(tree.filePath(QStringLiteral("src/Documents/pipe"))).constData(), 0644) == 0);
        CMirrorDlg dialog;
        dialog.SetStartPauseMillis(0);
        dialog.SetRunsFolder(QFile::encodeName(tree.filePath(QStringLiteral("runs"))).toStdString());
        dialog.SetMessageBoxFn([](QWidget*, const QString&, PromptButtons) { return PromptAnswer::Ok; });
        qobject_cast<QCheckBox*>(dialog.Control(kIdDeleteExtra))->setChecked(true);
        dialog.show();
        RunPair(dialog, tree.filePath(QStringLiteral("src")), tree.filePath(QStringLiteral("dst")));
        // The viewer is a child of the dialog yet lives on the stack, so it must be declared after
        // it. Destroyed first, it leaves its parent's list; the other way round the dialog would
        // delete it as well.
        CReportViewer viewer(dialog.RecordPath(), &dialog);
        viewer.show();
        viewer.SearchField()->setText(QStringLiteral("passed over"));
        // Selects the line about the FIFO made above, so the picture shows the search with a
        // match. The short wait after it lets the window paint.
        viewer.FindNext();
        QTest::qWait(200);
        QVERIFY(viewer.grab().save(picture));
    }

    // Same bus, but nobody registers the notification name on it, so the call to the service
    // fails. The notifier is used by itself, without a window or a run.
    void withoutAServiceTheNoticeFallsBack() {
        PrivateBus bus;
        if (!bus.WhyNot().isEmpty()) QSKIP(qPrintable(bus.WhyNot()));
        CRunNotifier notifier;
        notifier.SetBus(bus.Connect(QStringLiteral("tessik-test-client")));
        notifier.Show(QStringLiteral("Tessik: Ended by a failure"), QStringLiteral("a \u2192 b"), "/x/record.txt");
        // No service answers: the notification area where there is one (the
        // test's offscreen screen has none).
        QTRY_VERIFY_WITH_TIMEOUT(notifier.LastWay() != CRunNotifier::Way::NotYet, 10000);
        // Only the service is ruled out. Which fallback was taken depends on the platform the test
        // runs on, so it is not fixed here.
        QVERIFY(notifier.LastWay() != CRunNotifier::Way::Service);
    }
};

// The .moc include below must stay: moc's code for Q_OBJECT classes defined in a .cpp file has to
// be compiled into that same file.
TESSIK_UI_TEST_MAIN(RunRecordTest)
#include "record_viewer_test.moc"
