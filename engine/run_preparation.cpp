#include "run_preparation.h"

#include "backup_folder.h"
#include "deletion_guard.h"
#include "overwrite_guard.h"
#include "folder_check.h"
#include "platform/entry_identity.h"
#include "platform/file_find.h"
#include "platform/folder.h"
#include "platform/folder_lock.h"

namespace tessik {

CPreparedRun::CPreparedRun(RunOptions options, std::unique_ptr<CDestinationLock> lock, std::string lockNote,
                           std::optional<RunReport> plan)
    : m_options(std::move(options)),
      m_pLock(std::move(lock)),
      m_strLockNote(std::move(lockNote)),
      m_plan(std::move(plan)) {}

void CPreparedRun::Release() {
    if (m_pLock) m_pLock->Release();
}

namespace {

// Takes the lock on the destination, waiting as the front end asks while it
// is busy. Fills `refusal` when the run may not go on.
std::unique_ptr<CDestinationLock> LockDestination(const std::string& dest, const PreparationSteps& steps,
                                                  std::string& note, std::optional<RunRefusal>& refusal) {
    auto lock = std::make_unique<CDestinationLock>();
    for (;;) {
        switch (lock->Take(dest)) {
            case CDestinationLock::State::Held:
                return lock;
            case CDestinationLock::State::NotHeld:
                note = lock->Message();
                return lock;
            case CDestinationLock::State::Busy:
                if (steps.m_fnWaitForLock && steps.m_fnWaitForLock()) continue;
                refusal = RunRefusal{RefusalKind::DestinationBusy, lock->Message(), std::nullopt};
                return nullptr;
            case CDestinationLock::State::Unreachable:
                refusal = RunRefusal{RefusalKind::DestinationUnreachable, lock->Message(), std::nullopt};
                return nullptr;
        }
    }
}

// Whether `after` is the folder `before` is (the one its handle holds).
bool IsSameFolder(const CFolder& before, const CFolder* after) {
    EntryIdentity first;
    EntryIdentity second;
    return after != nullptr && GetEntryIdentity(before, "", first).ok() && GetEntryIdentity(*after, "", second).ok() &&
           first == second;
}

// Weighs the deletions of a plan that went to its end; nothing when the run
// may go on.
std::optional<RefusalKind> WeighDeletions(const ActionTotals& plan, const RunOptions& options,
                                          const PreparationSteps& steps) {
    // The deletions of a purge; what a run without one clears out of the
    // way of a file or folder is the user's own change.
    const bool purge = options.m_bDeleteExtra;
    if (purge && options.m_nMaxDelete >= 0 && plan.EntriesToDelete() > options.m_nMaxDelete)
        return RefusalKind::TooManyDeletions;
    // A mass overwrite is weighed as a large deletion is: a source that was
    // encrypted or whose times all shifted loses the mirror as surely.
    if (options.m_nMaxOverwrite >= 0 && plan.m_nFilesToUpdate > options.m_nMaxOverwrite)
        return RefusalKind::TooManyOverwrites;
    if (steps.m_bForce || (!(purge && IsLargeDeletion(plan)) && !IsLargeOverwrite(plan))) return std::nullopt;
    if (!steps.m_fnAskDeletion) return RefusalKind::DeletionNotAsked;
    if (steps.m_fnAskDeletion(plan)) return std::nullopt;
    return RefusalKind::DeletionDeclined;
}

// Whether the destination holds nothing a run could delete, overwrite or
// move: no entry but this run's own lock mark. A leftover temporary counts as
// an entry, so such a destination is planned as any other.
bool HoldsNoEntry(const std::string& dest) {
    CFolder folder;
    if (!folder.OpenRoot(dest).ok()) return false;
    CFileFind find;
    bool more = find.FindFile(folder);
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots() || IsFolderLockEntry(find.GetFileName())) continue;
        return false;
    }
    return true;
}

}  // namespace

