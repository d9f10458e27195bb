#include "undo_mirror.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/destination_lock.h"
#include "engine/run_record.h"
#include "engine/undo_index.h"
#include "engine/undo_run.h"
#include "exit_status.h"
#include "stop_signal.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "terminal.h"
#include "program_name.h"

namespace tessik::cli {
namespace {

void Tell(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, DisplayText(text).c_str());
}

// A step of the undo as a line of its record: what it removes as a
// deletion, what it brings back as a move from where it lay.
RunAction RecordedStep(const UndoStep& step, const std::string& backupDir) {
    RunAction action;
    action.m_strPath = step.m_strPath;
    action.m_bFolder = step.m_bFolder;
    switch (step.m_kind) {
        case UndoStep::Kind::Remove:
        case UndoStep::Kind::RemoveFolder: action.m_kind = ActionKind::Delete; break;
        case UndoStep::Kind::PutBack:
            action.m_kind = ActionKind::Move;
            action.m_strMovedFrom = JoinPath(backupDir, step.m_strOther);
            break;
        case UndoStep::Kind::MoveBack:
            action.m_kind = ActionKind::Move;
            action.m_strMovedFrom = step.m_strOther;
            break;
        case UndoStep::Kind::DropBackup:
            action.m_kind = ActionKind::Delete;
            action.m_strPath = JoinPath(backupDir, step.m_strOther);
            break;
    }
    return action;
}

}  // namespace

std::string AbsoluteFolder(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if constexpr (std::is_same_v<fs::path::value_type, char>) {
        // POSIX: the bytes as they are, whatever their encoding.
        const fs::path absolute = fs::absolute(fs::path(path), error);
        return error ? path : absolute.lexically_normal().string();
    } else {
        // Windows: the engine's strings are UTF-8.
        const fs::path absolute = fs::absolute(fs::path(std::u8string(path.begin(), path.end())), error);
        if (error) return path;
        const std::u8string text = absolute.lexically_normal().u8string();
        return std::string(text.begin(), text.end());
    }
}

void NoteJournalOf(RunOptions& run, const Options& options) {
    if (options.dryRun) return;
    // The run about to start is the last one: the note of an earlier run
    // goes, and only a journal of this run takes its place.
    ForgetJournalFolder(options.dest);
    if (options.backupDir.empty()) return;
    const std::string dest = options.dest;
    const std::string backup = AbsoluteFolder(options.backupDir);
    // Once, when the run makes its journal: an undo then finds its folder.
    run.m_fnJournalOpened = [dest, backup](const std::string&) { (void)NoteJournalFolder(dest, backup); };
}

int UndoMirror(const Options& options) {
    FileStatus status;
    if (!GetFileStatus(options.dest, status)) {
        Tell("the destination folder " + options.dest + " does not exist: there is nothing to undo");
        return kExitUsage;
    }
    std::string backupDir = options.backupDir;
    if (backupDir.empty()) {
        // A note left by a destination since removed may name a folder gone
        // too, or one whose journals are of another destination.
        const std::optional<std::string> noted = NotedJournalFolder(options.dest);
        if (!noted || !UndoableJournal(options.dest, *noted)) {
            Tell("no run into " + options.dest +
                 " with a backup folder is known: there is nothing to undo (--backup-dir names the folder)");
            return kExitUsage;
        }
        backupDir = *noted;
    }

    // Held while the undo goes, as by a run: no run writes into the folder meanwhile.
    CDestinationLock lock;
    if (!options.dryRun) {
        switch (lock.Take(options.dest)) {
            case CDestinationLock::State::Held: break;
            case CDestinationLock::State::Busy:
            case CDestinationLock::State::Unreachable: Tell(lock.Message()); return kExitUsage;
            case CDestinationLock::State::NotHeld:
                if (!lock.Message().empty()) Tell(lock.Message());
                break;
        }
    }

    UndoOptions undo;
    undo.m_strDest = options.dest;
    undo.m_strBackupDir = backupDir;
    undo.m_bDryRun = options.dryRun;
    undo.m_fnStop = [] { return StopSignal() != 0; };
    // An undo is recorded as a run is, step by step, unless asked not to;
    // a dry run is not.
    // The record is made with the first step: an undo refused, or with
    // nothing to undo, changed nothing and leaves none.
    std::unique_ptr<CRunRecord> record;
    if (!options.dryRun && (!options.noRecord || !options.logFile.empty())) {
        undo.m_fnStepDone = [&](const UndoStep& step) {
            if (!record) {
                RecordSettings settings;
                if (!options.noRecord) settings.m_strRunsFolder = DefaultRunsFolder();
                settings.m_strExtraTextPath = options.logFile;
                record = CRunRecord::Open(settings, std::string(kProgramName) + " " + kVersion + " --undo", backupDir,
                                          options.dest, {{"undo of the last run", "yes"}, {"backup folder", backupDir}});
            }
            record->Record(RecordedStep(step, backupDir));
        };
    }
    const UndoReport report = UndoLastRun(undo);
    if (record) {
        RunReport ended;
        ended.m_end = report.m_end == UndoEnd::Undone ? RunEnd::Completed : RunEnd::Stopped;
        if (report.m_end != UndoEnd::Undone) ended.m_strThreadError = report.m_strMessage;
        ended.m_destNotes = report.m_notes;
        record->Finish(ended, ProgressSnapshot{}, StopSignal() != 0);
        if (const std::string warning = record->TakeWarning(); !warning.empty()) Tell(warning);
    }

    // What it did (or would do), one line each, as the action lines are.
    for (const UndoStep& step : report.m_steps) std::printf("%s\n", DisplayText(UndoStepLine(step)).c_str());
    std::fflush(stdout);
    for (const std::string& note : report.m_notes) Tell(note);
    switch (report.m_end) {
        case UndoEnd::Undone:
            if (options.dryRun) {
                std::printf("undo would take %zu steps\n", report.m_steps.size());
            } else {
                std::printf("undone %zu steps\n", report.m_steps.size());
            }
            return kExitDone;
        case UndoEnd::NothingToUndo:
        case UndoEnd::Refused: Tell(report.m_strMessage); return kExitUsage;
        case UndoEnd::Failed:
        case UndoEnd::Stopped: Tell(report.m_strMessage); return kExitStopped;
    }
    return kExitStopped;
}

}  // namespace tessik::cli
