#pragma once
// main() for the window's QtTest programs: settings and the records of runs
// go to a fresh temporary folder, so a test never reads or writes the
// user's own recent lists or records.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#define TESSIK_UI_TEST_MAIN(TestClass)                                         \
    int main(int argc, char** argv) {                                          \
        QTemporaryDir config;                                                  \
        if (!config.isValid()) return 1;                                       \
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());               \
        qputenv("XDG_STATE_HOME", config.path().toLocal8Bit());                \
        QApplication app(argc, argv);                                          \
        app.setOrganizationName(QStringLiteral("Vorne"));                      \
        app.setApplicationName(QStringLiteral("tessik-test"));                 \
        TestClass test;                                                        \
        return QTest::qExec(&test, argc, argv);                                \
    }
