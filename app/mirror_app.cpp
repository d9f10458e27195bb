#include "mirror_app.h"

#include <QFileInfo>

#include "res/version.h"
#include "ui/mirror_dlg.h"
#include "ui/translations.h"

namespace tessik {

CMirrorApp::CMirrorApp(int& argc, char** argv) : QApplication(argc, argv) {
    // The name of the file the program was started as, without its folder
    // and extension: renaming the executable gives it its own settings.
    setApplicationName(QFileInfo(applicationFilePath()).completeBaseName());
    setOrganizationName(QStringLiteral("Vorne"));
    setApplicationVersion(QStringLiteral(TESSIK_VERSION));
    // Ties the window to tessik.desktop, whose icon the desktop then shows
    // (the Wayland app id, the X11 class hint).
    setDesktopFileName(QStringLiteral("tessik"));
}

int CMirrorApp::InitInstance() {
    InstallQtTranslations(*this);
    InstallAppTranslations(*this);
    CMirrorDlg dialog;
    dialog.exec();
    return 0;
}

}  // namespace tessik
