#pragma once
// The program's one window on Windows: a modal dialog from template 102.
// It reads its fields into the shared window logic, forwards its commands
// and timer ticks to it, and shows what the logic tells it; the engine's
// prompts come through the GUI prompt as message boxes.
//
// Threads: every member function runs on the thread that called DoModal().
#include <string>

#include "ui_logic/mirror_logic.h"
#include "gui_prompt.h"
#include "language_resources.h"
#include "filter_store.h"
#include "registry_store.h"

#include <windows.h>

namespace tessik::win {

class CMirrorDlg : public IMirrorView {
public:
    // The end-of-run line under "COPY" and "EXIT", which the window adds to
    // the template's controls.
    static constexpr int kIdRunEnd = 1016;
    // The context menu's preview command.
    static constexpr int kIdmPreview = 0x0020;
    static constexpr int kIdmUndoLastRun = 0x00A0;  // "Undo last run" (mirror_dlg_undo.cpp)
    // The context menu's filter editor, and the line below the options that
    // says when filters are in force for the pair (mirror_dlg_filters.cpp).
    static constexpr int kIdmFilters = 0x0050;
    static constexpr int kIdFilters = 1017;
    // The context menu's "Show report" and its records of the pair, and
    // the notification area's message for a notice (mirror_dlg_record.cpp).
    static constexpr int kIdmShowReport = 0x00B0;
    static constexpr int kIdmLastRunFirst = 0x0100;
    static constexpr UINT kMsgNotice = WM_APP + 0x51;

    // `application` names the registry key of the recent lists and captions
    // every message box; `language` chooses the resources' language
    // (window_language.h).
    CMirrorDlg(HINSTANCE instance, std::wstring application, LANGID language);
    ~CMirrorDlg() override;
    CMirrorDlg(const CMirrorDlg&) = delete;
    CMirrorDlg& operator=(const CMirrorDlg&) = delete;

    // Runs the dialog until it ends; IDCANCEL, or -1 when it could not be made.
    INT_PTR DoModal();

    CMirrorLogic& Logic() { return m_logic; }

    // IMirrorView
    void ShowProgress(const ProgressView& view) override;
    void ShowEnd(const EndView& view) override;
    void ClearRunEnd() override;
    void ShowRecentLists(const RecentList& source, const RecentList& dest, bool selectFirst) override;
    void SetCopyEnabled(bool enabled) override;
    void StartProgressTimer() override;
    void StopProgressTimer() override;
    void ShowMessage(const std::string& text) override;
    void ShowReport(const std::string& text, const std::string& whole) override;
    bool AskOkCancel(const std::string& text) override;
    void WaitUntil(const std::function<bool()>& done) override;
    void WakeWait() override;
    void EndDialog() override;
    void ShowRecordLink(const std::string& recordPath, const std::string& warning) override;
    bool IsActiveWindow() const override;
    void ShowNotice(const RunNotice& notice) override;

private:
    static constexpr int kRunEndLines = 2;

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnInitDialog();
    // The line under the buttons, two lines of the dialog's font high; the
    // dialog grows to hold it.
    void AddRunEndLine();
    // The records of the runs (mirror_dlg_record.cpp).
    void AddRecordLink();
    void OnShowReport();
    void AddLastRunsMenu(HMENU menu);
    bool OnLastRunChosen(int command);  // false: not one of its commands
    void OnNoticeMessage(LPARAM event);
    void RemoveNoticeIcon();
    // A frame's mnemonic ("&Source folder") goes to the next control after
    // it: each frame with one is put just before the first field inside it.
    void PutFrameMnemonicsOnTheirFields();
    void SetPhrases();
    // The menu of the right mouse button and of Shift+F10 (`at` is -1, -1
    // for the keyboard): About and Preview, as the Qt window has them.
    void OnContextMenu(POINT at);
    void OnPreview();
    // "Undo last run", offered while the destination's last run kept a
    // journal not yet undone.
    bool CanUndoLastRun();
    void OnUndoLastRun();
    void OnFilters();
    void AddFilterLine();
    // Counts the pair's rules anew; `combo` (0: none) is a folder field
    // whose `notification` may have changed its text.
    void ShowFilterCount(int combo = 0, int notification = 0);
    bool ReadRequest(CopyRequest& request) const;
    void OnCommand(int id, int notification);
    // "EXIT" and the close box may wait for the run's threads, running the
    // message loop. Under an open prompt box that wait could never end (the
    // box's own loop lies beneath it, and the copy thread waits for the box):
    // the run is asked to stop, and the command comes again once the box
    // has closed.
    bool DeferUnderPrompt(UINT message, WPARAM wParam);
    void OnCopyClicked();
    void OnBrowseSource();
    void OnBrowseDest();
    void Browse(int comboId, UINT promptId, UINT captionId);
    void OnSysCommand(WPARAM id);
    bool OnPaint();
    void OnHelpKey();
    void CentreOnMonitor();

    std::wstring ControlText(int id) const;
    static std::wstring ControlTextOf(HWND control);
    void SetControlText(int id, const std::string& utf8);
    // A counter box's text in the dialog's font, or in the smaller one when
    // it would not fit whole ("595.709 MB/s").
    void SetBoxText(int id, const std::string& utf8);
    void SetBar(int id, const BarView& bar);

    HINSTANCE m_hInstance;
    CLanguageResources m_resources;
    std::wstring m_strApplication;
    HWND m_hWnd = nullptr;
    HICON m_hIcon = nullptr;       // icon 128 at the standard icon size
    HICON m_hIconSmall = nullptr;  // icon 128 at the small icon size
    HFONT m_hSmallFont = nullptr;  // seven tenths of the dialog's font, for the counter boxes
    bool m_bTimer = false;
    UINT m_nDeferredMessage = 0;  // a command put off under a prompt box, 0 for none
    WPARAM m_nDeferredParam = 0;
    // Set by WakeWait (any thread), waited for with the window's messages by
    // WaitUntil; auto-reset, so each wake is one more look. Before the logic,
    // whose engine's threads may still set it while they are joined.
    struct CWakeEvent {
        HANDLE m_handle = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        CWakeEvent() = default;
        ~CWakeEvent() {
            if (m_handle != nullptr) CloseHandle(m_handle);
        }
        CWakeEvent(const CWakeEvent&) = delete;
        CWakeEvent& operator=(const CWakeEvent&) = delete;
    } m_wake;
    CGuiPrompt m_prompt;
    CRegistryStore m_store;
    CRegistryFilterStore m_filterStore;
    CMirrorLogic m_logic;  // after the prompt and the store it uses
    std::string m_strRecordPath;     // the last run's record; empty: none
    std::string m_strRecordWarning;  // why it could not be written
    std::string m_strNoticeRecord;   // the record the notice opens
    std::vector<RecordListing> m_lastRuns;  // the context menu's, while it is open
    bool m_bNoticeIcon = false;
};

// The whole window program: shows the dialog, in the user's language, until
// it ends.
int RunMirrorDialog(HINSTANCE instance, const std::wstring& application);

}  // namespace tessik::win
