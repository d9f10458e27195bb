// What the window tells at the end of a run: folders that could not be
// read, with the system's reason, and special files passed over, in one
// message box.
//
// The test makes a folder unreadable with its permission bits. Root reads
// it anyway, so main() first gives up the capabilities that let root pass
// over permission bits, before any thread starts (threads inherit them).
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ui/mirror_dlg.h"

using namespace tessik;

namespace {

// Returns false when either system call fails, with the capabilities unchanged. A pid of 0 in the
// header means the calling thread.
bool DropPermissionOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    // Version 3 spreads the set over two 32-bit words: cap / 32 picks the word and cap % 32 the
    // bit. CAP_DAC_OVERRIDE is 1 and CAP_DAC_READ_SEARCH is 2, so bits 1 and 2 of data[0] are
    // cleared. Only the effective set is changed, as that is the one the kernel consults on file
    // access.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[cap / 32].effective &= ~(1u << (cap % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

// An unfiltered listing of a readable folder has at least "." and "..", so an empty list means it
// could not be read, not that nothing is in it.
bool CanReadLockedFolder(const QString& path) { return !QDir(path).entryList().isEmpty(); }

}  // namespace

class RunReportTest : public QObject {
    Q_OBJECT
private slots:
    // The source holds one item of each kind: a locked folder, a FIFO and a plain file. The first
    // two must end up in the report while the third is still copied.
    void unreadableFolderAndFifoAreReportedAtTheEnd() {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const QString locked = tree.filePath(QStringLiteral("src/ロック"));
        QVERIFY(QDir().mkpath(locked));
        // Has to be made before the chmod below, since afterwards the folder takes no new file.
        QFile file(locked + QStringLiteral("/inside"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFile plain(tree.filePath(QStringLiteral("src/plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        QCOMPARE(plain.write("plain"), qint64(5));
        plain.close();
        const QString fifo = tree.filePath(QStringLiteral("src/パイプ"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0);
        QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0) == 0);
        // Runs however the test is left, by a failed check or a skip too. It is declared after
        // tree and so runs before tree is removed, which needs to read the folder to empty it.
        auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0755); });
        // Asks for the effect instead of trusting main(): where the capabilities could not be
        // dropped, the folder is readable and there would be nothing to report.
        if (CanReadLockedFolder(locked)) QSKIP("this process reads folders without permission (capabilities kept)");

        CMirrorDlg dialog;
        dialog.SetStartPauseMillis(0);
        std::vector<std::pair<QString, PromptButtons>> asked;
        // Keeps the buttons as well as the text, so the checks below can tell a plain report from
        // a question.
        dialog.SetMessageBoxFn([&](QWidget*, const QString& text, PromptButtons buttons) {
            asked.emplace_back(text, buttons);
            return PromptAnswer::Ok;
        });
        dialog.show();
        qobject_cast<QComboBox*>(dialog.Control(kIdComboSource))->setEditText(tree.filePath(QStringLiteral("src")));
        qobject_cast<QComboBox*>(dialog.Control(kIdComboDest))->setEditText(tree.filePath(QStringLiteral("dst")));
        qobject_cast<QPushButton*>(dialog.Control(kIdCopy))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsRunOpen(), 30000);

        // Exactly one: the folder and the FIFO share a box, and neither raises one of its own
        // during the run.
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked[0].second, PromptButtons::Ok);
        QVERIFY2(asked[0].first.contains(locked), qPrintable(asked[0].first));
        QVERIFY2(asked[0].first.contains(QStringLiteral("Permission denied")), qPrintable(asked[0].first));
        QVERIFY2(asked[0].first.contains(fifo), qPrintable(asked[0].first));
        // A FIFO passed over must leave nothing at the destination, not even an empty file of its
        // name.
        QVERIFY(!QFileInfo::exists(tree.filePath(QStringLiteral("dst/パイプ"))));
        QVERIFY(QFile::exists(tree.filePath(QStringLiteral("dst/plain"))));  // the rest was mirrored
    }
};

// Written out instead of using the shared test main, because the capabilities must be dropped
// before QApplication exists.
int main(int argc, char** argv) {
    // A failure here is only printed; the test then finds the folder readable and skips itself.
    if (geteuid() == 0 && !DropPermissionOverride()) std::perror("capset");
    QTemporaryDir config;
    if (!config.isValid()) return 1;
    // Set before QApplication, so settings kept under the user's configuration folder go to a
    // temporary one instead. config is declared before app and so outlives it.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Vorne"));
    app.setApplicationName(QStringLiteral("tessik-test"));
    RunReportTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "report_message_test.moc"
