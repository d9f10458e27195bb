#pragma once
// The window program's application object: settings under organisation
// "Vorne" and the executable's base name, Qt's texts in the desktop's
// language, and the main dialog run modally; the program ends with it.
#include <QApplication>

namespace tessik {

class CMirrorApp : public QApplication {
    Q_OBJECT
public:
    CMirrorApp(int& argc, char** argv);
    // Runs the main dialog until it closes. Command-line arguments are
    // ignored. Returns the program's exit status.
    int InitInstance();
};

}  // namespace tessik
