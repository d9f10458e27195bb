// What a folder field's text names: "~" and file:// addresses resolved,
// relative paths and addresses of other computers or schemes refused.
#include <QtTest>

#include "ui/folder_field.h"
#include "ui_test_main.h"

using namespace tessik;

// Runs ResolveFolderField() over a table of typed texts and compares both the path and the reason
// for a refusal. The enum is made known to Qt's meta-type system so that it can travel through a
// data column and QFETCH; the macro has to stand outside any namespace, hence the full name. The
// home folder is a column as well, so the results don't depend on the account that runs the test.
Q_DECLARE_METATYPE(tessik::FolderFieldProblem)

class FolderFieldTest : public QObject {
    Q_OBJECT
private slots:
    void resolve_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FolderFieldProblem>("problem");
        const auto ok = FolderFieldProblem::None;
        QTest::newRow("full path") << "/data/Foto" << "/home/u" << "/data/Foto" << ok;
        QTest::newRow("root") << "/" << "/home/u" << "/" << ok;
        // An empty field is no error at this level: path and problem both stay empty.
        QTest::newRow("empty stays empty") << "" << "/home/u" << "" << ok;
        QTest::newRow("home") << "~" << "/home/u" << "/home/u" << ok;
        QTest::newRow("in home") << "~/写真/2024" << "/home/u" << "/home/u/写真/2024" << ok;
        // Joining "/" and "/x" without care would give "//x".
        QTest::newRow("home is the root") << "~/x" << "/" << "/x" << ok;
        QTest::newRow("tilde inside a name") << "/data/~old" << "/home/u" << "/data/~old" << ok;
        QTest::newRow("file address") << "file:///data/My%20Photos" << "/home/u" << "/data/My Photos" << ok;
        // The escapes are bytes, not characters: three of them make up one Japanese character, so
        // they must be decoded together as UTF-8.
        QTest::newRow("file address, UTF-8 escapes") << "file:///data/%E5%86%99%E7%9C%9F" << "/home/u"
                                                      << "/data/写真" << ok;
        // Scheme and host are compared without regard to case, and localhost counts as this
        // computer.
        QTest::newRow("file address of localhost") << "FILE://LocalHost/srv" << "/home/u" << "/srv" << ok;
        QTest::newRow("short file address") << "file:/srv/x" << "/home/u" << "/srv/x" << ok;
        const auto relative = FolderFieldProblem::Relative;
        QTest::newRow("relative") << "backup" << "/home/u" << "" << relative;
        QTest::newRow("dot relative") << "./backup" << "/home/u" << "" << relative;
        // Just "~" alone or "~/" stands for the home folder; with a name after it the text is
        // treated like any relative path.
        QTest::newRow("other user's home") << "~bob/x" << "/home/u" << "" << relative;
        QTest::newRow("other scheme") << "smb://nas/share" << "/home/u" << "" << FolderFieldProblem::NotLocal;
        QTest::newRow("web address") << "https://example.org/x" << "/home/u" << "" << FolderFieldProblem::NotLocal;
        QTest::newRow("other host") << "file://nas/share" << "/home/u" << "" << FolderFieldProblem::OtherHost;
        // The host must be compared as a whole, as a test of its first letters would accept this
        // one.
        QTest::newRow("host that starts like localhost") << "file://localhost2/x" << "/home/u" << ""
                                                          << FolderFieldProblem::OtherHost;
        const auto bad = FolderFieldProblem::BadAddress;
        QTest::newRow("broken escape") << "file:///data/%G1" << "/home/u" << "" << bad;
        QTest::newRow("escape cut short") << "file:///data/%4" << "/home/u" << "" << bad;
        // A NUL decoded into the path would end it early for system calls, so that a different
        // folder would be used than the one shown.
        QTest::newRow("escaped NUL") << "file:///data/%00x" << "/home/u" << "" << bad;
        QTest::newRow("host without path") << "file://localhost" << "/home/u" << "" << bad;
        // An unescaped "?" starts a query in an address. It is refused rather than cut off, since
        // the remainder "/data" might not be the folder meant.
        QTest::newRow("query") << "file:///data?x=1" << "/home/u" << "" << bad;
        // Counts as a bad address, not as a relative path, because the scheme has already been
        // recognised.
        QTest::newRow("relative file address") << "file:data" << "/home/u" << "" << bad;
    }
    void resolve() {
        QFETCH(QString, text);
        QFETCH(QString, home);
        QFETCH(QString, path);
        QFETCH(FolderFieldProblem, problem);
        const FolderField field = ResolveFolderField(text.toStdString(), home.toStdString());
        // Compared before the path, so a failing row shows the reason first. Refused rows also
        // expect an empty path, which keeps a half-resolved one from being used.
        QCOMPARE(field.m_problem, problem);
        QCOMPARE(QString::fromStdString(field.m_strPath), path);
    }
};

TESSIK_UI_TEST_MAIN(FolderFieldTest)
#include "folder_field_test.moc"
