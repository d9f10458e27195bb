#pragma once
// Undoing the last run into a destination from its journal in the backup
// folder (run_journal.h): what the run made is removed, what it moved into
// the backup folder is moved back, the folders it made are removed where
// they are empty again. Everything the undo would touch is checked first,
// and a destination changed since the run in any of those entries (a kind,
// size or last-write time that is not the journal's) refuses the whole undo
// with nothing changed. Each entry is reached through folder handles from
// the destination's and the backup folder's roots, one component at a time,
// never through a link; nothing outside the two folders is written.
//
// An undo notes each step it has done in a file of its own beside the
// journal, so an undo that is killed is finished by the next one: the step
// it was in is found either as the run left it or as the undo leaves it,
// and both are taken. A finished undo marks the journal as undone; it
// cannot be undone itself.
//
// The caller holds the destination's lock (destination_lock.h) around it.
// Owner thread only; it blocks until done.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_status.h"

namespace tessik {

struct UndoOptions {
    std::string m_strDest;       // the destination, as the user names it
    std::string m_strBackupDir;  // the backup folder the run wrote its journal to
    bool m_bDryRun = false;      // check and list, change nothing
    // Asked between two steps: true stops the undo there (the next one goes
    // on from there). None when empty.
    std::function<bool()> m_fnStop;
    // Told each step once it is done (a record of the undo); none when empty.
    std::function<void(const struct UndoStep&)> m_fnStepDone;
};

struct UndoStep {
    enum class Kind {
        Remove,        // a file or link the run made is deleted
        RemoveFolder,  // a folder the run made is removed, when empty
        PutBack,       // an entry the run moved into the backup folder goes back
        MoveBack,      // an entry the run moved inside the destination goes back
        DropBackup,    // the backup folder's copy of an entry already put back goes
    };
    Kind m_kind = Kind::Remove;
    std::string m_strPath;   // relative to the destination
    std::string m_strOther;  // PutBack, DropBackup: below the backup folder; MoveBack: where it lies now
    bool m_bFolder = false;
    bool operator==(const UndoStep&) const = default;
};

enum class UndoEnd {
    Undone,         // every step was done (or, in a dry run, could be)
    NothingToUndo,  // no journal of a run into this destination, or it was undone already
    Refused,        // the destination changed since the run, or the journal cannot serve; nothing changed
    Failed,         // a step failed part way; the next undo goes on from there
    Stopped,        // asked to stop part way; the next undo goes on from there
};

struct UndoReport {
    UndoEnd m_end = UndoEnd::NothingToUndo;
    // Why it refused, failed or found nothing to undo; empty when undone.
    std::string m_strMessage;
    std::string m_strJournal;  // the journal's name in the backup folder
    TimeValue m_tRunStart = 0;  // when the undone run began
    bool m_bRunEnded = false;   // the run ended, rather than being killed
    // What the undo does, in order: in a dry run what it would do.
    std::vector<UndoStep> m_steps;
    // What stays as the run left it, one sentence each.
    std::vector<std::string> m_notes;
};

UndoReport UndoLastRun(const UndoOptions& options);

// The newest journal in the backup folder `backupDir` of a run into `dest`
// that has not been undone; nullopt when there is none.
std::optional<std::string> UndoableJournal(const std::string& dest, const std::string& backupDir);

// A step as a line: "remove PATH", "rmdir PATH/", "restore PATH <- BACKUP",
// "move back PATH <- NOW", "drop BACKUP".
std::string UndoStepLine(const UndoStep& step);

}  // namespace tessik
