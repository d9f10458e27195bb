// The window's part in the records of its runs on Windows: "Show report"
// (a click on the end-of-run line, or the context menu's entry), "Last
// runs" in the context menu (a submenu of the pair's records, newest
// first), and the balloon of the
// notification area at the end of a long or troubled run while the window
// is not in front, which opens the record when clicked.
#include <algorithm>

#include "message_box.h"
#include "mirror_dlg.h"
// After windows.h, which mirror_dlg.h brings.
#include <shellapi.h>
#include "record_viewer.h"
#include "string_ids.h"
#include "win_text.h"

namespace tessik::win {
namespace {

constexpr UINT kNoticeIconId = 1;
constexpr std::size_t kLastRunsListed = 20;

// Copies `text` into a fixed field of NOTIFYICONDATAW, cut to fit.
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const std::wstring& text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), field);
    field[n] = L'\0';
}

}  // namespace

void CMirrorDlg::AddRecordLink() {
    m_logic.m_record.m_strRunsFolder = DefaultRunsFolder();
    m_logic.m_record.m_strProgram = "Tessik";
    // The end-of-run line answers a click: it opens the run's record. The
    // line keeps the room the window was fitted for; "Show report" is in
    // the context menu too.
    HWND line = GetDlgItem(m_hWnd, kIdRunEnd);
    SetWindowLongW(line, GWL_STYLE, GetWindowLongW(line, GWL_STYLE) | SS_NOTIFY);
}

void CMirrorDlg::ShowRecordLink(const std::string& recordPath, const std::string& warning) {
    m_strRecordPath = recordPath;
    m_strRecordWarning = warning;
}

void CMirrorDlg::OnShowReport() {
    if (!m_strRecordWarning.empty()) {
        ShowMessage(m_resources.Format(kIdsNoRecord, {m_strRecordWarning}));
        return;
    }
    if (!m_strRecordPath.empty()) ShowRecordViewer(m_resources, m_hWnd, m_strRecordPath);
}

void CMirrorDlg::AddLastRunsMenu(HMENU menu) {
    if (!m_strRecordPath.empty() || !m_strRecordWarning.empty())
        AppendMenuW(menu, MF_STRING, kIdmShowReport, m_resources.String(kIdsShowReport).c_str());
    CopyRequest request;
    ReadRequest(request);
    m_lastRuns.clear();
    if (!request.m_strSource.empty() && !request.m_strDest.empty())
        m_lastRuns = m_logic.LastRuns(request.m_strSource, request.m_strDest);
    if (m_lastRuns.size() > kLastRunsListed) m_lastRuns.resize(kLastRunsListed);
    HMENU runs = CreatePopupMenu();
    if (!runs) return;
    if (m_lastRuns.empty())
        AppendMenuW(runs, MF_STRING | MF_GRAYED, 0, m_resources.String(kIdsLastRunsNone).c_str());
    for (std::size_t i = 0; i < m_lastRuns.size(); ++i) {
        const RecordListing& run = m_lastRuns[i];
        const std::wstring outcome = run.m_bFinished ? Widen(run.m_strOutcome) : m_resources.String(kIdsRecordNotFinished);
        const std::wstring entry = Widen(run.m_strStarted) + L"\t" + outcome;
        AppendMenuW(runs, MF_STRING, kIdmLastRunFirst + i, entry.c_str());
    }
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(runs), m_resources.String(kIdsLastRunsEntry).c_str());
}

bool CMirrorDlg::OnLastRunChosen(int command) {
    if (command == kIdmShowReport) {
        OnShowReport();
        return true;
    }
    if (command < kIdmLastRunFirst || command >= kIdmLastRunFirst + static_cast<int>(kLastRunsListed)) return false;
    const std::size_t index = static_cast<std::size_t>(command - kIdmLastRunFirst);
    if (index < m_lastRuns.size()) ShowRecordViewer(m_resources, m_hWnd, m_lastRuns[index].m_strTextPath);
    return true;
}

bool CMirrorDlg::IsActiveWindow() const { return GetForegroundWindow() == m_hWnd; }

void CMirrorDlg::ShowNotice(const RunNotice& notice) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_hWnd;
    data.uID = kNoticeIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    data.uCallbackMessage = kMsgNotice;
    data.hIcon = m_hIconSmall ? m_hIconSmall : m_hIcon;
    CopyField(data.szTip, m_strApplication);
    CopyField(data.szInfoTitle, Widen(notice.m_strTitle));
    CopyField(data.szInfo, Widen(notice.m_strBody));
    data.dwInfoFlags = NIIF_INFO;
    m_strNoticeRecord = notice.m_strRecordPath;
    // One icon at a time: a second notice replaces the first one's text.
    if (!Shell_NotifyIconW(m_bNoticeIcon ? NIM_MODIFY : NIM_ADD, &data) && m_bNoticeIcon) {
        m_bNoticeIcon = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
        return;
    }
    m_bNoticeIcon = true;
}

void CMirrorDlg::OnNoticeMessage(LPARAM event) {
    switch (LOWORD(event)) {
        case NIN_BALLOONUSERCLICK:
        case WM_LBUTTONUP:
            RemoveNoticeIcon();
            if (!m_strNoticeRecord.empty()) {
                SetForegroundWindow(m_hWnd);
                ShowRecordViewer(m_resources, m_hWnd, m_strNoticeRecord);
            }
            break;
        case NIN_BALLOONTIMEOUT:
            RemoveNoticeIcon();
            break;
        default:
            break;
    }
}

void CMirrorDlg::RemoveNoticeIcon() {
    if (!m_bNoticeIcon) return;
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = m_hWnd;
    data.uID = kNoticeIconId;
    Shell_NotifyIconW(NIM_DELETE, &data);
    m_bNoticeIcon = false;
}

}  // namespace tessik::win
