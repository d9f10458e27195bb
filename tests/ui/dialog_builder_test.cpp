// Dialog templates as data and the builder that lays them out: dialog units
// to pixels as Windows computes them, and every control of template 102 with
// its place, size, text, id and tab order.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include "ui/dialog_builder.h"
#include "ui/resources.h"
#include "ui_test_main.h"

using namespace tessik;

// Checks the way from template to widgets stage by stage: the rounding arithmetic, the base units
// from font metrics, the conversion of rectangles, the parsing of JSON and last the built dialog.
// Slots ending in _data fill the rows that Qt Test feeds to the slot of the same name, which
// fetches the columns by name. The arithmetic stages use fixed numbers, while the geometry of the
// built dialog is worked out from the font it really got, so the expected pixels follow that font.
// Template and built dialog keep their controls in the same order, and the checks pair them by
// index.
class DialogBuilderTest : public QObject {
    Q_OBJECT
private slots:
    void mulDiv_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("numerator");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("result");
        QTest::newRow("exact") << 8 << 6 << 4 << 12;
        // 7 * 6 = 42 and 42 / 4 = 10.5, which goes up to 11; plain integer division would give 10.
        QTest::newRow("half rounds up") << 7 << 6 << 4 << 11;
        QTest::newRow("below half rounds down") << 5 << 5 << 4 << 6;
        // -42 / 4 = -10.5 must become -11, the mirror image of the row with 7. Adding half the
        // divisor without looking at the sign would give -10.
        QTest::newRow("negative half rounds away from zero") << -7 << 6 << 4 << -11;
        // The product is 0x200000000, which needs more than 32 bits, though the quotient fits
        // again. The multiplication therefore has to be done in a wider type.
        QTest::newRow("no overflow in 32 bits") << 0x40000000 << 8 << 16 << 0x20000000;
        // A zero denominator is answered with -1 instead of a division, so callers can't tell it
        // from a true result of -1.
        QTest::newRow("zero denominator") << 5 << 3 << 0 << -1;
    }
    void mulDiv() {
        QFETCH(int, number);
        QFETCH(int, numerator);
        QFETCH(int, denominator);
        QFETCH(int, result);
        QCOMPARE(MulDiv(number, numerator, denominator), result);
    }

    // The horizontal unit comes from the width of a 52-letter alphabet: divide by 26 for a pair of
    // letters, then halve with (pair + 1) / 2. For 312 px that is 12 and then 13 / 2 = 6. The
    // vertical unit is the font height unchanged.
    void baseUnits_data() {
        QTest::addColumn<int>("alphabetWidth");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("cx");
        QTest::newRow("312 px: 12 per letter pair") << 312 << 12 << 6;
        QTest::newRow("rounds half up") << 286 << 12 << 6;   // 11 per letter: (11 + 1) / 2
        QTest::newRow("odd average truncates") << 260 << 13 << 5;  // 10: (10 + 1) / 2
        // 337 / 26 is 12.96. Dropping the fraction gives 12 and a unit of 6; rounding to 13 first
        // would give (13 + 1) / 2 = 7 and make the whole dialog wider.
        QTest::newRow("remainder of the division dropped") << 337 << 16 << 6;  // 12
    }
    void baseUnits() {
        QFETCH(int, alphabetWidth);
        QFETCH(int, height);
        QFETCH(int, cx);
        const CDialogBaseUnits units = BaseUnitsFromMetrics(alphabetWidth, height);
        QCOMPARE(units.m_cx, cx);
        QCOMPARE(units.m_cy, height);
    }

    // Position and size are converted on their own, not as the distance between two converted
    // edges. For COPY the width 125 * 6 / 4 = 187.5 becomes 188 and the left edge 10.5 becomes 11,
    // so the right edge lands on 199, although 132 units alone would make 198.
    void pixelsForKnownUnits_data() {
        QTest::addColumn<QRect>("du");
        QTest::addColumn<QRect>("px");
        // Base units 6 x 12: x * 6 / 4 and y * 12 / 8, each rounded.
        QTest::newRow("COPY") << QRect(7, 321, 125, 14) << QRect(11, 482, 188, 21);
        QTest::newRow("EXIT") << QRect(149, 321, 126, 14) << QRect(224, 482, 189, 21);
        QTest::newRow("file text") << QRect(16, 265, 245, 14) << QRect(24, 398, 368, 21);
        QTest::newRow("label") << QRect(17, 187, 65, 8) << QRect(26, 281, 98, 12);
        QTest::newRow("main dialog") << QRect(0, 0, 282, 342) << QRect(0, 0, 423, 513);
    }
    void pixelsForKnownUnits() {
        QFETCH(QRect, du);
        QFETCH(QRect, px);
        QCOMPARE(DialogUnitsToPixels(du, CDialogBaseUnits{6, 12}), px);
    }

    // Every row must be turned down as a whole. The last two are sound JSON with a font and differ
    // from a good template in one detail: a control that lacks cx and cy, or a style string with a
    // hex prefix but no hex digits.
    void parseRejectsMalformedTemplates_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not JSON") << QByteArray("{");
        QTest::newRow("no font") << QByteArray(R"({"x":0,"y":0,"cx":1,"cy":1,"controls":[]})");
        QTest::newRow("control without size")
            << QByteArray(R"({"font":{"face":"A","points":9},"x":0,"y":0,"cx":1,"cy":1,)"
                          R"("controls":[{"class":"button","x":1,"y":1}]})");
        QTest::newRow("style not a number")
            << QByteArray(R"({"font":{"face":"A","points":9},"x":0,"y":0,"cx":1,"cy":1,"style":"0xZZ","controls":[]})");
    }
    void parseRejectsMalformedTemplates() {
        QFETCH(QByteArray, json);
        CDialogTemplate tmpl;
        QString error;
        QVERIFY(!ParseDialogTemplate(json, tmpl, error));
        // A refusal has to come with a reason, so a caller can report the text without making up
        // its own.
        QVERIFY(!error.isEmpty());
    }

    void templatesCarryTheirTexts() {
        const CDialogTemplate main = LoadDialogTemplate(102);
        QCOMPARE(main.m_strCaption, QStringLiteral("Tessik"));
        QCOMPARE(main.m_strFontFace, QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(main.m_nFontPoints, 9);
        QCOMPARE(main.m_nStyle, 0x90C800C0u);
        QCOMPARE(main.m_nExStyle, 0x00040000u);
        QCOMPARE(main.m_controls.size(), std::size_t(28));
        QCOMPARE(main.Find(1006)->m_strText, QStringLiteral("コピー元に無いファイルを削除する"));
        QCOMPARE(main.Find(1009)->m_strText, QStringLiteral("セキュリティー情報もコピーする"));
        // Reached by its place in the template, so inserting a control before it breaks this line
        // as well as the count above.
        QCOMPARE(main.m_controls[13].m_strText, QStringLiteral("コピー中のファイル"));

        const CDialogTemplate about = LoadDialogTemplate(100);
        QCOMPARE(about.m_strCaption, QStringLiteral("Tessikのﾊﾞｰｼﾞｮﾝ情報"));
        QCOMPARE(about.m_cx, 235);
        QCOMPARE(about.m_cy, 55);
        QCOMPARE(about.m_controls[1].m_strText, QStringLiteral("Tessik Version 1.0"));
        QCOMPARE(LoadResString(101), QStringLiteral("Tessik のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
        // An unknown string id yields an empty string rather than a failure.
        QVERIFY(LoadResString(4711).isEmpty());
    }

    void fontFallsBackToAJapaneseGothic() {
        const QFont font = TemplateFont(QStringLiteral("ＭＳ Ｐゴシック"), 9, 400, false);
        // QFontInfo tells which font was really matched, whereas the QFont itself would repeat the
        // family asked for. The test thus depends on IPAPGothic being installed.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(font.pointSize(), 9);
    }

    void mainDialogControls() {
        const CDialogTemplate tmpl = LoadDialogTemplate(102);
        QDialog dialog;
        const CBuiltDialog built = BuildDialog(tmpl, dialog);
        // Measured from the dialog's font after the build, because the builder may have set it.
        // Every expected rectangle below is derived from these units.
        const CDialogBaseUnits units = BaseUnitsOf(dialog.font());
        QCOMPARE(built.m_units.m_cx, units.m_cx);
        QVERIFY(units.m_cx > 0 && units.m_cy > 0);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Tessik"));
        QCOMPARE(dialog.size(), DialogUnitsToPixels(QRect(0, 0, 282, 342), units).size());
        QCOMPARE(built.m_controls.size(), tmpl.m_controls.size());

        for (std::size_t i = 0; i < tmpl.m_controls.size(); ++i) {
            const CControlTemplate& c = tmpl.m_controls[i];
            QWidget* w = built.m_controls[i];
            // Names the failing control by its place counted from 1 and its id, since the loop
            // would otherwise report the same line for all of them.
            const QByteArray trace = QByteArray::number(static_cast<int>(i + 1)) + " id " + QByteArray::number(c.m_nId);
            const QRect expected = DialogUnitsToPixels(QRect(c.m_x, c.m_y, c.m_cx, c.m_cy), units);
            QVERIFY2(w->pos() == expected.topLeft(), trace);
            QVERIFY2(w->width() == expected.width(), trace);
            // Combo boxes are let off the height check: in a Windows template their height covers
            // the dropped-down list, not the closed field.
            if (!qobject_cast<QComboBox*>(w)) QVERIFY2(w->height() == expected.height(), trace);
            QVERIFY2(w->property(kDialogIdProperty).toInt() == c.m_nId, trace);
            // In Windows templates -1 is the shared id of controls nobody addresses, so a lookup
            // by it could not point to one widget.
            if (c.m_nId != -1) QVERIFY2(built.Control(c.m_nId) == w, trace);
        }

        auto* copy = built.ControlAs<QPushButton>(1);
        QVERIFY(copy);
        QCOMPARE(copy->text(), QStringLiteral("COPY"));
        QVERIFY(copy->isDefault());
        // With two default buttons it would be unclear which one Enter presses, so EXIT must not
        // be one.
        QVERIFY(!built.ControlAs<QPushButton>(2)->isDefault());
        QCOMPARE(built.ControlAs<QPushButton>(1004)->text(), QStringLiteral("参照"));
        QVERIFY(built.ControlAs<QComboBox>(1000)->isEditable());
        // Qt's editable combo box adds the typed text to its list on Enter unless told otherwise;
        // NoInsert leaves the list to the program.
        QCOMPARE(built.ControlAs<QComboBox>(1000)->insertPolicy(), QComboBox::NoInsert);
        auto* checked = built.ControlAs<QLineEdit>(1010);
        QVERIFY(checked->isReadOnly());
        QVERIFY(checked->alignment() & Qt::AlignRight);
        QVERIFY(!built.ControlAs<QProgressBar>(1001)->isTextVisible());
        QCOMPARE(built.ControlAs<QCheckBox>(1006)->text(), QStringLiteral("コピー元に無いファイルを削除する"));
        QVERIFY(!built.ControlAs<QCheckBox>(1006)->isChecked());
        auto* groupBox = qobject_cast<QGroupBox*>(built.m_controls[10]);
        QVERIFY(groupBox);
        QCOMPARE(groupBox->title(), QStringLiteral("全体の状態"));
        QCOMPARE(qobject_cast<QLabel*>(built.m_controls[17])->text(), QStringLiteral("チェックしたファイル数"));
        QVERIFY(built.ControlAs<QLabel>(1007)->frameShape() != QFrame::NoFrame);
        QVERIFY(qobject_cast<QLabel*>(built.m_controls[17])->frameShape() == QFrame::NoFrame);

        // A click inside a group box reaches the control it frames.
        dialog.show();
        // childAt() passes over hidden widgets, so the dialog has to be on screen before the hit
        // test.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* combo = built.ControlAs<QComboBox>(1000);
        QWidget* hit = dialog.childAt(combo->geometry().center());
        // An editable combo box holds a line edit of its own, and childAt() returns the innermost
        // widget. Either one counts as a hit; the group box would not.
        QVERIFY(hit == combo || combo->isAncestorOf(hit));
    }

    void tabOrderFollowsTheTemplate() {
        QDialog dialog;
        const CBuiltDialog built = BuildDialog(LoadDialogTemplate(102), dialog);
        QList<int> order;
        QWidget* first = built.Control(1);
        QWidget* w = first;
        // The focus chain is a ring, so the walk ends when it is back at control 1. It also passes
        // labels and the inner parts of compound widgets; those without a dialog id or without tab
        // focus are skipped, and an id already noted is not added twice.
        do {
            const QVariant id = w->property(kDialogIdProperty);
            if (id.isValid() && (w->focusPolicy() & Qt::TabFocus) && !order.contains(id.toInt()))
                order << id.toInt();
            w = w->nextInFocusChain();
        } while (w && w != first);
        // The six read-only figures (1010 to 1015) carry the tab-stop style
        // but are passed by: Tab goes from field to option to button.
        const QList<int> expected{1, 2, 1000, 1003, 1004, 1005, 1006, 1009};
        QCOMPARE(order, expected);
        // Click focus keeps the figure out of the Tab round while the mouse can still select its
        // text for copying.
        QCOMPARE(built.Control(1010)->focusPolicy(), Qt::ClickFocus);
    }
};

TESSIK_UI_TEST_MAIN(DialogBuilderTest)
#include "dialog_builder_test.moc"
