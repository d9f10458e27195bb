#include <QMessageBox>
#include <exception>

#include "mirror_app.h"

int main(int argc, char** argv) {
    tessik::CMirrorApp app(argc, argv);
    try {
        return app.InitInstance();
    } catch (const std::exception& e) {
        // Only a program built without its resources gets here.
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
