#include "run_mirror.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <string>
#include <variant>

#include "action_lines.h"
#include "answer_reader.h"
#include "deletion_consent.h"
#include "engine/check_dates.h"
#include "engine/deletion_guard.h"
#include "engine/message_text.h"
#include "engine/mirror_engine.h"
#include "engine/run_preparation.h"
#include "exit_status.h"
#include "platform/sys_status.h"
#include "platform/record_file.h"
#include "progress_line.h"
#include "run_recording.h"
#include "run_summary.h"
#include "stop_signal.h"
#include "terminal.h"
#include "undo_mirror.h"
#include "terminal_prompt.h"
#include "ui_logic/rest_of_run.h"
#include "program_name.h"

namespace tessik::cli {
namespace {

constexpr int kTickMillis = 300;
constexpr int kLockRetryMillis = 200;

// A message naming an entry deep in a tree keeps the two ends of its path.
std::string Prefixed(const std::string& text) { return ShortenLongLines(std::string(kProgramName) + ": " + text); }

// Prints the action lines recorded so far on standard output.
void PrintActionLines(CActionLines* lines, CTerminal& terminal) {
    if (lines == nullptr) return;
    const std::vector<std::string> taken = lines->Take();
    if (taken.empty()) return;
    terminal.ClearProgress();  // standard output may be the same terminal
    for (const std::string& line : taken) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Drives the run to its end, drawing progress every tick and printing the
// action lines as they come.
void DriveRun(CMirrorEngine& engine, const RunOptions& options, CTerminal& terminal,
              CActionLines* lines) {
    engine.StartRun(options);
    bool stopTold = false;
    auto nextDraw = std::chrono::steady_clock::now();
    while (!engine.IsRunFinished()) {
        if (StopSignal() != 0) {
            // Asked here, in the loop: a signal that came before the run
            // started is then not lost either.
            engine.RequestStop();
            if (!stopTold) {
                stopTold = true;
                // Noted before it is printed: an interrupt sent by one who has
                // read the promise must find it already in force.
                NoteStopShown();
                terminal.PrintLines(Prefixed("stopping; a file cut short is removed "
                                             "(interrupt again to quit at once)"));
            }
        }
        auto now = std::chrono::steady_clock::now();
        if (terminal.ShowsProgress() && now >= nextDraw) {
            terminal.DrawProgress(FormatProgressLine(engine.Progress(), terminal.Width()));
            nextDraw = now + std::chrono::milliseconds(kTickMillis);
        }
        PrintActionLines(lines, terminal);
        // Until the next draw: a stop signal, the end of a run thread (the
        // engine's end observer) and a line to print each wake the wait at
        // once. Once stopping, the signal's wake stays set: only the run's
        // end is waited for then.
        const auto untilDraw = std::chrono::duration_cast<std::chrono::milliseconds>(nextDraw - now);
        const int waitMillis = terminal.ShowsProgress()
                                   ? static_cast<int>(std::clamp<std::int64_t>(untilDraw.count(), 0, kTickMillis))
                                   : kTickMillis;
        if (stopTold)
            engine.WaitForRunEnd(std::chrono::milliseconds(waitMillis));
        else
            (void)WaitForStopSignal(waitMillis);
    }
    engine.JoinThreads();
    terminal.ClearProgress();
    if (lines != nullptr) lines->End();
    PrintActionLines(lines, terminal);
}

int ReportRun(const RunReport& report, const ProgressSnapshot& final, const Options& options, CTerminal& terminal) {
    if (!report.m_strThreadError.empty()) terminal.PrintLines(Prefixed(report.m_strThreadError));

    for (const UnreadableDir& dir : report.m_unreadableDirs) {
        terminal.PrintLines(Prefixed("cannot read directory " + DisplayText(dir.m_strPath) +
                                     ": " + SystemErrorText(dir.m_nError)));
    }
    for (const std::string& path : report.m_specialFiles) {
        terminal.PrintLines(Prefixed("passed over " + DisplayText(path) +
                                     ": FIFOs, sockets and devices are not copied"));
    }
    for (const std::string& path : report.m_passedOverItems) {
        // An entry the destination cannot hold is named with the reason.
        std::string why;
        for (const RefusedEntry& refused : report.m_refusedEntries)
            if (refused.m_strPath == path) why = ": " + refused.m_strReason;
        terminal.PrintLines(Prefixed("passed over " + DisplayText(path) + DisplayText(why)));
    }
    for (const std::string& note : report.m_destNotes) terminal.PrintLines(Prefixed(DisplayText(note)));
    for (const std::string& path : report.m_damagedFiles) {
        terminal.PrintLines(
            Prefixed(DisplayText(path) + " content differs, size and time the same: possible damage"));
    }
    if (!report.m_strCheckDatesNote.empty()) terminal.PrintLines(Prefixed(DisplayText(report.m_strCheckDatesNote)));
    if (report.m_nContentCompared > 0 && !options.quiet) {
        terminal.PrintLines(Prefixed("content compared: " + std::to_string(report.m_nContentCompared) +
                                     (report.m_nContentCompared == 1 ? " file" : " files")));
    }
    const int passedOver = report.m_nPassedOver;

    int status = kExitDone;
    if (report.m_end != RunEnd::Completed) {
        status = kExitStopped;
        if (int signo = StopSignal()) {
            terminal.PrintLines(Prefixed(std::string("stopped by signal ") + std::to_string(signo) +
                                         (signo == 2 ? " (interrupt)" : "")));
        } else if (report.m_bDestGone) {
            terminal.PrintLines(Prefixed("the destination is no longer reachable"));
        } else {
            terminal.PrintLines(Prefixed("the run was stopped before its end"));
        }
    } else if (report.LeftSomethingOut() && !options.dryRun) {
        // A preview that could be made has done its work; what it passes
        // over is in its lines and totals.
        status = kExitPassedOver;
        if (passedOver > 0) {
            terminal.PrintLines(Prefixed(std::to_string(passedOver) +
                                         (passedOver == 1 ? " item was" : " items were") +
                                         " passed over"));
        }
    }

    if (options.dryRun || options.itemize) {
        for (const std::string& line : PassedOverLines(report, options.source))
            std::printf("%s\n", line.c_str());
    }
    // What the run did, before the closing counts; a dry run's totals and
    // --itemize's action lines tell it already.
    if (!options.dryRun && !options.itemize)
        std::printf("%s\n", RunSummaryLine(report, final.m_nBytesCopied, final.m_nElapsedSeconds).c_str());
    std::printf("checked %d, to copy %d, copied %d\n", report.m_nChecked, report.m_nToCopy,
                report.m_nCopied);
    if (options.dryRun) std::fputs(FormatPlanTotals(report, !options.backupDir.empty()).c_str(), stdout);
    if (options.dryRun && options.deleteExtra && report.m_end == RunEnd::Completed) {
        const std::string counts = DeletionCountsText(report.m_totals, DisplayText(options.dest));
        if (options.maxDelete && report.m_totals.EntriesToDelete() > *options.maxDelete) {
            terminal.PrintLines(Prefixed(counts + " A run would be refused: that is more than --max-delete=" +
                                         std::to_string(*options.maxDelete) + "."));
        } else if (!options.force && IsLargeDeletion(report.m_totals)) {
            terminal.PrintLines(Prefixed(counts + " A run would ask first (or need --force)."));
        }
    }
    std::fflush(stdout);
    return status;
}

// A refusal before anything was written: the reason, and the usage status.
int Refuse(CTerminal& terminal, const std::string& why) {
    terminal.PrintLines(Prefixed(why));
    return static_cast<int>(kExitUsage);
}

// The run the command line asks for.
RunOptions AskedRun(const Options& options, const BuiltFilter& filter) {
    RunOptions asked;
    asked.m_strSource = options.source;
    asked.m_strDest = options.dest;
    asked.m_bDeleteExtra = options.deleteExtra;
    asked.m_bCopySecurity = options.copySecurity;
    if (!options.filters.empty()) asked.m_pFilter = filter.m_pFilter;
    asked.m_bDeleteExcluded = options.deleteExcluded;
    asked.m_nStartPauseMillis = 0;  // nothing is drawn before the first tick
    asked.m_nJobs = options.jobs;
    asked.m_nModifyWindow = options.modifyWindow;
    asked.m_bChecksum = options.checksum;
    asked.m_bVerify = options.verify;
    asked.m_nVerifySlicePercent = options.verifySlice;
    if (options.verifySlice > 0) asked.m_strCheckDatesFile = CheckDatesFileFor(ProgramStateFolder(), options.dest);
    asked.m_bSyncAtEnd = !options.noSync;
    asked.m_strBackupDir = options.backupDir;
    NoteJournalOf(asked, options);
    if (options.maxDelete) asked.m_nMaxDelete = *options.maxDelete;
    if (options.maxOverwrite) asked.m_nMaxOverwrite = *options.maxOverwrite;
    asked.m_bTimeShiftOk = options.timeShiftOk;
    // A dry run writes nothing, not even a missing destination, and takes no lock.
    if (options.dryRun) asked.m_mode = RunMode::Plan;
    return asked;
}

// How the preparation waits for another run's lock, plans, and asks about
// deletions. The steps refer to everything passed here, which must outlive
// them; `waitTold` keeps whether the wait was told already.
PreparationSteps StepsFor(const Options& options, ErrorMode mode, int answerFd, CMirrorEngine& engine,
                          CTerminal& terminal, bool& waitTold) {
    PreparationSteps steps;
    steps.m_fnWaitForLock = [&options, &terminal, &waitTold] {
        if (!options.wait || StopSignal() != 0) return false;
        if (!waitTold) {
            waitTold = true;
            terminal.PrintLines(Prefixed("waiting for the other run on " + DisplayText(options.dest) + " to end"));
        }
        // The other run's lock is tried again after a pause that a stop
        // signal ends at once: the stop is then told as one while waiting.
        return !WaitForStopSignal(kLockRetryMillis);
    };
    steps.m_bForce = options.force;
    steps.m_bWeighOverwrites = true;
    steps.m_fnPlan = [&engine, &terminal](const RunOptions& plan) -> std::optional<RunReport> {
        DriveRun(engine, plan, terminal, nullptr);
        return engine.Report();
    };
    if (mode == ErrorMode::Ask && IsTerminal(answerFd)) {
        steps.m_fnAskDeletion = [&options, answerFd, &terminal](const ActionTotals& plan) {
            return AskToDelete(plan, options, answerFd, terminal);
        };
    }
    return steps;
}

// The exit status of a run its preparation refused, the user told why.
int ReportRefusal(const RunRefusal& refusal, const CMirrorEngine& engine, const Options& options,
                  CTerminal& terminal) {
    switch (refusal.m_kind) {
        case RefusalKind::FolderPair:
        case RefusalKind::BackupFolder:
        case RefusalKind::DestinationUnreachable:
        case RefusalKind::DestinationReplaced:
            return Refuse(terminal, DisplayText(refusal.m_strMessage));
        case RefusalKind::DestinationBusy:
            if (StopSignal() != 0) {
                terminal.PrintLines(Prefixed("stopped by signal " + std::to_string(StopSignal()) +
                                             " while waiting; nothing was written"));
                return kExitStopped;
            }
            return Refuse(terminal, DisplayText(refusal.m_strMessage) + " (--wait waits for it)");
        case RefusalKind::PlanEnded:
            return ReportRun(*refusal.m_plan, engine.Progress(), options, terminal);
        case RefusalKind::TooManyDeletions:
        case RefusalKind::TooManyOverwrites:
        case RefusalKind::DeletionNotAsked:
        case RefusalKind::DeletionDeclined:
            return RefuseDeletions(refusal.m_kind, refusal.m_plan->m_totals, options, terminal);
    }
    return kExitStopped;
}

// Carries out the prepared run, which holds the destination's lock until it
// has ended so that no second run writes into the same folder meanwhile;
// its exit status.
int CarryOut(const CPreparedRun& ready, CMirrorEngine& engine, const Options& options, CTerminal& terminal) {
    if (!ready.LockNote().empty()) terminal.PrintLines(Prefixed(DisplayText(ready.LockNote())));
    RunOptions run = ready.Options();
    const RunReport* planned = ready.Plan();
    // A plan that finds nothing to change is the run: carrying it out would
    // only scan both trees once more. A verify slice is work no plan does.
    if (planned != nullptr && planned->m_totals.NothingToDo() && run.m_nVerifySlicePercent == 0) {
        CRunRecording(options, run, terminal).Finish(*planned, engine.Progress(), StopSignal() != 0);
        return ReportRun(*planned, engine.Progress(), options, terminal);
    }
    CActionLines lines(options.dryRun ? CActionLines::Order::ByPath : CActionLines::Order::AsTaken,
                       [] { WakeStopSignalWait(); });
    CRunRecording record(options, run, terminal);
    CActionLogFanOut logs;
    if (options.dryRun || options.itemize) logs.Add(&lines);
    logs.Add(record.Log());
    if (!logs.Empty()) run.m_pActionLog = &logs;
    DriveRun(engine, run, terminal, &lines);
    record.Finish(engine.Report(), engine.Progress(), StopSignal() != 0);
    return ReportRun(engine.Report(), engine.Progress(), options, terminal);
}

}  // namespace

int RunMirror(const Options& options) {
    CTerminal terminal(!options.quiet && IsTerminal(STDERR_FILENO));

    // Every check comes before the first write (the folders' in PrepareRun).
    const BuiltFilter filter = BuildFilter(options.filters);
    if (!filter.m_strRefusal.empty()) return Refuse(terminal, DisplayText(filter.m_strRefusal));
    if (!InstallStopSignals()) return Refuse(terminal, "cannot set up the interrupt handling");

    ErrorMode mode = options.errorMode;
    if (!options.errorModeGiven) {
        mode = IsTerminal(STDIN_FILENO) ? ErrorMode::Ask : ErrorMode::Skip;
    }
    bool ownsAnswerFd = false;
    const int answerFd = mode == ErrorMode::Ask ? OpenAnswerInput(ownsAnswerFd) : STDIN_FILENO;

    int status = kExitStopped;
    {
        CTerminalPrompt terminalPrompt(terminal, mode, answerFd);
        // An answer given "for the rest of this run" is given again to the
        // questions of its kind, each still named on the terminal.
        CRestOfRunPrompt prompt(terminalPrompt);
        prompt.m_fnTellRepeated = [&terminalPrompt](const std::string& text, PromptAnswer answer) {
            terminalPrompt.TellRepeated(text, answer);
        };
        CMirrorEngine engine(prompt);
        engine.SetEndObserver([] { WakeStopSignalWait(); });  // DriveRun's wait
        bool waitTold = false;
        const PreparationSteps steps = StepsFor(options, mode, answerFd, engine, terminal, waitTold);
        const Preparation prepared = PrepareRun(AskedRun(options, filter), steps);
        if (const RunRefusal* refusal = std::get_if<RunRefusal>(&prepared))
            status = ReportRefusal(*refusal, engine, options, terminal);
        else
            status = CarryOut(std::get<CPreparedRun>(prepared), engine, options, terminal);
    }
    if (ownsAnswerFd) close(answerFd);
    return status;
}

}  // namespace tessik::cli