Preparation PrepareRun(const RunOptions& asked, const PreparationSteps& steps) {
    RunOptions options = asked;
    // Every check comes before the first write.
    if (std::string why = CheckFolderPair(options.m_strSource, options.m_strDest); !why.empty())
        return RunRefusal{RefusalKind::FolderPair, std::move(why), std::nullopt};
    if (!options.m_strBackupDir.empty()) {
        BackupFolderCheck backup = CheckBackupFolder(options.m_strSource, options.m_strDest, options.m_strBackupDir);
        if (!backup.m_strRefusal.empty())
            return RunRefusal{RefusalKind::BackupFolder, std::move(backup.m_strRefusal), std::nullopt};
        options.m_strBackupBelowDest = std::move(backup.m_strBelowDest);
    }

    // Held until the run has ended, so that no second run, of a window or of
    // tessik-mirror, writes into the same folder meanwhile; taken before the
    // plan, so that the plan sees no other run's writes either. A run that
    // writes nothing, not even a missing destination, takes none.
    const bool writes = options.m_mode == RunMode::Carry;
    std::unique_ptr<CDestinationLock> lock;
    std::string lockNote;
    if (writes) {
        // Opened once, before the lock and again after it: the run writes
        // through the first handle only, so a destination renamed away
        // during the run, or a link put in its place, is never written
        // through, nor what stands at its path then purged. A folder swapped
        // in while the lock was being taken (the lock may then hold the
        // other one) shows as two folders, and the run is refused.
        const std::shared_ptr<const CFolder> before = OpenRootOnce(options.m_strDest).value_or(nullptr);
        std::optional<RunRefusal> refusal;
        lock = LockDestination(options.m_strDest, steps, lockNote, refusal);
        if (refusal) return std::move(*refusal);
        options.m_bDestMade = lock->MadeFolder();
        options.m_pDestRoot = OpenRootOnce(options.m_strDest).value_or(nullptr);
        if (before && !IsSameFolder(*before, options.m_pDestRoot.get())) {
            lock->Release();
            return RunRefusal{RefusalKind::DestinationReplaced,
                              options.m_strDest +
                                  " was replaced by another folder while the run was starting; nothing was written",
                              std::nullopt};
        }
    }
    // Opened once: the plan and the run read the same source, even if a
    // drive or share drops away and leaves an empty folder at its path.
    options.m_pSourceRoot = OpenRootOnce(options.m_strSource).value_or(nullptr);

    // A purge that would take most of the destination away is what a source
    // on a drive that was not mounted looks like: it is planned and weighed
    // before anything is written, and so is a run that would overwrite most
    // of it. A forced purge is planned too: what it would delete and copy
    // again under another name becomes a move.
    // A destination with nothing in it (a first mirror) has nothing to weigh
    // or move: the plan, a whole scan of the source, is not made.
    std::optional<RunReport> plan;
    if (writes && steps.m_bWeighDeletions && steps.m_fnPlan &&
        (options.m_bDeleteExtra ||
         (steps.m_bWeighOverwrites && (!steps.m_bForce || options.m_nMaxOverwrite >= 0))) &&
        !options.m_bDestMade && !HoldsNoEntry(options.m_strDest)) {
        RunOptions planOptions = options;
        planOptions.m_mode = RunMode::Plan;
        planOptions.m_pActionLog = nullptr;
        planOptions.m_nStartPauseMillis = 0;
        plan = steps.m_fnPlan(planOptions);
        std::optional<RefusalKind> refused;
        if (!plan || plan->m_end != RunEnd::Completed)
            refused = RefusalKind::PlanEnded;
        else
            refused = WeighDeletions(plan->m_totals, options, steps);
        if (refused) {
            lock->Abandon();
            return RunRefusal{*refused, {}, std::move(plan)};
        }
        options.m_pPlan = plan->m_pPlan;  // the run deletes no more than this plan showed
        if (steps.m_bForce && options.m_nMaxDelete < 0 && plan->m_pPlan) {
            // Forced: the run makes the plan's moves and deletes what it finds.
            auto moves = std::make_shared<PlanPromise>(*plan->m_pPlan);
            moves->m_bLimitsDeletions = false;
            options.m_pPlan = std::move(moves);
        }
    }
    return CPreparedRun(std::move(options), std::move(lock), std::move(lockNote), std::move(plan));
}

}  // namespace tessik
