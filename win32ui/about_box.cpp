/*
 * Puts an entry into a dialog's system menu and runs the box behind it from a template in the
 * program's resources. ShowAboutBox hands the address of its own product string to the dialog as
 * the creation parameter, and AboutProc reads it once, while the box is initialised. After that
 * the procedure only waits for OK or Cancel.
 */
#include "about_box.h"

#include <string>
#include <vector>

#include "res/version.h"
#include "string_ids.h"
#include "ui_logic/control_ids.h"
#include "win_text.h"

namespace tessik::win {
namespace {

INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            // The template leaves the second line to the program: the
            // product name and version. It is the third control, one the
            // code never addresses by id.
            const auto* product = reinterpret_cast<const std::wstring*>(lParam);
            HWND line = GetWindow(window, GW_CHILD);
            // GW_CHILD gave the first control, so two steps reach the third. A template with fewer
            // controls ends the walk at null and the text is skipped.
            for (int i = 0; line && i < 2; ++i) line = GetWindow(line, GW_HWNDNEXT);
            if (line) SetWindowTextW(line, (*product + Widen(" " TESSIK_VERSION)).c_str());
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

void AddAboutEntry(const CLanguageResources& resources, HWND dialog) {
    HMENU menu = GetSystemMenu(dialog, FALSE);
    if (!menu) return;
    const std::wstring entry = resources.String(kIdsAboutBox);
    // Both checks stand before the first append, so the menu cannot end up with a separator and no
    // entry under it.
    if (entry.empty()) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kIdmAboutBox, entry.c_str());
}

void ShowAboutBox(const CLanguageResources& resources, HWND owner) {
    const std::vector<BYTE> tmpl = resources.DialogTemplate(kIddAboutBox);
    if (tmpl.empty()) return;
    const std::wstring product = resources.String(kIdsProductName);
    // The call is modal and returns after the box has closed, which keeps `product` and `tmpl`
    // alive for as long as the dialog can use them.
    DialogBoxIndirectParamW(resources.Instance(), reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data()), owner, AboutProc,
                            reinterpret_cast<LPARAM>(&product));
}

}  // namespace tessik::win
