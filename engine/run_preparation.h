#pragma once
// Everything a front end does between "the user asked for a run" and
// CMirrorEngine::StartRun, in one order for every front end: the judgement of
// the folder pair, then of the backup folder, the lock on the destination,
// the source folder opened once, and for a purge the plan whose deletions
// are weighed before anything is written. The answer is either a run ready
// to start, holding all of that, or the refusal to show.
//
// What differs between front ends on purpose comes in as PreparationSteps:
// how a busy destination is waited for (tessik-mirror's --wait), how the plan
// is carried out while the front end stays responsive (a progress line, a
// window's event loop), and how a large deletion is asked about (the
// terminal, a dialog) or whether it is asked at all (a preview has shown it,
// --force). A run in RunMode::Plan (a dry run, a preview) writes nothing, so
// it takes no lock and weighs no deletions.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "destination_lock.h"
#include "run_options.h"
#include "run_report.h"

namespace tessik {

// Why a run was not made ready; each front end words it (with the message
// below, where one comes with it).
enum class RefusalKind {
    FolderPair,              // the source and destination may not be mirrored (CheckFolderPair)
    BackupFolder,            // the backup folder cannot serve (CheckBackupFolder)
    DestinationBusy,         // another run holds the destination's lock
    DestinationUnreachable,  // the destination answered the lock with an I/O error
    DestinationReplaced,     // another folder stood at the destination's path once it was locked
    PlanEnded,               // the plan before the run did not go to its end
    TooManyDeletions,        // the plan deletes more than RunOptions::m_nMaxDelete
    TooManyOverwrites,       // the plan overwrites more than RunOptions::m_nMaxOverwrite
    DeletionNotAsked,        // a large deletion, not forced, and no way to ask
    DeletionDeclined,        // a large deletion, asked about and not allowed
};

struct RunRefusal {
    RefusalKind m_kind;
    // The engine's words for the first five kinds; empty for the others,
    // whose words come from the plan's totals.
    std::string m_strMessage;
    // The plan, for the last four kinds.
    std::optional<RunReport> m_plan;
};

// A run ready to be started. It holds the destination's lock (when one could
// be had) until it is destroyed or Release()d: keep it until the run has
// finished.
class CPreparedRun {
public:
    CPreparedRun(RunOptions options, std::unique_ptr<CDestinationLock> lock, std::string lockNote,
                 std::optional<RunReport> plan);

    // The options to give CMirrorEngine::StartRun: the folder made by the
    // lock, the backup folder's place below the destination, the source
    // opened once and the plan's promise filled in.
    const RunOptions& Options() const { return m_options; }
    // Why the destination could not be locked, when the run goes on without
    // the lock for a reason worth telling; empty otherwise.
    const std::string& LockNote() const { return m_strLockNote; }
    // The plan made to weigh the deletions, when one was made.
    const RunReport* Plan() const { return m_plan ? &*m_plan : nullptr; }
    // Lets another run have the destination (the run has finished).
    void Release();

private:
    RunOptions m_options;
    std::unique_ptr<CDestinationLock> m_pLock;  // null for a run that writes nothing
    std::string m_strLockNote;
    std::optional<RunReport> m_plan;
};

struct PreparationSteps {
    // Called each time the destination's lock is found busy; true when it
    // has waited a while and the lock is to be tried again. Null refuses
    // a busy destination at once.
    std::function<bool()> m_fnWaitForLock;
    // Whether a purge is planned and its deletions weighed before the run
    // (false when the user has just seen them in a preview).
    bool m_bWeighDeletions = true;
    // A large deletion goes ahead without a question (--force); a limit set
    // by RunOptions::m_nMaxDelete still holds, so it is still planned then.
    bool m_bForce = false;
    // Whether a run without a purge is planned too, so that a mass
    // overwrite is weighed as a large deletion is (tessik-mirror); a purge's
    // plan always weighs its overwrites.
    bool m_bWeighOverwrites = false;
    // Carries out `plan` (RunMode::Plan) to its end and returns its report,
    // or nothing when the plan was given up (the window is closing). Needed
    // when deletions are weighed.
    std::function<std::optional<RunReport>(const RunOptions& plan)> m_fnPlan;
    // Asks whether a large deletion may go ahead; true allows it. Null when
    // the front end cannot ask (no terminal): the run is refused.
    std::function<bool(const ActionTotals& plan)> m_fnAskDeletion;
};

using Preparation = std::variant<CPreparedRun, RunRefusal>;

// Prepares a run of `options` as the user gave them (without the fields
// this fills in). Writes nothing but a missing destination folder, which
// the lock makes and a refused lock removes again. Owner thread only.
Preparation PrepareRun(const RunOptions& options, const PreparationSteps& steps);

}  // namespace tessik
