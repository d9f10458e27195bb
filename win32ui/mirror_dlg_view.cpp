// What the shared window logic shows, put into the dialog's controls.
#include "mirror_dlg.h"

#include <commctrl.h>

#include <vector>

#include "message_box.h"
#include "report_box.h"
#include "ui_logic/control_ids.h"
#include "win_text.h"

namespace tessik::win {

std::wstring CMirrorDlg::ControlText(int id) const { return ControlTextOf(GetDlgItem(m_hWnd, id)); }

std::wstring CMirrorDlg::ControlTextOf(HWND control) {
    if (!control) return {};
    std::vector<wchar_t> text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    const int length = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    return std::wstring(text.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

void CMirrorDlg::SetControlText(int id, const std::string& utf8) { SetDlgItemTextW(m_hWnd, id, Widen(utf8).c_str()); }

void CMirrorDlg::SetBoxText(int id, const std::string& utf8) {
    HWND box = GetDlgItem(m_hWnd, id);
    const std::wstring text = Widen(utf8);
    auto* normal = reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
    HFONT font = normal;
    if (m_hSmallFont && !text.empty()) {
        HDC dc = GetDC(box);
        HGDIOBJ old = SelectObject(dc, normal);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(box, dc);
        RECT room{};
        SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
        if (size.cx > room.right - room.left) font = m_hSmallFont;
    }
    if (reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)) != font)
        SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    SetWindowTextW(box, text.c_str());
}

void CMirrorDlg::SetBar(int id, const BarView& bar) {
    HWND control = GetDlgItem(m_hWnd, id);
    SendMessageW(control, PBM_SETRANGE32, 0, bar.m_nRange);
    SendMessageW(control, PBM_SETPOS, static_cast<WPARAM>(bar.m_nPos), 0);
}

void CMirrorDlg::ShowProgress(const ProgressView& view) {
    SetBar(kIdProgressTotal, view.m_total);
    SetControlText(kIdTextDir, view.m_strDirText);
    SetBar(kIdProgressFile, view.m_file);
    SetControlText(kIdTextFile, view.m_strFileText);
    SetBoxText(kIdEditChecked, view.m_strChecked);
    SetBoxText(kIdEditToCopy, view.m_strToCopy);
    SetBoxText(kIdEditCopied, view.m_strCopied);
    SetBoxText(kIdEditElapsed, view.m_strElapsed);
    SetBoxText(kIdEditRemain, view.m_strRemain);
    SetBoxText(kIdEditSpeed, view.m_strSpeed);
}

void CMirrorDlg::ShowEnd(const EndView& view) {
    SetBar(kIdProgressTotal, view.m_total);
    SetControlText(kIdTextDir, {});
    SetBar(kIdProgressFile, view.m_file);
    SetControlText(kIdTextFile, {});
    SetBoxText(kIdEditChecked, view.m_strChecked);
    SetBoxText(kIdEditToCopy, view.m_strToCopy);
    SetBoxText(kIdEditCopied, view.m_strCopied);
    SetBoxText(kIdEditRemain, view.m_strRemain);
    SetControlText(kIdRunEnd, view.m_strLine);
}

void CMirrorDlg::ClearRunEnd() {
    SetControlText(kIdRunEnd, {});
    ShowRecordLink({}, {});
}

void CMirrorDlg::ShowRecentLists(const RecentList& source, const RecentList& dest, bool selectFirst) {
    const std::pair<int, const RecentList*> combos[] = {{kIdComboSource, &source}, {kIdComboDest, &dest}};
    for (const auto& [id, list] : combos) {
        HWND combo = GetDlgItem(m_hWnd, id);
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        // Inserting at an index does not sort, whatever the box's style, so
        // the newest entry ends up on top.
        for (int n = kRecentCount - 1; n >= 0; --n) {
            if ((*list)[n].empty()) continue;
            const std::wstring text = Widen((*list)[n]);
            SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    for (const auto& [id, list] : combos) {
        if (selectFirst)
            SendDlgItemMessageW(m_hWnd, id, CB_SETCURSEL, 0, 0);
        else
            SetDlgItemTextW(m_hWnd, id, L"");
    }
}

void CMirrorDlg::SetCopyEnabled(bool enabled) {
    HWND copy = GetDlgItem(m_hWnd, IDOK);
    HWND exit = GetDlgItem(m_hWnd, IDCANCEL);
    // A disabled control cannot keep the focus: it moves on to "EXIT".
    if (!enabled && GetFocus() == copy) SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(exit), TRUE);
    EnableWindow(copy, enabled ? TRUE : FALSE);
    // After a run the focus comes back from "EXIT" (or from nowhere), so
    // that Enter starts the next run rather than ending the program.
    if (enabled) {
        HWND focus = GetFocus();
        if (!focus || focus == exit || focus == m_hWnd)
            SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(copy), TRUE);
    }
}

void CMirrorDlg::StartProgressTimer() {
    m_bTimer = SetTimer(m_hWnd, kProgressTimerId, kProgressTimerMillis, nullptr) != 0;
}

void CMirrorDlg::StopProgressTimer() {
    if (m_bTimer) KillTimer(m_hWnd, kProgressTimerId);
    m_bTimer = false;
}

void CMirrorDlg::ShowMessage(const std::string& text) {
    ShowMessageBox(m_hWnd, m_strApplication, text, PromptButtons::Ok, m_resources.Language());
}

void CMirrorDlg::ShowReport(const std::string& text, const std::string& whole) {
    // A report whose lists the message box would cut short is shown whole.
    if (whole == text)
        ShowMessage(text);
    else
        ShowReportBox(m_resources, m_hWnd, m_strApplication, whole);
}

bool CMirrorDlg::AskOkCancel(const std::string& text) {
    // The question before a large deletion: Enter must not delete.
    return ShowMessageBox(m_hWnd, m_strApplication, text, PromptButtons::OkCancel, m_resources.Language(),
                          DefaultButton::Cancel) == PromptAnswer::Ok;
}

void CMirrorDlg::WaitUntil(const std::function<bool()>& done) {
    // The window's own message loop, so the copy thread's prompt is shown
    // and answered while the run winds down; it sleeps until a message or
    // a wake comes.
    while (!done()) {
        if (m_wake.m_handle != nullptr)
            MsgWaitForMultipleObjectsEx(1, &m_wake.m_handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        else  // the system made no event: looking every 20 ms beats never waking
            MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // Leave the quit for the loop it belongs to.
                PostQuitMessage(static_cast<int>(message.wParam));
                break;
            }
            if (!IsDialogMessageW(m_hWnd, &message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
}

void CMirrorDlg::WakeWait() {
    if (m_wake.m_handle != nullptr) SetEvent(m_wake.m_handle);
}

void CMirrorDlg::EndDialog() { ::EndDialog(m_hWnd, IDCANCEL); }

}  // namespace tessik::win
