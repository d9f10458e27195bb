#include "about_box.h"

#include "res/version.h"
#include "ui_logic/control_ids.h"
#include "win_text.h"

namespace tessik::win {
namespace {

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG: {
            // The template leaves the second line to the program: the
            // version block's product name and version. It is the third
            // control, one the code never addresses by id.
            HWND line = GetWindow(window, GW_CHILD);
            for (int i = 0; line && i < 2; ++i) line = GetWindow(line, GW_HWNDNEXT);
            if (line) SetWindowTextW(line, Widen(TESSIK_PRODUCT_NAME " " TESSIK_VERSION).c_str());
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(window, LOWORD(wParam));
                return TRUE;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

void AddAboutEntry(HINSTANCE instance, HWND dialog) {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (!menu) return;
    const wchar_t* text = nullptr;
    // With a length of 0 LoadStringW hands out the resource's own text.
    const int length = LoadStringW(instance, kIdsAboutBox, reinterpret_cast<LPWSTR>(&text), 0);
    if (length <= 0 || !text) return;
    const std::wstring entry(text, static_cast<std::size_t>(length));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kIdmAboutBox, entry.c_str());
}

void ShowAboutBox(HINSTANCE instance, HWND owner) {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(kIddAboutBox), owner, AboutProc, 0);
}

}  // namespace tessik::win
