// tessik.exe: the window program for Windows. Arguments are ignored.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "mirror_dlg.h"
#include "win_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The shell's folder dialog needs a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // The common controls of the manifest's version 6: the system's look.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    const int result = tessik::win::RunMirrorDialog(instance, tessik::win::ExecutableBaseName());
    if (SUCCEEDED(com)) CoUninitialize();
    return result;
}
