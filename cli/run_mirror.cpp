#include "run_mirror.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "answer_reader.h"
#include "engine/folder_check.h"
#include "engine/mirror_engine.h"
#include "exit_status.h"
#include "folder_args.h"
#include "platform/file_exception.h"
#include "progress_line.h"
#include "stop_signal.h"
#include "terminal.h"
#include "terminal_prompt.h"
#include "version.h"

namespace tessik::cli {
namespace {

constexpr int kTickMillis = 300;
constexpr int kSliceMillis = 50;

std::string Prefixed(const std::string& text) { return std::string(kProgramName) + ": " + text; }

ProgressSnapshot TakeSnapshot(const CMirrorEngine& engine) {
    ProgressSnapshot s;
    s.bytesTotal = engine.m_nBytesTotal.load();
    s.bytesCopied = engine.m_nBytesCopied.load();
    s.scale = engine.m_nScale.load();
    s.fileRange = engine.m_nFileRange.load();
    s.filePos = engine.m_nFilePos.load();
    s.checked = engine.m_nChecked.load();
    s.toCopy = engine.m_nToCopy.load();
    s.copied = engine.m_nCopied.load();
    s.elapsedSeconds = static_cast<std::int32_t>(std::time(nullptr) - engine.m_tStart.load());
    s.bytesPerSec = engine.m_nBytesPerSec.load();
    s.fileText = engine.FileText();
    return s;
}

// Waits until the run's threads end, at most `slice`: the program ends as
// soon as the run does, not at the next tick.
void WaitForEnd(const CMirrorEngine& engine, std::chrono::milliseconds slice) {
    if (!engine.m_copyDone.IsSet()) {
        engine.m_copyDone.WaitFor(slice);
    } else {
        engine.m_scanDone.WaitFor(slice);  // the scanner sees the stop at its next entry
    }
}

// Drives the run to its end, drawing progress every tick.
void DriveRun(CMirrorEngine& engine, CTerminal& terminal) {
    SetStopTarget(&engine.m_bStopped);
    engine.StartRun();
    bool stopTold = false;
    auto nextDraw = std::chrono::steady_clock::now();
    while (!engine.IsRunFinished()) {
        if (StopSignal() != 0) {
            // Set here too: a signal that came before the run's start values
            // were given would otherwise be lost.
            engine.m_bStopped = 1;
            if (!stopTold) {
                stopTold = true;
                terminal.PrintLines(Prefixed("stopping; a file cut short is removed "
                                             "(interrupt again to quit at once)"));
            }
        }
        auto now = std::chrono::steady_clock::now();
        if (terminal.ShowsProgress() && now >= nextDraw) {
            terminal.DrawProgress(FormatProgressLine(TakeSnapshot(engine), terminal.Width()));
            nextDraw = now + std::chrono::milliseconds(kTickMillis);
        }
        // Short slices, so that a stop signal is told at once.
        WaitForEnd(engine, std::chrono::milliseconds(kSliceMillis));
    }
    engine.JoinThreads();
    SetStopTarget(nullptr);
    terminal.ClearProgress();
}

int ReportRun(const CMirrorEngine& engine, CTerminal& terminal) {
    const std::string threadError = engine.ThreadStartError();
    if (!threadError.empty()) terminal.PrintLines(Prefixed(threadError));

    const std::vector<UnreadableDir> unreadable = engine.UnreadableDirs();
    for (const UnreadableDir& dir : unreadable) {
        terminal.PrintLines(Prefixed("cannot read directory " + DisplayText(dir.m_strPath) +
                                     ": " + SystemErrorText(dir.m_nError)));
    }
    const std::vector<std::string> specials = engine.SpecialFiles();
    for (const std::string& path : specials) {
        terminal.PrintLines(Prefixed("passed over " + DisplayText(path) +
                                     ": FIFOs, sockets and devices are not copied"));
    }
    const int passedOver = engine.m_nPassedOver.load();

    int status = kExitDone;
    if (!engine.RanToEnd() || !threadError.empty()) {
        status = kExitStopped;
        if (int signo = StopSignal()) {
            terminal.PrintLines(Prefixed(std::string("stopped by signal ") + std::to_string(signo) +
                                         (signo == 2 ? " (interrupt)" : "")));
        } else {
            terminal.PrintLines(Prefixed("the run was stopped before its end"));
        }
    } else if (passedOver > 0 || !unreadable.empty() || !specials.empty()) {
        status = kExitPassedOver;
        if (passedOver > 0) {
            terminal.PrintLines(Prefixed(std::to_string(passedOver) +
                                         (passedOver == 1 ? " item was" : " items were") +
                                         " passed over"));
        }
    }

    std::printf("checked %d, to copy %d, copied %d\n", engine.m_nChecked.load(),
                engine.m_nToCopy.load(), engine.m_nCopied.load());
    std::fflush(stdout);
    return status;
}

}  // namespace

int RunMirror(const Options& options) {
    CTerminal terminal(!options.quiet && IsTerminal(STDERR_FILENO));
    auto refuse = [&](const std::string& why) {
        terminal.PrintLines(Prefixed(why));
        return static_cast<int>(kExitUsage);
    };

    // Every check comes before the first write.
    if (std::string why = CheckSourceFolder(options.source); !why.empty()) return refuse(why);
    if (std::string why = CheckDestFolder(options.dest); !why.empty()) return refuse(why);
    if (std::string why = CheckFolderPair(options.source, options.dest); !why.empty()) {
        return refuse(why);
    }
    if (!InstallStopSignals()) {
        return refuse("cannot set up the interrupt handling");
    }

    ErrorMode mode = options.errorMode;
    if (!options.errorModeGiven) {
        mode = IsTerminal(STDIN_FILENO) ? ErrorMode::Ask : ErrorMode::Skip;
    }
    bool ownsAnswerFd = false;
    const int answerFd = mode == ErrorMode::Ask ? OpenAnswerInput(ownsAnswerFd) : STDIN_FILENO;

    int status = kExitStopped;
    {
        CTerminalPrompt prompt(terminal, mode, answerFd);
        CMirrorEngine engine(prompt);
        engine.m_strSource = options.source;
        engine.m_strDest = options.dest;
        engine.m_bDeleteExtra = options.deleteExtra ? 1 : 0;
        engine.m_bCopySecurity = options.copySecurity ? 1 : 0;
        engine.m_nStartPauseMillis = 0;
        DriveRun(engine, terminal);
        status = ReportRun(engine, terminal);
    }
    if (ownsAnswerFd) close(answerFd);
    return status;
}

}  // namespace tessik::cli
