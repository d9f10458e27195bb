#include <QMessageBox>
#include <cstdio>
#include <cstring>
#include <exception>

#include "mirror_app.h"
#include "platform/machine.h"
#include "res/version.h"

int main(int argc, char** argv) {
    // Answered before the application object exists, so that they work
    // without a display; every other argument is ignored.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tessik %s\n", TESSIK_VERSION);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf("Usage: tessik\nOpens the Tessik window, which mirrors one folder tree onto another.\n"
                    "  --help     show this text\n  --version  show the version\n"
                    "The command tessik-mirror does the same from scripts and terminals.\n");
        return 0;
    }
    tessik::RaiseOpenFileLimit();  // a deep tree needs folder handles at every level
    tessik::CMirrorApp app(argc, argv);
    try {
        return app.InitInstance();
    } catch (const std::exception& e) {
        // Only a program built without its resources gets here.
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
