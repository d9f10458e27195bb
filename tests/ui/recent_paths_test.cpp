// The recent-folder lists: move-to-front with its worked example, the path
// comparison, the store under SrcMRU and DisMRU, and the lists as the main
// window shows them.
#include <QComboBox>
#include <QSettings>
#include <QtTest>

#include "ui/mirror_dlg.h"
#include "ui/recent_paths.h"
#include "ui_test_main.h"

using namespace tessik;

namespace {

// Slots without an entry stay empty, and entries past kRecentCount are dropped. Paths are kept as
// file name bytes, the form the list functions compare.
RecentList ListOf(const QStringList& entries) {
    RecentList list;
    for (int i = 0; i < entries.size() && i < kRecentCount; ++i) list[i] = QFile::encodeName(entries[i]).toStdString();
    return list;
}

// Returns every slot, empty ones too, so comparisons also check the position of gaps.
QStringList Entries(const RecentList& list) {
    QStringList entries;
    for (const std::string& e : list) entries << QFile::decodeName(QByteArray::fromStdString(e));
    return entries;
}

std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Lists the drop-down rows only; the text in the edit field is not part of it.
QStringList Items(const QComboBox& combo) {
    QStringList items;
    for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
    return items;
}

// A list with all ten slots taken, so a new path must push one out.
const QStringList kAtoJ{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};

// sync writes the cleared state out at once instead of leaving it to the event loop.
void ClearStore() {
    QSettings store;
    store.clear();
    store.sync();
}

}  // namespace

