#pragma once
// Drives the real main dialog from the test's thread, as a user would: the
// dialog runs modally on a GUI thread of its own (CMirrorDlg::DoModal, with
// the program's resources), and the test reads and works its controls
// through window messages, answers its message boxes and opens its system
// menu.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tessik::test {

using namespace std::chrono_literals;

// Polls `done` until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s);

class CDialogDriver {
public:
    // Starts the dialog with `application` as the program's name (the
    // registry key of its recent lists), in `language` (the template's own
    // Japanese unless told). Started() tells whether it showed.
    explicit CDialogDriver(std::wstring application, LANGID language = MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN));
    // Closes the dialog if it is still open and waits for its thread.
    ~CDialogDriver();
    CDialogDriver(const CDialogDriver&) = delete;
    CDialogDriver& operator=(const CDialogDriver&) = delete;

    bool Started() const { return m_hDialog != nullptr; }
    // Whether the dialog has ended and its thread with it.
    bool Ended() const;
    bool WaitEnded(std::chrono::milliseconds timeout = 30s);
    HWND Dialog() const { return m_hDialog; }
    HWND Item(int id) const { return GetDlgItem(m_hDialog, id); }

    std::wstring Text(int id) const { return WindowText(Item(id)); }
    void SetText(int id, const std::wstring& text) const;
    bool Enabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    bool Checked(int id) const;
    // A progress bar's upper limit and position.
    std::pair<int, int> Bar(int id) const;
    std::vector<std::wstring> ComboItems(int id) const;
    // The control that has the keyboard focus in the dialog's thread.
    HWND Focus() const;

    // A click as the button's own message (posted: a click that opens a
    // modal box must not hold the test).
    void Click(int id) const;
    // A key pressed and released on the control that has the focus.
    void Key(UINT virtualKey) const;
    void Post(UINT message, WPARAM wParam, LPARAM lParam) const { PostMessageW(m_hDialog, message, wParam, lParam); }

    // A dialog box of the GUI thread other than the main dialog (a message
    // box, the About box), once it is visible; null after `timeout`.
    HWND WaitForBox(std::chrono::milliseconds timeout = 30s) const;
    // Every static text of a box, one per line.
    static std::wstring BoxText(HWND box);
    // Presses the box's button `id` (IDOK, IDIGNORE ...).
    static void Press(HWND box, int id);

    static std::wstring WindowText(HWND window);
    static std::wstring ClassName(HWND window);

private:
    void Run(std::wstring application);

    LANGID m_nLanguage;
    std::thread m_thread;
    DWORD m_nThread = 0;
    HWND m_hDialog = nullptr;
    HANDLE m_hEnded = nullptr;
};

}  // namespace tessik::test
