// The status controls of the main window never lose a digit or the file
// name: figures fit their box, long paths are shortened in the middle, a
// bar with nothing to show stays empty rather than busy.
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QtTest>

#include "ui/display_fit.h"
#include "ui/mirror_dlg.h"
#include "ui_test_main.h"

using namespace tessik;

// Exercises the helpers that put text and progress into the window's status widgets, mostly on the
// widgets of a real CMirrorDlg, so that the widths are those the template yields. Each row sets a
// value and then measures the outcome with the widget's own font metrics instead of comparing
// pixels with fixed numbers. Text that is too wide is handled in two ways: figures and the
// end-of-run line get a smaller font, while paths lose their middle. The bar test needs no window
// and uses a bare QProgressBar.
class DisplayFitTest : public QObject {
    Q_OBJECT
private slots:
    void figuresFitTheirBox_data() {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("short speed") << kIdEditSpeed << "512" << false;
        // Nine characters, as many as the KiB figure in the next row, yet this one has to shrink
        // and that one doesn't. The measured width decides, not the length of the text.
        QTest::newRow("MiB per second") << kIdEditSpeed << "1546.971M" << true;
        QTest::newRow("widest KiB figure") << kIdEditSpeed << "1023.999K" << false;
        QTest::newRow("widest figure with its unit") << kIdEditSpeed << "4095.999 MB/s" << true;
        QTest::newRow("bytes per second at the limit") << kIdEditSpeed << "4294967295" << true;
        QTest::newRow("many files checked") << kIdEditChecked << "2147483647" << true;
        QTest::newRow("long elapsed time") << kIdEditElapsed << "1234:59:59" << true;
    }
    void figuresFitTheirBox() {
        QFETCH(int, box);
        QFETCH(QString, text);
        QFETCH(bool, shrinks);
        CMirrorDlg dialog;  // the boxes as the template makes them
        auto* edit = qobject_cast<QLineEdit*>(dialog.Control(box));
        QVERIFY(edit);
        // Taken before the first call, because SetFittingText() changes the font of the box and
        // the original could not be read back afterwards.
        const QFont base = edit->font();
        const int room = TextRoomOf(*edit);
        // The room for text must be smaller than the widget, since frame and margins take their
        // share. Measuring against the full width would cut off the last digit.
        QVERIFY(room > 0 && room < edit->width());

        SetFittingText(*edit, text, base);
        QCOMPARE(edit->text(), text);
        QVERIFY2(QFontMetrics(edit->font()).horizontalAdvance(text) <= room,
                 qPrintable(QStringLiteral("%1 px in %2 px").arg(QFontMetrics(edit->font()).horizontalAdvance(text)).arg(room)));
        // Checked in both directions: a figure that fits must not be made smaller without need.
        QCOMPARE(edit->font().pointSizeF() < base.pointSizeF(), shrinks);

        // The next, shorter figure gets the box's own font back.
        SetFittingText(*edit, QStringLiteral("1"), base);
        // The helper starts from the font passed in, not from the one the box has now. Otherwise
        // one long figure would leave all later ones small.
        QCOMPARE(edit->font(), base);
    }

    void longPathsAreShortenedInTheMiddle_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("shortened");
        QTest::newRow("fits") << "/data/a.txt" << false;
        QTest::newRow("long") << "/home/user/" + QString(40, u'x') + "/photos/2024/travel/IMG_0001.jpg" << true;
        QTest::newRow("long Japanese") << "/home/user/" + QString(30, u'写') + "/旅行/データ.jpg" << true;
        QTest::newRow("empty") << "" << false;
    }
    void longPathsAreShortenedInTheMiddle() {
        QFETCH(QString, path);
        QFETCH(bool, shortened);
        CMirrorDlg dialog;
        auto* label = qobject_cast<QLabel*>(dialog.Control(kIdTextFile));
        QVERIFY(label);
        SetElidedPath(*label, path);
        // The tool tip carries the full path whether or not the label is shortened, so nothing is
        // lost to the user.
        QCOMPARE(label->toolTip(), path);
        QCOMPARE(label->text().contains(u'…'), shortened);
        if (!shortened) {
            QCOMPARE(label->text(), path);
            return;
        }
        // The file name is the part that has to survive: for the long row that is "IMG_0001.jpg".
        // The start of the path must remain too, so the cut falls between them.
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        QVERIFY2(label->text().endsWith(name), qPrintable(label->text()));
        QVERIFY2(label->text().startsWith(QStringLiteral("/home")), qPrintable(label->text()));
        // contentsRect() leaves out the label's frame, which is narrower than the widget itself.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
    }

    // The end-of-run line with five-digit counts and the longest ending is
    // shown whole, in a smaller font; a short one keeps the window's font.
    void endOfRunLineFitsWhole_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("shrinks");
        QTest::newRow("short") << "Finished: 2 checked, 2 to copy, 2 copied\n12 bytes copied in 0:00" << false;
        QTest::newRow("five-digit counts")
            << "Finished, but some items were left out: 20003 checked, 20003 to copy, 20003 copied\n"
               "91 deleted, 20003 moved to the backup folder, 20003 passed over, 629.0 MB copied in 1:03:00"
            << true;
    }
    void endOfRunLineFitsWhole() {
        QFETCH(QString, line);
        QFETCH(bool, shrinks);
        CMirrorDlg dialog;
        // Found by object name, not through Control() and a dialog id like the other widgets here.
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("tessikRunEnd"));
        QVERIFY(label);
        EndView end;
        end.m_strLine = line.toStdString();
        dialog.ShowEnd(end);
        QCOMPARE(dialog.RunEndText(), line);
        const QFontMetrics metrics(label->font());
        // horizontalAdvance() knows no line breaks and would add both lines into one width, so the
        // text is split and measured line by line.
        for (const QString& part : line.split(u'\n'))
            QVERIFY2(metrics.horizontalAdvance(part) <= label->contentsRect().width(), qPrintable(part));
        // Width alone isn't enough: two lines at the font's line spacing must also fit the height.
        QVERIFY(2 * metrics.lineSpacing() <= label->height());
        QCOMPARE(label->font().pointSizeF() < dialog.font().pointSizeF(), shrinks);
    }

    void barWithNothingToShowIsEmptyNotBusy_data() {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("percent");
        // Handing the range 0 straight to Qt would give minimum 0 and maximum 0, its sign for a
        // busy bar. The helper has to choose another range and show 0 percent.
        QTest::newRow("nothing to copy") << 0 << 0 << 0;
        QTest::newRow("half") << 200 << 100 << 50;
        QTest::newRow("full") << kBarRangeIdle << kBarRangeIdle << 100;
        // QProgressBar ignores a value above its maximum, so 250 of 100 would leave the bar where
        // it was. The position has to be limited first to show 100 percent.
        QTest::newRow("file grew past the end") << 100 << 250 << 100;
    }
    void barWithNothingToShowIsEmptyNotBusy() {
        QFETCH(int, range);
        QFETCH(int, pos);
        QFETCH(int, percent);
        QProgressBar bar;
        SetBarValue(bar, BarValue{range, pos});
        // Qt animates a bar whose minimum and maximum are equal.
        QVERIFY(bar.maximum() > bar.minimum());
        // Worked out from the bar's own limits, so the helper is free to pick its range; 100 of
        // 200 gives 50. The check above must come first, as equal limits would mean a division by
        // zero here.
        QCOMPARE((bar.value() - bar.minimum()) * 100 / (bar.maximum() - bar.minimum()), percent);
    }
};

TESSIK_UI_TEST_MAIN(DisplayFitTest)
#include "display_fit_test.moc"
