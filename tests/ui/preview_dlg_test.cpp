// The window's preview and its guard before large deletions, on real
// temporary trees: the plan shown, the run started from it or not, and the
// OK/Cancel question before a purge that would empty the destination.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/mirror_dlg.h"
#include "ui/preview_dlg.h"
#include "ui_test_main.h"

using namespace tessik;

namespace {

// Creates missing parent folders first, so a test can name a nested file such as "src/sub/new"
// directly. QVERIFY and QCOMPARE return only from this helper when they fail: the failure is
// recorded, but the calling test runs on.
void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Counts direct children only, hidden ones included. Without NoDotAndDotDot an empty folder would
// count as 2.
int EntriesIn(const QString& folder) {
    return static_cast<int>(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size());
}

}  // namespace

// Each test builds a small source and destination under m_tree, drives the real dialog and then
// looks at the disk. The message box and the preview are replaced by hooks, so nothing waits for a
// user; runs go on while the event loop spins, hence the QTRY waits.
class PreviewDlgTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Qt Test calls init before every data row too. The settings are cleared before the dialog
        // is built, so nothing stored by an earlier row can reach it.
        QSettings().clear();
        m_tree.reset(new QTemporaryDir);
        QVERIFY(m_tree->isValid());
        m_asked.clear();
        m_dialog.reset(new CMirrorDlg);
        m_dialog->SetStartPauseMillis(0);
        // Records the text of every box, whatever its buttons. Only an OK/Cancel question gets
        // m_answer; other boxes get Ok.
        m_dialog->SetMessageBoxFn([this](QWidget*, const QString& text, PromptButtons buttons) {
            m_asked << text;
            return buttons == PromptButtons::OkCancel ? m_answer : PromptAnswer::Ok;
        });
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    void cleanup() {
        // The dialog goes first, so its folders are not removed while it still exists.
        m_dialog.reset();
        m_tree.reset();
    }

    void guardAsksBeforeEmptyingTheDestination_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("OK deletes") << static_cast<int>(PromptAnswer::Ok) << 0;
        QTest::newRow("Cancel writes nothing") << static_cast<int>(PromptAnswer::Cancel) << 12;
    }
    void guardAsksBeforeEmptyingTheDestination() {
        QFETCH(int, answer);
        QFETCH(int, left);
        // The source stays empty, which makes all 12 destination files extra and the purge one
        // that would leave nothing.
        QDir().mkpath(Path("src"));
        for (int i = 0; i < 12; ++i) WriteFile(Path("dst/f%1").arg(i), "x");
        m_answer = static_cast<PromptAnswer>(answer);
        Start("src", "dst", true);
        QTRY_VERIFY_WITH_TIMEOUT(!m_asked.isEmpty(), 30000);
        QVERIFY2(m_asked.first().contains(QStringLiteral("12")), qPrintable(m_asked.first()));
        QVERIFY2(m_asked.first().contains(Path("dst")), qPrintable(m_asked.first()));
        // Entries are counted only once the run is over, as a count taken earlier could catch a
        // purge half done.
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen() && m_dialog->Engine().IsRunFinished(), 30000);
        QCOMPARE(EntriesIn(Path("dst")), left);
        // The hook logs every box, so a size of 1 also shows that no error message followed the
        // question.
        QCOMPARE(m_asked.size(), 1);
    }

    void aSmallPurgeIsNotAskedAbout() {
        // "keep" is on both sides, so one of two entries is extra and the destination is not
        // emptied.
        WriteFile(Path("src/keep"), "k");
        WriteFile(Path("dst/keep"), "k");
        WriteFile(Path("dst/extra"), "e");
        Start("src", "dst", true);
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen() && !QFile::exists(Path("dst/extra")), 30000);
        QVERIFY(m_asked.isEmpty());
    }

    void previewShowsThePlanAndStartsItOrNot_data() {
        QTest::addColumn<bool>("start");
        QTest::newRow("start the run") << true;
        QTest::newRow("cancel") << false;
    }
    void previewShowsThePlanAndStartsItOrNot() {
        QFETCH(bool, start);
        WriteFile(Path("src/sub/new"), "new");
        WriteFile(Path("dst/extra/old"), "gone");
        QStringList rows;
        QString totals;
        bool untouched = false;
        // The hook fills these locals by reference and its return value decides whether the run
        // starts. The rows are compared right after OnPreview without waiting, so the hook must
        // have been called by then.
        m_dialog->SetPreviewFn([&](CPreviewDlg& preview) {
            rows = preview.Rows();
            totals = preview.TotalsText();
            // While it shows, the plan has written nothing.
            untouched = QFile::exists(Path("dst/extra/old")) && !QFile::exists(Path("dst/sub"));
            return start;
        });
        Fill("src", "dst", true);
        m_dialog->OnPreview();
        const auto kind = [](ActionKind k) { return CPreviewDlg::KindText(k) + QLatin1Char('\t'); };
        // A row is kind, relative path and size in bytes, split by tabs: "gone" gives 4, "new"
        // gives 3, and folders end in a slash with no size. Order matters: a folder is deleted
        // after its content and made before the copy into it.
        QCOMPARE(rows, (QStringList{kind(ActionKind::Delete) + QStringLiteral("extra/old\t4"),
                                    kind(ActionKind::Delete) + QStringLiteral("extra/\t"),
                                    kind(ActionKind::MakeFolder) + QStringLiteral("sub/\t"),
                                    kind(ActionKind::Copy) + QStringLiteral("sub/new\t3")}));
        QVERIFY2(totals.contains(Path("dst")), qPrintable(totals));
        QVERIFY(untouched);
        if (start) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Path("dst/sub/new")) && !m_dialog->IsRunOpen(), 30000);
            QVERIFY(!QFile::exists(Path("dst/extra")));
        } else {
            QVERIFY(!m_dialog->IsRunOpen());
            QVERIFY(m_dialog->Engine().IsStopped());
        }
        QVERIFY(m_asked.isEmpty());  // the guard does not ask about a run started from its plan
    }

private:
    QString Path(const QString& relative) const { return m_tree->filePath(relative); }
    // Only sets the controls and starts nothing, so the preview test can use it before OnPreview.
    void Fill(const QString& source, const QString& dest, bool purge) {
        qobject_cast<QComboBox*>(m_dialog->Control(kIdComboSource))->setEditText(Path(source));
        qobject_cast<QComboBox*>(m_dialog->Control(kIdComboDest))->setEditText(Path(dest));
        qobject_cast<QCheckBox*>(m_dialog->Control(kIdDeleteExtra))->setChecked(purge);
    }
    void Start(const QString& source, const QString& dest, bool purge) {
        Fill(source, dest, purge);
        m_dialog->OnCopyClicked();
    }

    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<CMirrorDlg> m_dialog;
    QStringList m_asked;
    // Starts as Cancel, so a question no test expected does not lead to a deletion.
    PromptAnswer m_answer = PromptAnswer::Cancel;
};

TESSIK_UI_TEST_MAIN(PreviewDlgTest)
#include "preview_dlg_test.moc"
