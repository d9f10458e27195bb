#pragma once
// What a run is asked to do, given whole to CMirrorEngine::StartRun.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include "platform/volume_caps.h"

namespace tessik {

class CFolder;
class CPathFilter;
class IActionLog;
struct PlanPromise;

// Whether a run carries out its work or only plans it. A plan takes the same
// scan and the same decisions as the run, and writes nothing at all: not even
// a missing destination folder is made.
enum class RunMode { Carry, Plan };

struct RunOptions {
    static constexpr int kDefaultStartPauseMillis = 300;

    std::string m_strSource;       // the source folder, as the user gave it
    std::string m_strDest;         // the destination folder, as the user gave it
    bool m_bDeleteExtra = false;   // purge destination entries the source lacks
    bool m_bCopySecurity = false;  // carry owner, group, access lists and labels
    // The destination folder was made, empty, for this run (by its lock,
    // CDestinationLock::MadeFolder()): the run gives it the source's
    // attributes, as it does any folder it makes itself.
    bool m_bDestMade = false;
    // A run that wrote anything ends with one flush of the destination's file
    // system (and of the backup folder's, when that is another), so that
    // what it reports done survives a power cut; false skips it (--no-sync).
    bool m_bSyncAtEnd = true;
    // The pause after each thread start, which gives the scanner its head
    // start; a front end that draws nothing before the first tick may set 0.
    int m_nStartPauseMillis = kDefaultStartPauseMillis;
    RunMode m_mode = RunMode::Carry;
    // Told of every action planned or done (run_action.h), on the copy
    // workers' threads; none when null. It must outlive the run.
    IActionLog* m_pActionLog = nullptr;
    // A run with a backup folder keeps a journal there of what it did
    // (run_journal.h), for its undo; told the journal's name once it is made.
    std::function<void(const std::string& journal)> m_fnJournalOpened;
    // The copy workers: 0 chooses by the machine (CMirrorEngine::
    // AutomaticWorkerCount), 1 carries the jobs out one after another.
    int m_nJobs = 0;
    // The most jobs the queue between the scan and the workers holds at
    // once; 0: JobQueue::kDefaultWindow. Smaller only to watch a full queue.
    std::size_t m_nJobWindow = 0;
    // What the run deletes or replaces is moved into this folder instead;
    // none when empty. It must have passed CheckBackupFolder (backup_folder.h),
    // whose m_strBelowDest goes beside it.
    std::string m_strBackupDir;
    std::string m_strBackupBelowDest;
    // At most this many entries are deleted (each file, link and folder a
    // purge or a clearing deletes); the one beyond ends the run with the
    // user told. Negative: no limit. A front end weighs its plan against
    // the same number first; this holds when the trees change meanwhile.
    std::int64_t m_nMaxDelete = -1;
    // A destination last-write time up to this many seconds older than its
    // source's still counts as as new (--modify-window); the destination's
    // own time grain is taken where it is wider.
    std::int64_t m_nModifyWindow = 0;
    // A destination last-write time older than its source's by a whole
    // number of hours up to 14 counts as the same (--time-shift-ok).
    bool m_bTimeShiftOk = false;
    // A run whose plan would overwrite more files than this is refused
    // before anything is written (--max-overwrite); negative: no limit.
    std::int64_t m_nMaxOverwrite = -1;
    // Content checks (content_checks.cpp). A file of the same size and time
    // is compared by content too, and copied when it differs (--checksum).
    bool m_bChecksum = false;
    // Each copy is read back before it takes its real name and compared
    // with what was read from the source; one that differs fails, the old
    // copy kept (--verify).
    bool m_bVerify = false;
    // Each run compares the content of this share (1 to 100 percent) of the
    // up-to-date files, those checked longest ago first; 0: none
    // (--verify-slice). The dates of the checks are kept in
    // m_strCheckDatesFile, which the run reads at its start and replaces at
    // its end; without one, nothing is remembered between runs.
    int m_nVerifySlicePercent = 0;
    std::string m_strCheckDatesFile;
    // A test's stand-in for a disk that stores other bytes than it was
    // given: called with each written copy's path (its temporary) once the
    // copy is complete, before it is read back. None in a real run.
    std::function<void(const std::string&)> m_fnAfterCopyWritten;
    // A test's hook for the moment a copy has begun: called on the copy
    // worker's thread with each copy's temporary path once it stands, before
    // anything is written to it. None in a real run.
    std::function<void(const std::string&)> m_fnTemporaryMade;
    // What the destination's file system keeps, when it is given rather than
    // learned by the run (a stand-in for a file system that cannot be
    // mounted where the engine's rules are tested).
    std::optional<VolumeCaps> m_destCaps;
    // The source folder, opened by the front end before its plan (see
    // OpenRootOnce, folder_check.h): the plan and the run that follows it
    // reach the source through this handle alone, so a source unmounted or
    // renamed away in between is still the one that was planned, never an
    // empty folder in its place. When null, the run opens it at its start.
    std::shared_ptr<const CFolder> m_pSourceRoot;
    // The destination folder, opened once after the lock (OpenRootOnce):
    // every write and deletion of the run starts from this handle. When
    // null, the run opens it at its start if it stands, and by its path
    // once it has made it.
    std::shared_ptr<const CFolder> m_pDestRoot;
    // The plan this run carries out (RunReport::m_pPlan of that plan): the
    // run deletes at most what it promised, and never purges a folder whose
    // source folder the plan found full and the run finds empty.
    std::shared_ptr<const PlanPromise> m_pPlan;
    // The user's filter rules (path_filter.h): what they leave out of the
    // source is neither copied nor counted, and the purge never takes a
    // destination entry they leave out; none when null.
    std::shared_ptr<const CPathFilter> m_pFilter;
    // The purge takes what the rules leave out of the destination too
    // (--delete-excluded); only with m_bDeleteExtra.
    bool m_bDeleteExcluded = false;
};

}  // namespace tessik
