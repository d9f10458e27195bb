#include "mirror_dlg.h"

#include <commctrl.h>
#include <windowsx.h>

#include <vector>

#include "about_box.h"
#include "folder_picker.h"
#include "screen_fit.h"
#include "string_ids.h"
#include "template_edit.h"
#include "ui_logic/control_ids.h"
#include "ui_logic/picker_paths.h"
#include "win_app.h"
#include "win_text.h"
#include "window_language.h"

namespace tessik::win {

CMirrorDlg::CMirrorDlg(HINSTANCE instance, std::wstring application, LANGID language)
    : m_hInstance(instance),
      m_resources(instance, language),
      m_strApplication(std::move(application)),
      m_store(m_strApplication),
      m_filterStore(m_strApplication),
      m_logic(*this, m_store, m_prompt, SamePathIgnoringCase) {
    m_hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIdrMainFrame), IMAGE_ICON,
                                            GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    m_hIconSmall = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIdrMainFrame), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    SetPhrases();
}

CMirrorDlg::~CMirrorDlg() {
    // The window is gone, so questions are answered "stop" from here on and
    // the engine's threads can end; the logic's engine joins them.
    m_prompt.Detach();
    if (m_hIcon) DestroyIcon(m_hIcon);
    if (m_hIconSmall) DestroyIcon(m_hIconSmall);
    if (m_hSmallFont) DeleteObject(m_hSmallFont);
}

INT_PTR CMirrorDlg::DoModal() {
    std::vector<BYTE> tmpl = m_resources.DialogTemplate(kIddMirrorDialog);
    // The window can be put away during a long run; the shared template
    // has no minimize box because the Qt window gets one from the desktop.
    if (!AddTemplateStyle(tmpl, WS_MINIMIZEBOX)) return -1;
    tmpl = FitTemplate(std::move(tmpl),
                       [this](const std::vector<BYTE>& t) { return MeasureDialog(m_hInstance, t, kRunEndLines); });
    return DialogBoxIndirectParamW(m_hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(tmpl.data()), nullptr,
                                   &CMirrorDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CMirrorDlg::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CMirrorDlg*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->m_hWnd = window;
        return dialog->OnInitDialog();
    }
    auto* dialog = reinterpret_cast<CMirrorDlg*>(GetWindowLongPtrW(window, DWLP_USER));
    return dialog ? dialog->OnMessage(message, wParam, lParam) : FALSE;
}

INT_PTR CMirrorDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam));
            return TRUE;
        case WM_TIMER:
            m_logic.OnProgressTimer();
            return TRUE;
        case CGuiPrompt::kMsgPrompt:
            m_prompt.ShowPending();
            if (m_nDeferredMessage != 0 && !m_prompt.IsShowing()) {
                PostMessageW(m_hWnd, m_nDeferredMessage, m_nDeferredParam, 0);
                m_nDeferredMessage = 0;
            }
            return TRUE;
        case WM_SYSCOMMAND:
            if ((static_cast<int>(wParam) & kSysCommandMask) == kIdmAboutBox) {
                OnSysCommand(wParam);
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            // The close box ends the program even during a run, as on Linux:
            // the run is stopped and waited for first.
            if (!DeferUnderPrompt(message, wParam)) m_logic.OnCloseRequested();
            return TRUE;
        case WM_PAINT:
            return OnPaint() ? TRUE : FALSE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(m_hIcon);
        case WM_HELP:
            OnHelpKey();
            return TRUE;
        case kMsgNotice:
            OnNoticeMessage(lParam);
            return TRUE;
        case WM_CONTEXTMENU:
            OnContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return TRUE;
        case WM_DESTROY:
            StopProgressTimer();
            RemoveNoticeIcon();
            m_prompt.Detach();
            return FALSE;
        default:
            return FALSE;
    }
}

BOOL CMirrorDlg::OnInitDialog() {
    m_prompt.Attach(m_hWnd, m_strApplication, m_resources);
    AddAboutEntry(m_resources, m_hWnd);
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIconSmall ? m_hIconSmall : m_hIcon));
    m_logic.LoadRecentPaths();
    // The counters are read-only: Tab passes them by.
    for (int id : {kIdEditChecked, kIdEditToCopy, kIdEditCopied, kIdEditElapsed, kIdEditRemain, kIdEditSpeed}) {
        HWND box = GetDlgItem(m_hWnd, id);
        SetWindowLongW(box, GWL_STYLE, GetWindowLongW(box, GWL_STYLE) & ~WS_TABSTOP);
    }
    AddRunEndLine();
    AddRecordLink();
    AddFilterLine();
    PutFrameMnemonicsOnTheirFields();
    LOGFONTW font{};
    if (GetObjectW(reinterpret_cast<HFONT>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)), sizeof font, &font)) {
        font.lfHeight = font.lfHeight * 7 / 10;
        m_hSmallFont = CreateFontIndirectW(&font);
    }
    // The template gives no position: the dialog opens in the middle of its
    // monitor, as the framework the template was written for places it.
    CentreOnMonitor();
    // A new window waits for a source folder.
    SetFocus(GetDlgItem(m_hWnd, kIdComboSource));
    return FALSE;  // the focus is set
}

