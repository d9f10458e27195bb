/*
 * Runs the mirror program as a child process with its three standard streams on pipes, and
 * collects its output and exit status. The arguments arrive as UTF-8 and are quoted into one
 * UTF-16 command line. After the start the parent drops its copies of the child's pipe ends, sends
 * the input, and lets two threads empty the output pipes while the calling thread waits, ticks and
 * watches the deadline. The result is filled in only once both threads have ended. A pipe or
 * process that can't be created raises an exception; a failing child is merely an exit code.
 */
#include "windows_process.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace tessik::e2e {
namespace {

using win32::Utf8FromWide;
using win32::WideFromUtf8;

// Call it straight after the failed call, since a further system call may replace the error
// number.
[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + " failed with " + std::to_string(::GetLastError()));
}

// One argument quoted as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& arg) {
    // An empty argument must be quoted too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote: one before a quote becomes 1 * 2 + 1 =
        // 3, one before another character stays one.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Trailing backslashes stand before the closing quote, so they are doubled to keep it from
    // being escaped.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    Pipe() {
        // TRUE makes both ends inheritable; RunMirrorProgram takes that back for the ends the
        // parent keeps.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        if (!::CreatePipe(&read, &write, &inherit, 0)) Fail("CreatePipe");
    }
    ~Pipe() {
        if (read) ::CloseHandle(read);
        if (write) ::CloseHandle(write);
    }
    // Clears the caller's handle, so the destructor does not close it a second time.
    void Close(HANDLE& h) {
        if (h) ::CloseHandle(h);
        h = nullptr;
    }
};

// ReadFile fails once the last write handle is closed, which ends the loop.
void Drain(HANDLE from, std::string& into) {
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

}  // namespace

// "a\r\nb\r\n" gives "b"; empty output gives an empty string.
std::string WinRunResult::LastOutLine() const {
    std::string text = out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const std::size_t start = text.find_last_of('\n');
    return start == std::string::npos ? text : text.substr(start + 1);
}

std::string WinRunResult::Describe() const {
    return "exit " + std::to_string(exitCode) + (timedOut ? " (timed out)" : "") + "\n--- stdout:\n" + out +
           "--- stderr:\n" + err;
}

std::string MirrorPath() {
    std::string path = TESSIK_MIRROR_PATH;
    // Built on Linux, run under Wine: the build's path is a Unix one.
    using DosName = wchar_t* (*)(const char*);
    // Windows itself does not export this function, so the pointer is null there and the path
    // stays as built.
    const auto dosName = reinterpret_cast<DosName>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!path.empty() && path[0] == '/' && dosName != nullptr) {
        if (wchar_t* dos = dosName(path.c_str())) {
            path = Utf8FromWide(dos);
            ::HeapFree(::GetProcessHeap(), 0, dos);
        }
    }
    if (::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES) return path;
    // A build folder copied to a Windows machine: the program sits where the
    // build put it relative to this test program (cli\ beside tests\).
    wchar_t self[MAX_PATH];
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring beside(self, n);
    // Four cuts drop the file name and three folders: C:\b\tests\e2e\win32\t.exe becomes C:\b.
    for (int up = 0; up < 4 && !beside.empty(); ++up) beside.resize(beside.find_last_of(L'\\'));
    return Utf8FromWide(beside + L"\\cli\\tessik-mirror.exe");
}

WinRunResult RunMirrorProgram(const std::vector<std::string>& args, const WinRunOptions& options) {
    // A Ctrl-Break reaches only processes of the sender's console: the child
    // shares one with this process (made here when there is none).
    if (options.ownGroup && ::GetConsoleWindow() == nullptr) {
        DWORD mode = 0;
        if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode)) ::AllocConsole();
    }
    // CreateProcessW gets no separate program name below, so the first quoted word selects the
    // program.
    std::wstring command = Quoted(WideFromUtf8(MirrorPath()));
    for (const std::string& arg : args) command += L" " + Quoted(WideFromUtf8(arg));

    // The parent's ends must not be inherited: a child holding the write end of its own input
    // would never see it end.
    Pipe in, out, err;
    ::SetHandleInformation(in.write, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(out.read, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(err.read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    PROCESS_INFORMATION process{};
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (options.ownGroup ? CREATE_NEW_PROCESS_GROUP : 0);
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                          &process))
        Fail("CreateProcessW");
    ::CloseHandle(process.hThread);
    // While the parent held these write ends, the readers would never reach the end of the output.
    in.Close(in.read);
    out.Close(out.write);
    err.Close(err.write);
    if (options.stdinText) {
        DWORD written = 0;
        ::WriteFile(in.write, options.stdinText->data(), static_cast<DWORD>(options.stdinText->size()), &written,
                    nullptr);
    }
    // Closed without any text too, so a child that reads gets end of input instead of waiting.
    in.Close(in.write);

    WinRunResult result;
    std::string outText;
    // Both pipes are emptied during the wait, because a child blocked on a full pipe would never
    // exit.
    std::thread outReader([&] { Drain(out.read, outText); });
    std::thread errReader([&] { Drain(err.read, result.err); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
    while (::WaitForSingleObject(process.hProcess, 10) == WAIT_TIMEOUT) {
        if (options.onTick) options.onTick(process.dwProcessId);
        if (std::chrono::steady_clock::now() > deadline) {
            // Termination is asynchronous, hence the second wait before the exit code is read.
            result.timedOut = true;
            ::TerminateProcess(process.hProcess, 255);
            ::WaitForSingleObject(process.hProcess, INFINITE);
            break;
        }
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    // The strings belong to the reader threads until these joins.
    outReader.join();
    errReader.join();
    result.out = std::move(outText);
    result.exitCode = static_cast<int>(code);
    return result;
}

// The id must be that of a child started with ownGroup; zero would address every process on the
// console.
bool SendCtrlBreak(unsigned long processId) {
    return ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(processId)) != 0;
}

}  // namespace tessik::e2e
