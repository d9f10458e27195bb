/*
 * Shows a text with two buttons in a modal box and tells the caller whether the first one was
 * chosen. ShowPreviewBox converts the strings into a Preview on its own stack and hands its
 * address to PreviewProc, which reads it once, in WM_INITDIALOG, and rebuilds the template's
 * single button into a pair. The id of the button pressed comes back through EndDialog, and only
 * IDOK counts as a yes.
 */
#include "preview_box.h"

#include <vector>

#include "report_box.h"
#include "win_text.h"

namespace tessik::win {
namespace {

struct Preview {
    const std::wstring* m_pCaption;
    std::wstring m_strText;
    std::wstring m_strStart;
    std::wstring m_strCancel;
};

INT_PTR CALLBACK PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* preview = reinterpret_cast<const Preview*>(lParam);
            SetWindowTextW(window, preview->m_pCaption->c_str());
            SetDlgItemTextW(window, kIdReportText, preview->m_strText.c_str());
            // The template's one button starts the run; Cancel goes to its
            // left, as wide, and is the default.
            HWND start = GetDlgItem(window, IDOK);
            RECT r{};
            GetWindowRect(start, &r);
            // A RECT is two POINTs, hence the 2. GetWindowRect gives screen coordinates, while a
            // child window is placed in its parent's client coordinates.
            MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
            const int width = r.right - r.left;
            const int gap = width / 8;
            SetWindowTextW(start, preview->m_strStart.c_str());
            // With the button at 300 and 80 wide the gap is 10, so it moves to 210 and Cancel
            // takes over its place at 300.
            SetWindowPos(start, nullptr, r.left - width - gap, r.top, width, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // Takes the default button's look off this one, as Cancel is created with it.
            SendMessageW(start, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            HWND cancel = CreateWindowExW(0, L"BUTTON", preview->m_strCancel.c_str(),
                                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, r.left, r.top, width,
                                          r.bottom - r.top, window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)),
                                          nullptr, nullptr);
            SendMessageW(cancel, WM_SETFONT, SendMessageW(window, WM_GETFONT, 0, 0), FALSE);
            // Makes Enter send IDCANCEL when the focus is on no button.
            SendMessageW(window, DM_SETDEFID, IDCANCEL, 0);
            SetFocus(cancel);
            return FALSE;  // the focus is set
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

bool ShowPreviewBox(const CLanguageResources& resources, HWND owner, const std::wstring& caption,
                    const std::string& text, const std::string& start, const std::string& cancel) {
    const std::vector<BYTE> tmpl = resources.DialogTemplate(kIddReportBox);
    // Without a template nothing was asked, so the answer is no; a dialog that cannot be created
    // does not return IDOK either.
    if (tmpl.empty()) return false;
    Preview preview{&caption, WidenForEditBox(text), Widen(start), Widen(cancel)};
    return DialogBoxIndirectParamW(resources.Instance(), reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data()), owner,
                                   PreviewProc, reinterpret_cast<LPARAM>(&preview)) == IDOK;
}

}  // namespace tessik::win
