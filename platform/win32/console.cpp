// The console seam on Windows. A console gets Unicode through WriteConsoleW
// and gives it through ReadConsoleW; a pipe or file gets and gives UTF-8
// bytes. Ctrl-C, Ctrl-Break and the console's closing come through
// SetConsoleCtrlHandler, on a thread of their own: the handler notes the
// request and cuts short a read that waits for an answer.
#include "platform/console.h"

#include <io.h>

#include <atomic>
#include <csignal>
#include <mutex>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
// After windows.h, whose types it uses.
#include <shellapi.h>

namespace tessik::console {
namespace {

std::atomic<int> g_request{0};
std::atomic<bool> g_stopShown{false};
// The thread that waits in a read of answers, for the handler to cut short.
std::mutex g_readerLock;
HANDLE g_reader = nullptr;  // guarded by g_readerLock
// Set by the handler with the first request, for WaitForStopRequest; made
// once, before any handler runs, and never closed.
HANDLE g_stopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
// WakeStopWait's, auto-reset: used up by the wait it ends.
HANDLE g_pokeEvent = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);

HANDLE StreamHandle(int stream) {
    switch (stream) {
        case kInput: return ::GetStdHandle(STD_INPUT_HANDLE);
        case kOutput: return ::GetStdHandle(STD_OUTPUT_HANDLE);
        case kError: return ::GetStdHandle(STD_ERROR_HANDLE);
        default: return reinterpret_cast<HANDLE>(::_get_osfhandle(stream));
    }
}

bool IsConsoleHandle(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

int SignalOf(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT: return SIGINT;
        case CTRL_BREAK_EVENT: return SIGBREAK;
        default: return SIGTERM;  // the console closes, the user logs off, the system shuts down
    }
}

BOOL WINAPI OnControl(DWORD event) {
    const bool fromKeyboard = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    int expected = 0;
    if (g_request.compare_exchange_strong(expected, SignalOf(event))) {
        if (g_stopEvent != nullptr) ::SetEvent(g_stopEvent);
        std::lock_guard lock(g_readerLock);
        if (g_reader != nullptr) ::CancelSynchronousIo(g_reader);
    } else if (fromKeyboard && g_stopShown.load()) {
        // The user was told that the run is stopping and presses again: the
        // default handler ends the program at once.
        return FALSE;
    }
    // Any other request while a stop is under way is part of that stop.
    if (!fromKeyboard) {
        // Windows ends the process once this returns: give the run the few
        // seconds the system allows to stop and remove a file cut short.
        ::Sleep(4000);
    }
    return TRUE;
}

// Marks the calling thread as the one waiting for an answer while it lives.
class ReaderMark {
public:
    ReaderMark() {
        HANDLE self = nullptr;
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &self, 0, FALSE,
                          DUPLICATE_SAME_ACCESS);
        std::lock_guard lock(g_readerLock);
        g_reader = self;
    }
    ~ReaderMark() {
        std::lock_guard lock(g_readerLock);
        if (g_reader != nullptr) ::CloseHandle(g_reader);
        g_reader = nullptr;
    }
    ReaderMark(const ReaderMark&) = delete;
    ReaderMark& operator=(const ReaderMark&) = delete;
};

bool WriteBytes(HANDLE handle, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        const auto count = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1 << 20));
        if (!::WriteFile(handle, text.data(), count, &written, nullptr) || written == 0) return false;
        text.remove_prefix(written);
    }
    return true;
}

bool WriteUnicode(HANDLE handle, std::string_view text) {
    // The progress line redraws itself with "\r" and the erase-line
    // sequence; a console of Windows 10 or later takes it once asked to.
    static std::once_flag once;
    std::call_once(once, [handle] {
        DWORD mode = 0;
        if (::GetConsoleMode(handle, &mode)) ::SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    });
    std::wstring wide = win32::WideFromUtf8(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
        DWORD written = 0;
        const auto count = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 16384));
        if (!::WriteConsoleW(handle, rest.data(), count, &written, nullptr) || written == 0) return false;
        rest.remove_prefix(written);
    }
    return true;
}

AnswerRead ReadConsoleLine(HANDLE handle, std::string& line) {
    std::wstring typed;
    for (;;) {
        if (StopRequest() != 0) return AnswerRead::Stopped;
        wchar_t c = 0;
        DWORD got = 0;
        const bool ok = ::ReadConsoleW(handle, &c, 1, &got, nullptr) != 0;
        if (StopRequest() != 0) return AnswerRead::Stopped;
        if (!ok) return AnswerRead::End;
        if (got == 0) continue;  // Ctrl-C in the line: the handler has the say
        if (c == L'\n') break;
        if (c == 0x1A && typed.empty()) return AnswerRead::End;  // Ctrl-Z: end of input
        if (c != L'\r') typed += c;
    }
    line = win32::Utf8FromWide(typed);
    return AnswerRead::Line;
}

AnswerRead ReadByteLine(HANDLE handle, std::string& line) {
    for (;;) {
        if (StopRequest() != 0) return AnswerRead::Stopped;
        char c = 0;
        DWORD got = 0;
        const bool ok = ::ReadFile(handle, &c, 1, &got, nullptr) != 0;
        if (StopRequest() != 0) return AnswerRead::Stopped;
        if (!ok || got == 0) return line.empty() ? AnswerRead::End : AnswerRead::Line;
        if (c == '\n') break;
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return AnswerRead::Line;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(win32::Utf8FromWide(wide[i]));
    ::LocalFree(wide);
    return args;
}

bool IsTerminal(int stream) { return IsConsoleHandle(StreamHandle(stream)); }

int Columns(int stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(StreamHandle(stream), &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

bool Write(int stream, std::string_view text) {
    const HANDLE handle = StreamHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    return IsConsoleHandle(handle) ? WriteUnicode(handle, text) : WriteBytes(handle, text);
}

void HoldStopRequests() { InstallStopHandlers(); }

bool InstallStopHandlers() {
    // Installed once, by whichever call comes first.
    static const bool installed = ::SetConsoleCtrlHandler(OnControl, TRUE) != 0;
    return installed;
}

void NoteStopShown() { g_stopShown = true; }

int StopRequest() { return g_request.load(); }

bool WaitForStopRequest(int millis) {
    if (StopRequest() != 0) return true;
    const DWORD wait = static_cast<DWORD>(millis > 0 ? millis : 0);
    const HANDLE events[2] = {g_stopEvent, g_pokeEvent};
    if (g_stopEvent != nullptr && g_pokeEvent != nullptr)
        ::WaitForMultipleObjects(2, events, FALSE, wait);
    else
        ::Sleep(wait);  // the system made no event: only the time ends the wait
    return StopRequest() != 0;
}

void WakeStopWait() {
    if (g_pokeEvent != nullptr) ::SetEvent(g_pokeEvent);
}

int OpenAnswerInput(bool& owns) {
    owns = false;
    if (IsTerminal(kInput)) return kInput;
    const HANDLE console = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(console), 0);
        if (fd >= 0) {
            owns = true;
            return fd;
        }
        ::CloseHandle(console);
    }
    return kInput;
}

AnswerRead ReadAnswerLine(int fd, std::string& line) {
    line.clear();
    const HANDLE handle = StreamHandle(fd);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return AnswerRead::End;
    ReaderMark mark;
    return IsConsoleHandle(handle) ? ReadConsoleLine(handle, line) : ReadByteLine(handle, line);
}

}  // namespace tessik::console