void CMirrorDlg::PutFrameMnemonicsOnTheirFields() {
    std::vector<HWND> frames;
    for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if ((GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX && ControlTextOf(child).find(L'&') != std::wstring::npos)
            frames.push_back(child);
    for (HWND frame : frames) {
        RECT area{};
        GetWindowRect(frame, &area);
        for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT rect{};
            GetWindowRect(child, &rect);
            if ((GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) == 0 || rect.left < area.left || rect.top < area.top ||
                rect.right > area.right || rect.bottom > area.bottom)
                continue;
            // Just before the field in the order of the controls; the frame
            // is no tab stop, so the tab order stays the template's.
            HWND before = GetWindow(child, GW_HWNDPREV);
            SetWindowPos(frame, before ? before : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            break;
        }
    }
}

void CMirrorDlg::AddRunEndLine() {
    RECT copy{};
    RECT exit{};
    GetWindowRect(GetDlgItem(m_hWnd, IDOK), &copy);
    GetWindowRect(GetDlgItem(m_hWnd, IDCANCEL), &exit);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&copy), 2);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&exit), 2);
    // A line of the dialog's font is 8 dialog units high; 4 units apart
    // from the buttons and from the frame.
    RECT units{0, 0, 0, 8 * kRunEndLines};
    RECT margin{0, 0, 0, 4};
    MapDialogRect(m_hWnd, &units);
    MapDialogRect(m_hWnd, &margin);
    const int gap = margin.bottom;
    const int top = copy.bottom + gap;
    HWND line = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, copy.left, top,
                                exit.right - copy.left, units.bottom, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdRunEnd)), m_hInstance, nullptr);
    SendMessageW(line, WM_SETFONT, SendMessageW(m_hWnd, WM_GETFONT, 0, 0), FALSE);
    RECT window{};
    GetWindowRect(m_hWnd, &window);
    SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left,
                 window.bottom - window.top + units.bottom + gap, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMirrorDlg::OnCommand(int id, int notification) {
    if (id == kIdComboSource || id == kIdComboDest) ShowFilterCount(id, notification);
    if (notification != BN_CLICKED) return;
    switch (id) {
        case IDOK:  // "COPY", the default button and Enter
            OnCopyClicked();
            break;
        case IDCANCEL:  // "EXIT", and Esc
            if (!DeferUnderPrompt(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED))) m_logic.OnExitClicked();
            break;
        case kIdBrowseSource:
            OnBrowseSource();
            break;
        case kIdBrowseDest:
            OnBrowseDest();
            break;
        case kIdRunEnd:  // a click on the end-of-run line
            OnShowReport();
            break;
        case kIdHelp:
            // The program has no help file; the help command shows nothing.
            break;
        default:
            break;
    }
}

bool CMirrorDlg::DeferUnderPrompt(UINT message, WPARAM wParam) {
    if (!m_prompt.IsShowing() || !m_logic.WouldWait()) return false;
    // "EXIT" while the run goes on is only the stop request: nothing to put off.
    if (message == WM_COMMAND && !m_logic.Engine().IsStopped()) return false;
    m_logic.RequestStop();
    m_nDeferredMessage = message;
    m_nDeferredParam = wParam;
    return true;
}

bool CMirrorDlg::ReadRequest(CopyRequest& request) const {
    request.m_bDeleteExtra = IsDlgButtonChecked(m_hWnd, kIdDeleteExtra) == BST_CHECKED;
    request.m_bCopySecurity = IsDlgButtonChecked(m_hWnd, kIdCopySecurity) == BST_CHECKED;
    request.m_strSource = Narrow(ControlText(kIdComboSource));
    request.m_strDest = Narrow(ControlText(kIdComboDest));
    return true;
}

void CMirrorDlg::OnCopyClicked() {
    // A disabled "COPY" delivers no command, by mouse or by Enter.
    if (!IsWindowEnabled(GetDlgItem(m_hWnd, IDOK))) return;
    CopyRequest request;
    ReadRequest(request);
    m_logic.OnCopyClicked(request);
}

void CMirrorDlg::OnBrowseSource() { Browse(kIdComboSource, kIdsPickSourcePrompt, kIdsPickSourceCaption); }

void CMirrorDlg::OnBrowseDest() { Browse(kIdComboDest, kIdsPickDestPrompt, kIdsPickDestCaption); }

void CMirrorDlg::Browse(int comboId, UINT promptId, UINT captionId) {
    CFolderPicker picker;
    picker.m_strRoot.clear();
    picker.m_strInitial = ControlText(comboId);
    picker.m_strPrompt = m_resources.String(promptId);
    picker.m_strCaption = m_resources.String(captionId);
    if (picker.Browse(m_hWnd)) {
        const std::string path = TrimChosenPath(Narrow(picker.m_strPath), PathSyntax::Windows);
        SetDlgItemTextW(m_hWnd, comboId, Widen(path).c_str());
    }
}

void CMirrorDlg::OnSysCommand(WPARAM) { ShowAboutBox(m_resources, m_hWnd); }

bool CMirrorDlg::OnPaint() {
    if (!IsIconic(m_hWnd)) return false;
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(m_hWnd, &rect);
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &paint);
    return true;
}

void CMirrorDlg::OnHelpKey() {
    // F1 issues the help command only while no Shift, Ctrl or Alt is held.
    for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
        if (GetKeyState(key) < 0) return;
    SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(kIdHelp, BN_CLICKED), 0);
}

void CMirrorDlg::CentreOnMonitor() {
    RECT window;
    GetWindowRect(m_hWnd, &window);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    const RECT& area = monitor.rcWork;
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    const int x = area.left + ((area.right - area.left) - width) / 2;
    const int y = area.top + ((area.bottom - area.top) - height) / 2;
    SetWindowPos(m_hWnd, nullptr, x, y > area.top ? y : area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int RunMirrorDialog(HINSTANCE instance, const std::wstring& application) {
    CMirrorDlg dialog(instance, application, SystemWindowLanguage());
    dialog.DoModal();
    return 0;
}

}  // namespace tessik::win
