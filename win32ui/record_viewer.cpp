/*
 * Shows a run's record in a modal box where it can be searched and copied. ShowRecordViewer reads
 * the text and puts it in a Viewer on its stack; ViewerProc keeps that address in the dialog's
 * user data, so later button presses reach the same text. FindNext and CopyToClipboard take the
 * selection's offsets from the edit box and use them as indices into the Viewer's text, so the two
 * must stay identical, line ends included.
 */
#include "record_viewer.h"

#include <cwctype>
#include <vector>

#include "engine/record_store.h"
#include "report_box.h"
#include "string_ids.h"
#include "win_text.h"

namespace tessik::win {
namespace {

constexpr int kIdSearch = 1021;
constexpr int kIdFindNext = 1022;
constexpr int kIdCopy = 1023;

struct Viewer {
    const CLanguageResources* m_pResources;
    std::wstring m_strCaption;
    std::wstring m_strText;  // with CR LF line ends, as the edit box holds it
};

// Creates one child control in the dialog's own font, which a control made by hand does not get by
// itself. The rectangle holds edges in client coordinates; width and height are worked out here.
// The class name is compared as a string, not as a pointer, and only an edit field gets the sunken
// border.
HWND AddControl(HWND dialog, const wchar_t* cls, const std::wstring& text, DWORD style, RECT at, int id) {
    HWND control = CreateWindowExW(cls == std::wstring(L"EDIT") ? WS_EX_CLIENTEDGE : 0, cls, text.c_str(),
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, at.left, at.top, at.right - at.left,
                                   at.bottom - at.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   nullptr, nullptr);
    SendMessageW(control, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    return control;
}

// The search row goes where the OK button's row is, left of it.
void AddSearchRow(HWND dialog, const CLanguageResources& resources) {
    RECT ok{};
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ok), 2);
    RECT text{};
    GetWindowRect(GetDlgItem(dialog, kIdReportText), &text);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&text), 2);
    const int height = ok.bottom - ok.top;
    const int button = ok.right - ok.left;
    const int gap = button / 8;
    int x = text.left;
    // What is left between the text's left edge and OK after two buttons and three gaps. With the
    // text at 10, OK at 300 and 80 wide, the gap is 10 and the field gets 300 - 10 - 180 - 10 =
    // 100: field 10 to 110, first button 120 to 200, second 210 to 290.
    const int searchWidth = ok.left - text.left - 2 * (button + gap) - gap;
    AddControl(dialog, L"EDIT", L"", ES_AUTOHSCROLL, {x, ok.top, x + searchWidth, ok.top + height}, kIdSearch);
    x += searchWidth + gap;
    AddControl(dialog, L"BUTTON", resources.String(kIdsFindNext), BS_PUSHBUTTON, {x, ok.top, x + button, ok.top + height},
               kIdFindNext);
    x += button + gap;
    AddControl(dialog, L"BUTTON", resources.String(kIdsCopyRecord), BS_PUSHBUTTON,
               {x, ok.top, x + button, ok.top + height}, kIdCopy);
}

// The buffer has one character more for the terminating zero that GetWindowTextW writes; its
// return value leaves that zero out, so the resize drops it again.
std::wstring TextOf(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

void FindNext(HWND dialog, const Viewer& viewer) {
    const std::wstring wanted = TextOf(GetDlgItem(dialog, kIdSearch));
    if (wanted.empty()) return;
    HWND box = GetDlgItem(dialog, kIdReportText);
    DWORD start = 0, end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // Searching from the selection's end makes repeated presses step from match to match, since a
    // match found is selected below. With nothing selected, the end is the caret's position.
    const std::size_t at = FindInRecord(viewer.m_strText, wanted, end);
    if (at == std::wstring::npos) {
        MessageBeep(MB_ICONASTERISK);
        return;
    }
    SendMessageW(box, EM_SETSEL, at, at + wanted.size());
    SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

void CopyToClipboard(HWND dialog, const Viewer& viewer) {
    HWND box = GetDlgItem(dialog, kIdReportText);
    DWORD start = 0, end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // An empty selection has start equal to end and means the whole text.
    const std::wstring text = start < end ? viewer.m_strText.substr(start, end - start) : viewer.m_strText;
    if (!OpenClipboard(dialog)) return;
    EmptyClipboard();
    // The clipboard takes only movable global memory; the extra character is the terminating zero
    // that CF_UNICODETEXT needs.
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t))) {
        if (void* bytes = GlobalLock(memory)) {
            std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(bytes));
            GlobalUnlock(memory);
            // Once SetClipboardData succeeds the system owns the memory and it must not be freed
            // here; after a failure it is still ours.
            if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
}

INT_PTR CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored it, as a dialog gets some messages earlier; only the
    // command cases below use it.
    auto* viewer = reinterpret_cast<Viewer*>(GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            viewer = reinterpret_cast<Viewer*>(lParam);
            // Stored before the controls are filled and created, so that a command they send
            // meanwhile finds the viewer.
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            SetWindowTextW(window, viewer->m_strCaption.c_str());
            SetDlgItemTextW(window, kIdReportText, viewer->m_strText.c_str());
            AddSearchRow(window, *viewer->m_pResources);
            SetFocus(GetDlgItem(window, kIdSearch));
            return FALSE;  // the focus is set
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    // Enter in the search field finds; elsewhere it closes.
                    if (GetFocus() == GetDlgItem(window, kIdSearch)) {
                        FindNext(window, *viewer);
                        return TRUE;
                    }
                    EndDialog(window, IDOK);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(window, IDCANCEL);
                    return TRUE;
                case kIdFindNext:
                    FindNext(window, *viewer);
                    return TRUE;
                case kIdCopy:
                    CopyToClipboard(window, *viewer);
                    return TRUE;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

// Compares character by character at each position, in two passes: from `from` to the last place
// where `wanted` fits, then from the start up to `from`. In "abcab", "AB" has its last place at 3:
// from 2 it is found at 3, while from 5 the first pass does nothing and the second finds it at 0.
// A sole match is thus found again on each search.
std::size_t FindInRecord(const std::wstring& text, const std::wstring& wanted, std::size_t from) {
    // The size check also keeps the subtraction below from wrapping round to a huge number.
    if (wanted.empty() || wanted.size() > text.size()) return std::wstring::npos;
    const auto same = [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); };
    const std::size_t last = text.size() - wanted.size();
    for (std::size_t pass = 0; pass < 2; ++pass) {
        for (std::size_t at = pass == 0 ? from : 0; at <= last && (pass == 0 || at < from); ++at) {
            std::size_t k = 0;
            while (k < wanted.size() && same(text[at + k], wanted[k])) ++k;
            if (k == wanted.size()) return at;
        }
    }
    return std::wstring::npos;
}

// A record that cannot be read still opens the box, with a message naming its path in place of the
// text. The viewer can live on the stack because the call below returns only after the dialog has
// closed.
void ShowRecordViewer(const CLanguageResources& resources, HWND owner, const std::string& textPath) {
    const std::vector<BYTE> tmpl = resources.DialogTemplate(kIddReportBox);
    if (tmpl.empty()) return;
    const std::optional<std::string> text = ReadRecordText(textPath);
    const std::string shown = text ? *text : resources.Format(kIdsRecordUnreadable, {textPath});
    Viewer viewer{&resources, resources.String(kIdsRecordViewerTitle), WidenForEditBox(shown)};
    DialogBoxIndirectParamW(resources.Instance(), reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data()), owner, ViewerProc,
                            reinterpret_cast<LPARAM>(&viewer));
}

}  // namespace tessik::win
