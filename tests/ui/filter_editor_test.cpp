// The window's filter editor on real temporary trees: "Filters..." edits the
// rules of the pair in the fields, the ready list comes with one click, a
// line that is no rule keeps the editor open, what is saved stays with the
// pair across windows, the line under the options counts it, and the
// preview and "COPY" leave out what it names and never purge it.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/filter_editor.h"
#include "ui/mirror_dlg.h"
#include "ui/preview_dlg.h"
#include "ui_test_main.h"

using namespace tessik;

namespace {

void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

}  // namespace

class FilterEditorTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QSettings().clear();
        m_tree.reset(new QTemporaryDir);
        QVERIFY(m_tree->isValid());
        m_told.clear();
        m_dialog.reset(NewDialog());
    }
    void cleanup() {
        m_dialog.reset();
        m_tree.reset();
    }

    void savedRulesAreUsedByPreviewAndCopy() {
        WriteFile(Path("src/keep.txt"), "k");
        WriteFile(Path("src/Thumbs.db"), "t");
        WriteFile(Path("src/sub/x.tmp"), "x");
        WriteFile(Path("src/logs/a.log"), "a");
        WriteFile(Path("dst/mine.tmp"), "the user's own");
        WriteFile(Path("dst/gone.txt"), "g");
        Fill("src", "dst", true);
        QCOMPARE(m_dialog->FiltersText(), QString());

        // A bad line first: the editor stays open and says which line.
        bool stayedOpen = false;
        m_dialog->SetFilterEditorFn([&](CFilterEditorDlg& editor) {
            QVERIFY(editor.Editor()->toPlainText().isEmpty());
            editor.Editor()->setPlainText(QStringLiteral("logs/\nbad[\n"));
            editor.accept();
            stayedOpen = editor.result() != QDialog::Accepted;
            QVERIFY2(m_told.size() == 1 && m_told[0].contains(QStringLiteral("line 2")), qPrintable(m_told.join('|')));
            // Then the ready list with one click, after the user's own line.
            editor.Editor()->setPlainText(QStringLiteral("logs/\n"));
            QTest::mouseClick(editor.ReadyButton(), Qt::LeftButton);
            QVERIFY(editor.Editor()->toPlainText().startsWith(QStringLiteral("logs/\nThumbs.db\n")));
            editor.accept();
            QCOMPARE(editor.result(), static_cast<int>(QDialog::Accepted));
        });
        m_dialog->OnFilters();
        QVERIFY(stayedOpen);
        QVERIFY2(m_dialog->FiltersText().contains(QStringLiteral("9")), qPrintable(m_dialog->FiltersText()));

        // Another pair has none; the line follows the fields.
        Fill("src", "other", true);
        QCOMPARE(m_dialog->FiltersText(), QString());
        Fill("src", "dst", true);
        QVERIFY(!m_dialog->FiltersText().isEmpty());

        // Kept with the pair: a new window finds them.
        m_dialog.reset(NewDialog());
        Fill("src", "dst", true);
        QVERIFY2(m_dialog->FiltersText().contains(QStringLiteral("9")), qPrintable(m_dialog->FiltersText()));

        QStringList rows;
        m_dialog->SetPreviewFn([&](CPreviewDlg& preview) {
            rows = preview.Rows();
            return false;
        });
        m_dialog->OnPreview();
        QVERIFY(!rows.isEmpty());
        const QString listed = rows.join(QLatin1Char('\n'));
        for (const char* leftOut : {"Thumbs.db", "x.tmp", "logs", "mine.tmp"})
            QVERIFY2(!listed.contains(QLatin1String(leftOut)), qPrintable(listed));
        QVERIFY2(listed.contains(QStringLiteral("gone.txt")), qPrintable(listed));

        m_dialog->OnCopyClicked();
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->IsRunOpen() && m_dialog->Engine().IsRunFinished(), 30000);
        QVERIFY(QFile::exists(Path("dst/keep.txt")));
        QVERIFY(QFile::exists(Path("dst/sub")));
        QVERIFY(!QFile::exists(Path("dst/Thumbs.db")));
        QVERIFY(!QFile::exists(Path("dst/sub/x.tmp")));
        QVERIFY(!QFile::exists(Path("dst/logs")));
        QVERIFY(!QFile::exists(Path("dst/gone.txt")));
        QVERIFY(QFile::exists(Path("dst/mine.tmp")));
    }

    void filtersNeedBothFolders() {
        Fill("src", "", false);
        bool opened = false;
        m_dialog->SetFilterEditorFn([&](CFilterEditorDlg&) { opened = true; });
        m_dialog->OnFilters();
        QVERIFY(!opened);
        QCOMPARE(m_told.size(), 1);
    }

private:
    CMirrorDlg* NewDialog() {
        auto* dialog = new CMirrorDlg;
        dialog->SetStartPauseMillis(0);
        dialog->SetMessageBoxFn([this](QWidget*, const QString& text, PromptButtons) {
            m_told << text;
            return PromptAnswer::Ok;
        });
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog)) qWarning("the window was not shown");
        return dialog;
    }
    QString Path(const QString& relative) const { return relative.isEmpty() ? QString() : m_tree->filePath(relative); }
    void Fill(const QString& source, const QString& dest, bool purge) {
        qobject_cast<QComboBox*>(m_dialog->Control(kIdComboSource))->setEditText(Path(source));
        qobject_cast<QComboBox*>(m_dialog->Control(kIdComboDest))->setEditText(Path(dest));
        qobject_cast<QCheckBox*>(m_dialog->Control(kIdDeleteExtra))->setChecked(purge);
    }

    std::unique_ptr<QTemporaryDir> m_tree;
    std::unique_ptr<CMirrorDlg> m_dialog;
    QStringList m_told;
};

TESSIK_UI_TEST_MAIN(FilterEditorTest)
#include "filter_editor_test.moc"
