/*
 * Runs the dialog modally on its own GUI thread and lets the test's thread work it through window
 * handles and messages. The constructor starts that thread and polls until the dialog shows; Run
 * sets an event at the very end, which the ending checks read. Reads and text changes are sent, so
 * they return once the GUI thread has handled them, while clicks, keys and button presses are
 * posted and need a wait afterwards. The destructor closes a dialog still open, answers boxes in
 * its way and joins the thread.
 */
#include "dialog_driver.h"

#include <commctrl.h>
#include <objbase.h>

#include <atomic>

#include "ui_logic/control_ids.h"
#include "win32ui/mirror_dlg.h"

namespace tessik::test {
namespace {

struct FindBox {
    HWND m_hExcept;
    HWND m_hFound;
};

// Returning FALSE stops the enumeration at the first match. Without a match m_hFound keeps its old
// value, so callers start each search with it null.
BOOL CALLBACK FindDialogWindow(HWND window, LPARAM data) {
    auto* find = reinterpret_cast<FindBox*>(data);
    if (window != find->m_hExcept && IsWindowVisible(window) && CDialogDriver::ClassName(window) == L"#32770") {
        find->m_hFound = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// The condition is tested before the clock, so it runs at least once even with a zero timeout.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

CDialogDriver::CDialogDriver(std::wstring application, LANGID language) : m_nLanguage(language) {
    // Manual reset: the event stays signalled, so Ended and WaitEnded can both see it, any number
    // of times.
    m_hEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> thread{0};
    m_thread = std::thread([this, &thread, application = std::move(application)] {
        thread = GetCurrentThreadId();
        Run(application);
    });
    WaitFor([&] { return thread.load() != 0; }, 10s);
    m_nThread = thread;
    // The dialog is the thread's visible dialog box with the source field.
    WaitFor(
        [this] {
            FindBox find{nullptr, nullptr};
            EnumThreadWindows(m_nThread, FindDialogWindow, reinterpret_cast<LPARAM>(&find));
            if (find.m_hFound && GetDlgItem(find.m_hFound, kIdComboSource)) m_hDialog = find.m_hFound;
            // A dialog that ends without being found stops the wait early and leaves m_hDialog
            // null, so Started() is false.
            return m_hDialog != nullptr || Ended();
        },
        30s);
}

CDialogDriver::~CDialogDriver() {
    if (m_hDialog && !Ended()) {
        // The close box; every box that comes up meanwhile (a prompt of the
        // copy thread, a report) gets the answer that stops the run.
        PostMessageW(m_hDialog, WM_CLOSE, 0, 0);
        WaitFor(
            [this] {
                FindBox find{m_hDialog, nullptr};
                EnumThreadWindows(m_nThread, FindDialogWindow, reinterpret_cast<LPARAM>(&find));
                if (find.m_hFound) {
                    // Abort is preferred, then Cancel, then OK: an Abort/Retry/Ignore box gets
                    // IDABORT, an OK/Cancel box IDCANCEL.
                    const int stop = GetDlgItem(find.m_hFound, IDABORT)    ? IDABORT
                                     : GetDlgItem(find.m_hFound, IDCANCEL) ? IDCANCEL
                                                                           : IDOK;
                    Press(find.m_hFound, stop);
                    std::this_thread::sleep_for(50ms);
                }
                return Ended();
            },
            60s);
    }
    // The join comes before CloseHandle because Run still signals the event as its last step.
    if (m_thread.joinable()) m_thread.join();
    CloseHandle(m_hEnded);
}

void CDialogDriver::Run(std::wstring application) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    {
        // The inner scope destroys the dialog object before COM is released and the end is
        // signalled.
        win::CMirrorDlg dialog(GetModuleHandleW(nullptr), application, m_nLanguage);
        dialog.DoModal();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    SetEvent(m_hEnded);
}

bool CDialogDriver::Ended() const { return WaitForSingleObject(m_hEnded, 0) == WAIT_OBJECT_0; }

bool CDialogDriver::WaitEnded(std::chrono::milliseconds timeout) {
    return WaitForSingleObject(m_hEnded, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

void CDialogDriver::SetText(int id, const std::wstring& text) const {
    SendMessageW(Item(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

bool CDialogDriver::Checked(int id) const { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

std::pair<int, int> CDialogDriver::Bar(int id) const {
    const auto high = static_cast<int>(SendMessageW(Item(id), PBM_GETRANGE, FALSE, 0));
    const auto pos = static_cast<int>(SendMessageW(Item(id), PBM_GETPOS, 0, 0));
    return {high, pos};
}

std::vector<std::wstring> CDialogDriver::ComboItems(int id) const {
    std::vector<std::wstring> items;
    const auto count = SendMessageW(Item(id), CB_GETCOUNT, 0, 0);
    // A failed count is CB_ERR (-1), so the loop is skipped and the list comes back empty.
    for (LRESULT i = 0; i < count; ++i) {
        std::wstring text(static_cast<std::size_t>(SendMessageW(Item(id), CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
        SendMessageW(Item(id), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(wcslen(text.c_str()));
        items.push_back(text);
    }
    return items;
}

// GetFocus would report only the calling thread's focus, so the GUI thread is asked by its id.
HWND CDialogDriver::Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(m_nThread, &info) ? info.hwndFocus : nullptr;
}

void CDialogDriver::Click(int id) const { PostMessageW(Item(id), BM_CLICK, 0, 0); }

void CDialogDriver::Key(UINT virtualKey) const {
    HWND target = Focus();
    if (!target) target = m_hDialog;
    // The scan code sits from bit 16 up and the low 1 is the repeat count: scan code 0x1C gives
    // 0x001C0001. The key-up adds bits 30 and 31, "was down" and "being released".
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(target, WM_KEYDOWN, virtualKey, scan | 1);
    PostMessageW(target, WM_KEYUP, virtualKey, scan | 1 | (LPARAM(3) << 30));
}

// A box that is still closing can be found again, so wait until an answered box is gone before
// looking for the next.
HWND CDialogDriver::WaitForBox(std::chrono::milliseconds timeout) const {
    FindBox find{m_hDialog, nullptr};
    WaitFor(
        [&] {
            find.m_hFound = nullptr;
            EnumThreadWindows(m_nThread, FindDialogWindow, reinterpret_cast<LPARAM>(&find));
            return find.m_hFound != nullptr;
        },
        timeout);
    return find.m_hFound;
}

std::wstring CDialogDriver::BoxText(HWND box) {
    std::wstring text;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (_wcsicmp(ClassName(child).c_str(), L"Static") != 0) continue;
        const std::wstring line = WindowText(child);
        // Statics without text add no blank line: "A", "" and "B" give "A\nB".
        if (line.empty()) continue;
        if (!text.empty()) text += L'\n';
        text += line;
    }
    return text;
}

void CDialogDriver::Press(HWND box, int id) {
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

std::wstring CDialogDriver::WindowText(HWND window) {
    if (!window) return {};
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    // The count really copied decides the length, which drops the terminator's place and covers a
    // text that shrank between the two calls.
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

std::wstring CDialogDriver::ClassName(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

}  // namespace tessik::test
