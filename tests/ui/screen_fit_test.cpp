// The window fits the screen it opens on. Run at a scale of 2 on a screen
// of 1600 x 1000 pixels (the test's environment sets both), where the
// window at its template's font is taller than the screen: COPY, EXIT and
// the end-of-run line lay below its edge.
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "ui/mirror_dlg.h"
#include "ui/screen_fit.h"
#include "ui_test_main.h"

using namespace tessik;

class ScreenFitTest : public QObject {
    Q_OBJECT
private slots:
    void windowAndItsButtonsLieOnTheScreen() {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        if (screen->devicePixelRatio() < 2)
            QSKIP("runs at a scale of 2 (QT_SCALE_FACTOR=2, the test's environment)");
        const QRect area = screen->availableGeometry();
        CMirrorDlg dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(dialog.height() <= area.height() && dialog.width() <= area.width(),
                 qPrintable(QStringLiteral("%1 x %2 on %3 x %4")
                                .arg(dialog.width()).arg(dialog.height()).arg(area.width()).arg(area.height())));
        for (const char* name : {"id1", "id2", "tessikRunEnd"}) {
            const QWidget* w = dialog.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(w, name);
            QVERIFY2(w->geometry().bottom() < dialog.height(), name);
        }
    }

    void aScreenWithRoomKeepsTheTemplatesFont() {
        CDialogTemplate tmpl;
        tmpl.m_strFontFace = QStringLiteral("MS UI Gothic");
        tmpl.m_nFontPoints = 9;
        tmpl.m_cx = 100;
        tmpl.m_cy = 50;
        QCOMPARE(FittingFontPoints(tmpl, 4, QGuiApplication::primaryScreen()), 9);
        QCOMPARE(FittingFontPoints(tmpl, 4, nullptr), 9);
        // A template far taller than any screen gets the least size.
        tmpl.m_cy = 100000;
        QCOMPARE(FittingFontPoints(tmpl, 4, QGuiApplication::primaryScreen()), kLeastFontPoints);
    }
};

TESSIK_UI_TEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
