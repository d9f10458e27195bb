// Start-up of the window program: the application object takes the
// executable's base name and organisation "Vorne", ignores its arguments,
// runs the main dialog modally and ends when it closes.
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/mirror_app.h"
#include "res/version.h"
#include "ui/mirror_dlg.h"

namespace {

int g_failures = 0;

void Check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what);
    if (!ok) ++g_failures;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // Arguments a user might pass; the program ignores them.
    std::vector<char*> args{argv[0], const_cast<char*>("--source=/nowhere"), const_cast<char*>("extra")};
    int count = static_cast<int>(args.size());
    (void)argc;
    tessik::CMirrorApp app(count, args.data());

    Check(QCoreApplication::applicationName() == QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
          "application name is the executable's base name");
    Check(QCoreApplication::applicationName() == QStringLiteral("ui_app_start_test"), "base name of this test program");
    Check(QCoreApplication::organizationName() == QStringLiteral("Vorne"), "organisation Vorne");
    Check(QCoreApplication::applicationVersion() == QStringLiteral(TESSIK_VERSION), "version from the version block");
    Check(QGuiApplication::desktopFileName() == QStringLiteral("tessik"), "desktop entry tessik.desktop");

    bool dialogShown = false;
    QString fieldText = QStringLiteral("unset");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<tessik::CMirrorDlg*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        dialogShown = dialog->isModal();
        if (auto* source = dialog->Control(tessik::kIdComboSource)) fieldText = source->property("currentText").toString();
        dialog->OnExitClicked();  // idle: closes the dialog
    });
    poll.start(20);
    const int status = app.InitInstance();
    Check(dialogShown, "the main dialog runs modally");
    Check(fieldText.isEmpty(), "arguments do not fill a field");
    Check(status == 0, "InitInstance returns when the dialog closes");
    return g_failures == 0 ? 0 : 1;
}
