// The purge's walk of one destination folder, shared by the run and its
// plan: which entries lack a counterpart in the source (or are taken by the
// filter rules) is decided here once, and the actor deletes or records them,
// so a preview cannot show a purge other than the one the run makes.
#include "run.h"
#include "platform/last_error.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/folder_lock.h"

namespace tessik {

Run::WalkStep Run::WalkPurge(const CFolder& sourceFolder, const CFolder& destFolder, const NamesByFold& folded,
                             PurgeActor& actor) {
    CFileFind find;
    bool more = find.FindFile(destFolder);  // a destination that cannot be listed has nothing to purge
    // A stop takes effect between entries: the entry in progress, a whole
    // subtree included, is finished first.
    while (more && m_bStopped == 0) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        const std::string name = find.GetFileName();
        FileStatus status;
        const bool found = folded.count(NameKey(name, m_destCaps)) != 0 || GetFileStatus(sourceFolder, name, status);
        const FailureKind failure = found ? FailureKind::None : LastFailure();
        if (!found && IsAbsence(failure) && IsOwnTemporary(name)) {
            if (const WalkStep step = actor.Leftover(destFolder, name); step != WalkStep::Go) return step;
            continue;
        }
        // The mark of this run's own lock on the destination (Windows): no
        // entry of the user's, never purged nor counted.
        if (!found && IsFolderLockEntry(name)) continue;
        actor.Listed();
        // A rule that leaves the entry out spares it; with --delete-excluded
        // it goes whatever the source holds.
        const FilterVerdict verdict = FilterVerdictOf(destFolder, name, find.Kind() == EntryKind::Directory);
        if (verdict == FilterVerdict::Spared) continue;
        const bool taken = verdict == FilterVerdict::Taken;
        // Who the entry is matters only for one the purge would take.
        if (DecidePurgeStep(find.MatchesMask(kAttrSystem), false, found && !taken,
                            taken ? FailureKind::NotFound : failure) == PurgeStep::Keep ||
            HoldsBackupFolder(destFolder, name))
            continue;
        if (const WalkStep step = actor.Purge(destFolder, name); step != WalkStep::Go) return step;
    }
    return WalkStep::Go;
}

}  // namespace tessik
