// The texts of the progress display: speeds in 1024ths, times in m:ss and
// h:mm:ss, the remaining time from the totals and the speed.
#include <QObject>
#include <QtTest>

#include "engine/progress_text.h"
#include "ui_test_main.h"

// Feeds three pure text and time functions with fixed inputs, so it needs neither a window nor a
// running copy. Rows come in pairs around the points where the form changes, such as 1023 and 1024
// bytes or 3599 and 3600 seconds. The number suffixes and casts in the rows matter: Qt Test wants
// the type of a value to match that of its column.
class DisplayFormatTest : public QObject {
    Q_OBJECT
private slots:
    void speedText_data() {
        QTest::addColumn<quint32>("speed");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0u << "0";
        QTest::newRow("below a kibibyte") << 1023u << "1023";
        QTest::newRow("one kibibyte") << 1024u << "1.000K";
        // The digits after the point are the remainder in 1024ths, not a decimal fraction: 1536 =
        // 1 * 1024 + 512 gives "1.512K", where a decimal reading would be 1.5.
        QTest::newRow("half in 1024ths") << 1536u << "1.512K";
        QTest::newRow("a million") << 1000000u << "976.576K";
        // 1023 * 1024 + 1023. The remainder is padded to at least three digits but not cut to
        // three, so the text can grow by one character.
        QTest::newRow("four digits after the point") << 1048575u << "1023.1023K";
        QTest::newRow("one mebibyte") << 1048576u << "1.000M";
        QTest::newRow("1.5 MiB") << 1572864u << "1.512M";
        QTest::newRow("3 MiB") << 3145728u << "3.000M";
        // 4095 whole mebibytes leave 1048575 bytes; divided by 1024 that is 1023, and the rest is
        // dropped.
        QTest::newRow("largest") << 0xFFFFFFFFu << "4095.1023M";
    }
    void speedText() {
        QFETCH(quint32, speed);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(tessik::FormatSpeedText(speed)), text);
    }

    void timeText_data() {
        QTest::addColumn<qint32>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << "0:00";
        QTest::newRow("59") << 59 << "0:59";
        QTest::newRow("61") << 61 << "1:01";
        QTest::newRow("last below an hour") << 3599 << "59:59";
        QTest::newRow("one hour") << 3600 << "1:00:00";
        // 4000 - 3600 = 400 seconds, or 6:40. Once there are hours the minutes take two digits,
        // hence "06".
        QTest::newRow("4000") << 4000 << "1:06:40";
        QTest::newRow("no limit at 24 hours") << 90000 << "25:00:00";
        // The sign is written once in front and the parts are taken from 61, not from -61.
        QTest::newRow("negative") << -61 << "-1:01";
    }
    void timeText() {
        QFETCH(qint32, seconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(tessik::FormatTimeText(seconds)), text);
    }

    void remainingSeconds_data() {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("copied");
        QTest::addColumn<quint32>("speed");
        QTest::addColumn<qint32>("seconds");
        // 60 MiB are left, and at 2 MiB per second that takes 30 seconds.
        QTest::newRow("100 MiB, 40 copied, 2 MiB/s") << (qint64(100) << 20) << (qint64(40) << 20) << 2097152u << 30;
        QTest::newRow("truncates") << qint64(1000) << qint64(0) << 3u << 333;
        QTest::newRow("nothing left") << qint64(5000) << qint64(5000) << 100u << 0;
        // (1000 - 3000) / 1000 = -2. The result is not held at zero, which is why the time text
        // has to cope with a minus sign.
        QTest::newRow("file grew: negative") << qint64(1000) << qint64(3000) << 1000u << -2;
    }
    void remainingSeconds() {
        QFETCH(qint64, total);
        QFETCH(qint64, copied);
        QFETCH(quint32, speed);
        QFETCH(qint32, seconds);
        QCOMPARE(tessik::RemainingSeconds(total, copied, speed), seconds);
    }
};

TESSIK_UI_TEST_MAIN(DisplayFormatTest)
#include "display_format_test.moc"
