#pragma once
// Runs the built tessik-mirror.exe as a child process with its standard
// streams on pipes, always under a time limit, so that a hanging program
// fails its test instead of hanging the suite.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessik::e2e {

struct WinRunOptions {
    std::optional<std::string> stdinText;  // through a pipe, closed after it; else an empty pipe
    int timeoutSeconds = 60;
    // Starts the child in a process group of its own, so that a Ctrl-Break
    // can be sent to it alone.
    bool ownGroup = false;
    // Called about every 10 ms while the child runs, with its process id.
    std::function<void(unsigned long)> onTick;
};

struct WinRunResult {
    int exitCode = -1;
    bool timedOut = false;
    std::string out;
    std::string err;
    std::string Describe() const;
    // The last line of standard output, its line break left out: the
    // counters, after the summary line before them.
    std::string LastOutLine() const;
};

// The path of the built program, as the system names it.
std::string MirrorPath();

WinRunResult RunMirrorProgram(const std::vector<std::string>& args, const WinRunOptions& options = {});

// Sends Ctrl-Break to the process group of a child started with ownGroup.
bool SendCtrlBreak(unsigned long processId);

}  // namespace tessik::e2e
