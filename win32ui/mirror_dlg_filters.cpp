// The main window's part in a folder pair's filter rules: the context menu's
// editor and the line that says when rules are in force.
#include <string>

#include "filter_editor.h"
#include "message_box.h"
#include "mirror_dlg.h"
#include "string_ids.h"
#include "ui_logic/control_ids.h"
#include "win_text.h"

namespace tessik::win {

void CMirrorDlg::AddFilterLine() {
    // The logic needs the store before ShowFilterCount, at the end of this function, asks it for a
    // count.
    m_logic.SetFilterStore(&m_filterStore);
    // In the destination's frame, below the two options, as wide as the bars.
    RECT option{};
    RECT bar{};
    GetWindowRect(GetDlgItem(m_hWnd, kIdDeleteExtra), &option);
    GetWindowRect(GetDlgItem(m_hWnd, kIdProgressTotal), &bar);
    // A RECT passes as two points, its corners; the new child is placed in client coordinates, not
    // the screen's.
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&option), 2);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&bar), 2);
    // Dialog units: 8 vertical units are one line of the dialog's font. MapDialogRect turns them
    // into the pixels CreateWindowExW takes.
    RECT line{0, 0, 0, 8};
    RECT gap{0, 0, 0, 1};
    MapDialogRect(m_hWnd, &line);
    MapDialogRect(m_hWnd, &gap);
    HWND text = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, option.left,
                                option.bottom + gap.bottom, bar.right - option.left, line.bottom, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdFilters)), m_hInstance, nullptr);
    SendMessageW(text, WM_SETFONT, SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
    ShowFilterCount();
}

void CMirrorDlg::ShowFilterCount(int combo, int notification) {
    // OnCommand passes on every notification of the two folder fields; only typing and choosing an
    // item can change the pair. With no combo the count is always made.
    if (combo != 0 && notification != CBN_EDITCHANGE && notification != CBN_SELCHANGE) return;
    std::wstring source = ControlText(kIdComboSource);
    std::wstring dest = ControlText(kIdComboDest);
    if (combo != 0 && notification == CBN_SELCHANGE) {
        // The field takes the chosen item's text only after this notice.
        HWND box = GetDlgItem(m_hWnd, combo);
        const auto index = SendMessageW(box, CB_GETCURSEL, 0, 0);
        const auto length = index == CB_ERR ? CB_ERR : SendMessageW(box, CB_GETLBTEXTLEN, index, 0);
        if (length != CB_ERR) {
            // CB_GETLBTEXT also writes a terminating null, so the buffer is one longer and is cut
            // back after: a path of 7 characters gets 8, then 7.
            std::wstring chosen(static_cast<std::size_t>(length) + 1, L'\0');
            SendMessageW(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(chosen.data()));
            chosen.resize(static_cast<std::size_t>(length));
            (combo == kIdComboSource ? source : dest) = chosen;
        }
    }
    const int count = m_logic.FilterCount(Narrow(source), Narrow(dest));
    const std::string text =
        count == 0 ? std::string() : m_resources.Format(count == 1 ? kIdsFiltersOne : kIdsFiltersMany, {std::to_string(count)});
    SetDlgItemTextW(m_hWnd, kIdFilters, Widen(text).c_str());
}

void CMirrorDlg::OnFilters() {
    // The menu greys this entry only as it is built, and messages run while it is open, so the
    // state is asked again.
    if (m_logic.IsBusy()) return;
    CopyRequest request;
    ReadRequest(request);
    if (request.m_strSource.empty() || request.m_strDest.empty()) {
        ShowMessageBox(m_hWnd, m_strApplication, m_resources.Format(kIdsFiltersNeedPair), PromptButtons::Ok,
                       m_resources.Language());
        return;
    }
    ShowFilterEditor(m_hWnd, m_resources, m_strApplication, m_filterStore, request.m_strSource, request.m_strDest);
    // The editor may have changed the rules without touching either folder field, so no
    // notification would bring the line up to date.
    ShowFilterCount();
}

}  // namespace tessik::win
