/*
 * Shows a report in a modal dialog built from a template in the language resources. The caption
 * and the widened text reach the dialog procedure through the creation call's LPARAM, and it puts
 * them in place once, at WM_INITDIALOG.
 */
#include "report_box.h"

#include <vector>

#include "win_text.h"

namespace tessik::win {
namespace {

struct Report {
    const std::wstring* m_pCaption;
    std::wstring m_strText;
};

INT_PTR CALLBACK ReportProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* report = reinterpret_cast<const Report*>(lParam);
            SetWindowTextW(window, report->m_pCaption->c_str());
            SetDlgItemTextW(window, kIdReportText, report->m_strText.c_str());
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

void ShowReportBox(const CLanguageResources& resources, HWND owner, const std::wstring& caption,
                   const std::string& text) {
    const std::vector<BYTE> tmpl = resources.DialogTemplate(kIddReportBox);
    if (tmpl.empty()) return;
    // The struct can live on this stack frame and point at the caller's caption because
    // DialogBoxIndirectParamW returns only after the dialog has ended.
    Report report{&caption, WidenForEditBox(text)};
    DialogBoxIndirectParamW(resources.Instance(), reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data()), owner, ReportProc,
                            reinterpret_cast<LPARAM>(&report));
}

}  // namespace tessik::win