// The tests climb through the layers: first the list function on plain values, then the path
// comparison, then the store on a file of its own, and last the dialog, which uses the
// application's default settings. That default store is shared between tests, so it is emptied
// before each one.
class RecentPathsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearStore(); }

    void moveToFront_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("new path: J drops out") << kAtoJ << "K" << QStringList{"K", "A", "B", "C", "D", "E", "F", "G", "H", "I"};
        // "d" does not match "D", so it counts as new: D keeps its place in the order and J drops
        // out.
        QTest::newRow("D in other case is another folder")
            << kAtoJ << "d" << QStringList{"d", "A", "B", "C", "D", "E", "F", "G", "H", "I"};
        QTest::newRow("Foto and foto are two folders")
            << QStringList{"/data/Foto"} << "/data/foto"
            << QStringList{"/data/foto", "/data/Foto", "", "", "", "", "", "", "", ""};
        QTest::newRow("already first") << kAtoJ << "A" << kAtoJ;
        QTest::newRow("index 8") << kAtoJ << "I" << QStringList{"I", "A", "B", "C", "D", "E", "F", "G", "H", "J"};
        QTest::newRow("index 9") << kAtoJ << "J" << QStringList{"J", "A", "B", "C", "D", "E", "F", "G", "H", "I"};
        QTest::newRow("into an empty list") << QStringList{} << "/src"
                                            << QStringList{"/src", "", "", "", "", "", "", "", "", ""};
        // Gaps are not closed up: the empty slot moves from index 1 to 2, and C from 2 to 3.
        QTest::newRow("an empty slot moves along")
            << QStringList{"A", "", "C"} << "/x" << QStringList{"/x", "A", "", "C", "", "", "", "", "", ""};
        QTest::newRow("trailing separator is another path")
            << QStringList{"/data"} << "/data/" << QStringList{"/data/", "/data", "", "", "", "", "", "", "", ""};
    }
    void moveToFront() {
        QFETCH(QStringList, before);
        QFETCH(QString, path);
        QFETCH(QStringList, after);
        RecentList list = ListOf(before);
        // Changes the list in place. The comparison is passed in and decides what counts as the
        // same folder.
        MoveToFront(list, Bytes(path), SamePathExact);
        QCOMPARE(Entries(list), after);
    }

    void elevenFoldersKeepTheLastTen() {
        RecentList list;
        // After ten rounds the list runs from /f10 down to /f1. The eleventh puts /f11 at index 0,
        // moves /f2 to index 9 and pushes /f1 out.
        for (int n = 1; n <= 11; ++n) MoveToFront(list, Bytes(QStringLiteral("/f%1").arg(n)), SamePathExact);
        QCOMPARE(list[0], std::string("/f11"));
        QCOMPARE(list[9], std::string("/f2"));
        QVERIFY(!Entries(list).contains(QStringLiteral("/f1")));
    }

    void sameRecentPath_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << "/home/a" << "/home/a" << true;
        QTest::newRow("ASCII case") << "/Home/DATA" << "/home/data" << false;
        QTest::newRow("different") << "/home/a" << "/home/b" << false;
        // A comparison that stopped at the end of the shorter path would wrongly call these two
        // equal.
        QTest::newRow("prefix") << "/home" << "/home/" << false;
        QTest::newRow("non-ASCII letters keep their case") << "/Ä" << "/ä" << false;
        QTest::newRow("full-width letters keep their case") << "/Ａ" << "/ａ" << false;
        QTest::newRow("Japanese") << "/データ" << "/データ" << true;
    }
    void sameRecentPath() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(SamePathExact(Bytes(a), Bytes(b)), same);
    }

    void storeRoundTrip() {
        // The process id in the name keeps test processes running side by side off each other's
        // file.
        const QString file = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                 .filePath(QStringLiteral("tessik-recent-%1.ini").arg(QCoreApplication::applicationPid()));
        QFile::remove(file);
        // Covers a gap between two entries, a non-ASCII path and seven unused slots at the end.
        const RecentList written = ListOf({"/a", "", "/データ/c"});
        {
            // The inner block destroys this object, which writes its pending changes, before a
            // second one opens the same file.
            QSettings settings(file, QSettings::IniFormat);
            CSettingsStore store(settings);
            WriteRecentList(store, kSourceSection, written);
        }
        QSettings settings(file, QSettings::IniFormat);
        CSettingsStore store(settings);
        QCOMPARE(Entries(ReadRecentList(store, kSourceSection)), Entries(written));
        // All ten entries are written, empty slots as empty strings.
        settings.beginGroup(QLatin1String(kSourceSection));
        QCOMPARE(settings.childKeys().size(), 10);
        QVERIFY(settings.contains(QStringLiteral("9")));
        settings.endGroup();
        // A section that was never written reads as ten empty slots.
        QCOMPARE(Entries(ReadRecentList(store, kDestSection)), Entries(RecentList{}));
        QFile::remove(file);
    }

    void dialogLoadsStoredListsWithEmptyFields() {
        {
            // Uses the default settings, the ones the dialog reads, and must be filled before the
            // dialog is constructed.
            CSettingsStore store;
            WriteRecentList(store, kSourceSection, ListOf({"/s0", "", "/s2"}));
            WriteRecentList(store, kDestSection, ListOf({"/d0"}));
        }
        CMirrorDlg dialog;
        auto* source = qobject_cast<QComboBox*>(dialog.Control(kIdComboSource));
        auto* dest = qobject_cast<QComboBox*>(dialog.Control(kIdComboDest));
        QCOMPARE(Items(*source), (QStringList{"/s0", "/s2"}));
        QCOMPARE(Items(*dest), QStringList{"/d0"});
        // An editable combo box takes its first item as current text when it is filled, so the
        // field stays empty only if the dialog sees to it.
        QVERIFY(source->currentText().isEmpty());
        QVERIFY(dest->currentText().isEmpty());
        // The combo box leaves out the gap but the list keeps it, so the two indexes differ: "/s2"
        // is row 1 in the box and slot 2 in the list.
        QCOMPARE(dialog.RecentSource()[1], std::string());
        QCOMPARE(dialog.RecentSource()[2], std::string("/s2"));
    }

    void dialogSavesAndShowsThePair() {
        CMirrorDlg dialog;
        dialog.SaveRecentPaths(QStringLiteral("/src"), QStringLiteral("/dst"));
        // The second pair goes in front of the first. "/DST" differs from "/dst" in case, so it is
        // added rather than replacing it.
        dialog.SaveRecentPaths(QStringLiteral("/other"), QStringLiteral("/DST"));
        auto* source = qobject_cast<QComboBox*>(dialog.Control(kIdComboSource));
        auto* dest = qobject_cast<QComboBox*>(dialog.Control(kIdComboDest));
        QCOMPARE(Items(*source), (QStringList{"/other", "/src"}));
        QCOMPARE(Items(*dest), (QStringList{"/DST", "/dst"}));  // two folders on Linux
        // After a save the newest pair is also what the edit fields show.
        QCOMPARE(source->currentText(), QStringLiteral("/other"));
        QCOMPARE(dest->currentText(), QStringLiteral("/DST"));

        QSettings store;
        // Keys are section and slot number, with slot 0 the newest. Changing either would lose the
        // lists users already have stored.
        QCOMPARE(store.value(QStringLiteral("SrcMRU/0")).toString(), QStringLiteral("/other"));
        QCOMPARE(store.value(QStringLiteral("SrcMRU/1")).toString(), QStringLiteral("/src"));
        QCOMPARE(store.value(QStringLiteral("DisMRU/0")).toString(), QStringLiteral("/DST"));
        QCOMPARE(store.value(QStringLiteral("DisMRU/1")).toString(), QStringLiteral("/dst"));
        // The store is the per-user file of organisation "Vorne" and the
        // application's name.
        QVERIFY(store.fileName().endsWith(QStringLiteral("/Vorne/tessik-test.conf")));
        // Qt keeps per-user settings below XDG_CONFIG_HOME on Linux.
        QVERIFY(store.fileName().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));

        // The first dialog is still alive here, so the lists must have been stored by
        // SaveRecentPaths itself and not on closing.
        CMirrorDlg again;
        QCOMPARE(Items(*qobject_cast<QComboBox*>(again.Control(kIdComboSource))), (QStringList{"/other", "/src"}));
    }
};

TESSIK_UI_TEST_MAIN(RecentPathsTest)
#include "recent_paths_test.moc"
