#pragma once
// One run of the mirror: its options, counters, totals, gates and report
// lists, the job queue, the scan thread and the copy thread, and the
// routines that carry out each job. Made fresh for each run (the front end's
// CMirrorEngine makes one per StartRun), so nothing of a run outlives it.
// It knows nothing of any user interface; it asks the user through an
// IPrompt.
//
// Nothing outside the engine writes the run state: the members that carry
// its values are readable by anyone and written only here. The scan thread
// writes the scan counters and totals; the copy workers write the copy
// counters, the file bar and, under m_statusLock, the two status texts.
// What belongs to one copy worker (its folder handles, its buffer, its
// tally) is its Worker (worker.h), handed to each routine it runs.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backup_root.h"
#include "content_compare.h"
#include "content_digest.h"
#include "destination_rules.h"
#include "engine_value.h"
#include "folder_cursor.h"
#include "folder_node.h"
#include "job_queue.h"
#include "manual_reset_event.h"
#include "move_plan.h"
#include "mirror_rules.h"
#include "plan_promise.h"
#include "progress_snapshot.h"
#include "remaining_time.h"
#include "run_action.h"
#include "run_journal.h"
#include "run_options.h"
#include "run_report.h"
#include "scan_pool.h"
#include "worker.h"
#include "worker_controller.h"
#include "temporary_name.h"
#include "platform/entry_identity.h"
#include "platform/file_status.h"
#include "platform/prompt.h"

namespace tessik {

class CFileFind;

class Run {
public:
    static constexpr std::size_t kBufferSize = 0x800000;  // 8 MiB, one chunk
    // Chunks from this size on tell the rate at which bytes are copied.
    static constexpr std::size_t kRateChunk = 0x100000;
    static constexpr std::int64_t kScaleLimit = 0x7FFFFFF;
    // The most copy workers a run asked for gets.
    static constexpr int kMaxWorkers = 64;
    // The most scan threads an automatic choice takes. Measured with 15
    // processors: a run with nothing to do got slower past 10 threads, and
    // one of a million tiny files on a loop-mounted disk took a third
    // longer with 12 than with 8. The copy workers are counted as the run
    // goes instead (worker_controller.h).
    static constexpr int kAutoWorkerLimit = 8;

    // A run of `options` that has not started; its counters at their
    // start-of-run values. The folder pair should have passed
    // CheckFolderPair (folder_check.h). `threadEnded`, where given, is told
    // on each of the run's two threads as it ends (IsRunFinished() may then
    // hold), so that a front end's wait for the end can wake instead of look.
    Run(IPrompt& prompt, const RunOptions& options, std::function<void()> threadEnded = {});
    // Asks the run to stop and waits for its threads.
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // --- What the front end's engine forwards (owner thread) ---------------
    // Starts the scan thread and the copy thread, each followed by the start
    // pause. Once a run.
    void Start();
    // Asks the run to stop: every wait of the run's threads (for a job, for
    // room in the queue, at a folder's gate, for a subtree to scan) is woken,
    // and the threads end at their next test of the flag. Any ordinary thread
    // (not a signal handler: it takes the waits' locks).
    void RequestStop() noexcept;
    // True when the run is over or a stop was asked for.
    bool IsStopped() const noexcept { return m_bStopped != 0; }
    // True once both threads of the run have ended (or never started).
    bool IsRunFinished() const;
    // Waits at most `timeout` for the run's threads to end; returns
    // IsRunFinished(). Never call it while a prompt needs the calling thread.
    bool WaitForRunEnd(std::chrono::milliseconds timeout) const;
    // Joins both threads; call once IsRunFinished() holds.
    void JoinThreads();
    // The progress as a display shows it.
    ProgressSnapshot Progress() const;
    // What the run left for the user; final once the run has finished.
    RunReport Report() const;
    // The copy timing so far (progress_snapshot.h).
    CopyTiming Timing() const;
    // The queue between the scan and the workers, for tests that give it a
    // small window or look at what it holds.
    JobQueue& Jobs() { return m_jobs; }
    // For tests: waits until the counting pass (started when the scan first
    // waits for room) has ended; false when it had not within `limit`.
    bool AwaitCountingPass(std::chrono::milliseconds limit) const { return m_countDone.WaitFor(limit); }
    const std::string& SourcePath() const { return m_strSource; }
    const std::string& DestPath() const { return m_strDest; }
    // The handle on the source root every read of the source goes through;
    // null when it could not be opened.
    const CFolder* SourceRoot() const { return m_pSourceRoot.get(); }
    // The same for the destination root; null while it did not stand.
    const CFolder* DestRoot() const { return m_pDestRoot.get(); }
    // Opens the destination root in `folder`: from the run's handle where it
    // holds one, otherwise by its path (a destination the run made itself).
    bool OpenDestRoot(CFolder& folder) const;

    // --- The routines of a run ---------------------------------------------
    // Public so that their tests can drive them one at a time; a front end
    // calls none of them.
    void StartScanThread();
    // The scan's start and end as the workers see them: while it goes on, a
    // worker that finds the queue empty waits for more instead of ending.
    // The scan thread marks them; a test that plays the scanner's part
    // marks them itself. EndScanning comes after the last append.
    void BeginScanning() { m_bScanning = 1; }
    void EndScanning();
    void StartCopyThread();

    // Waits while the queue's window is full; false when the run stopped first.
    bool AppendJob(const CopyJob& job) { return m_jobs.AppendJob(job); }
    bool TakeJob(CopyJob& job) { return m_jobs.TakeJob(job); }

    // Scanner (scan thread).
    void ScanThreadProc();
    int ScanTree(const std::string& source, const std::string& dest);
    static int IsReservedName(const std::string& name);

    // Copy workers (the copy thread and its helpers).
    void CopyThreadProc();
    // One worker's loop over the queue, as the only worker; nonzero when it
    // ran out of jobs or saw the stop flag, zero when a job ended the run.
    int RunCopyQueue(Worker& worker);
    // The workers a run with `jobs` (RunOptions::m_nJobs) into `dest` gets:
    // `jobs` itself, or for an automatic count the most it may climb to.
    static int WorkerCount(int jobs, const std::string& dest);
    // The most an automatic count uses: the usable processors, twice as
    // many on a network file system, whose cost is the wait for each call.
    static int AutomaticWorkerCount(const std::string& dest);
    // Where an automatic count starts: a few workers; what the run measures
    // decides from there.
    static int FirstAutomaticCount(const std::string& dest, int most);
    int Workers() const { return m_nWorkers; }
    // Carries out one job and adds its time to the copy timing; nonzero goes on.
    int RunTimedJob(Worker& worker, const CopyJob& job);

    // Job routines (copy thread): nonzero goes on, zero ends the run.
    int CopyOneFile(Worker& worker, const std::string& source, const std::string& dest,
                    DestHint hint = DestHint::Look);
    int SyncDirectory(Worker& worker, const std::string& source, const std::string& dest);
    int PurgeExtraneous(Worker& worker, const std::string& source, const std::string& dest);
    // Whether DeleteTree records each entry it deletes as an action.
    enum class Recording { On, Off };
    int DeleteTree(Worker& worker, const std::string& path, Recording recording = Recording::On);
    // Whether the destination entry `name` of `folder` is the backup folder
    // or a folder that holds it, by who they are, never by their paths.
    bool HoldsBackupFolder(const CFolder& folder, const std::string& name);
    // Carries the security parts of the source entry at `source` to the
    // destination entry at `dest`, each reached through the worker's
    // cursors. Success too when the option is off, or when the source's
    // folder cannot be opened (nothing to read: every part is left out);
    // otherwise the failure of the destination's folder or of a part's write.
    SysStatus CopySecurity(Worker& worker, const std::string& source, const std::string& dest);
    // For a JobEnterDir: the purge when it is asked for, and in any case the
    // removal of what an interrupted run left in the destination folder.
    int TidyFolder(Worker& worker, const std::string& source, const std::string& dest);
    // Gives the destination folder of `folder`, whose content is complete,
    // its source's last-write time where the two differ.
    int SetFolderTimes(Worker& worker, const FolderNode& folder);

    // Planner (copy thread of a preview): records what the routine for the
    // job would do, through the same decisions, and writes nothing.
    int PlanJob(Worker& worker, const CopyJob& job);

    // Snapshots of the two status texts, taken under m_statusLock.
    std::string DirText() const;
    std::string FileText() const;

    // --- Run state: read by anyone, written by the engine only -------------
    EngineValue<std::int32_t> m_nFileRange{kBarRangeIdle};
    EngineValue<std::int32_t> m_nFilePos{0};
    EngineValue<std::int32_t> m_bStopped{0};
    EngineValue<std::int32_t> m_bScanning{0};
    EngineValue<std::int64_t> m_nBytesTotal{0};
    EngineValue<std::int64_t> m_nBytesCopied{0};
    EngineValue<std::int64_t> m_nScale{1};
    // The copy timing (progress_snapshot.h), in steady-clock microseconds:
    // time in the large chunks (and the bytes they moved) and in jobs, summed
    // over the workers; the wall time prompts were open; when the first job
    // was taken and when the workers ended (0 while not yet).
    EngineValue<std::int64_t> m_nCopyMicros{0};
    EngineValue<std::int64_t> m_nCopyTimedBytes{0};
    EngineValue<std::int64_t> m_nSmallCopyMicros{0};  // time in the smaller chunks
    // The smaller chunks one by one (CopyTiming's fit of their time against
    // their size): their number, bytes, bytes squared and bytes by micros.
    EngineValue<std::int64_t> m_nSmallCopies{0};
    EngineValue<std::int64_t> m_nSmallCopyBytes{0};
    EngineValue<double> m_fSmallCopyBytesSquared{0};
    EngineValue<double> m_fSmallCopyBytesMicros{0};
    EngineValue<std::int64_t> m_nJobMicros{0};
    EngineValue<std::int64_t> m_nPromptMicros{0};
    EngineValue<std::int64_t> m_nCopyStartMicros{0};
    EngineValue<std::int64_t> m_nCopyEndMicros{0};
    EngineValue<std::int32_t> m_nFilesDone{0};  // file jobs finished, however they ended
    // Workers copying the data of a file large enough for large chunks.
    EngineValue<std::int32_t> m_nLargeCopies{0};
    EngineValue<TimeValue> m_tStart{0};
    EngineValue<std::int32_t> m_nChecked{0};
    EngineValue<std::int32_t> m_nToCopy{0};
    EngineValue<std::int32_t> m_nCopied{0};
    EngineValue<std::int32_t> m_bDeleteExtra{0};  // from the run's options
    EngineValue<std::int32_t> m_bCopySecurity{0};
    // Items the user passed over (Ignore or OK at a prompt) during the run.
    EngineValue<std::int32_t> m_nPassedOver{0};

private:
    // One file job's steps (file_copy.h) and one folder job's
    // (folder_sync.h) work on the run's state as its routines; a plan's
    // executor records what they decide (run_planner.cpp).
    friend class FileCopy;
    friend class FolderSync;
    friend class PlanRecorder;
    // The readings' history that prices the time left (kept by Progress()).
    mutable CRemainingTime m_remaining;  // the owner thread's alone, as Progress() is
    enum class Deletion { Deleted, PassedOver, Stop };
    // The older copy that a new copy replaces, the entry `name` of `folder`,
    // goes (into the backup folder when the run has one); the update is
    // recorded by the copy, not here. PassedOver: it stays, at the user's
    // word, and so does the new copy's temporary's fate with it.
    Deletion DiscardOldCopy(Worker& worker, const CFolder& folder, const std::string& name);
    // Moves the entry `name` of the destination folder `folder` into the
    // backup folder under its path relative to the destination (a taken name
    // numbered), handle to handle. One that cannot be moved is put to the
    // user: OK passes it over (it stays where it is, named at the end),
    // Cancel ends the run.
    Deletion MoveToBackup(Worker& worker, const CFolder& folder, const std::string& name);
    Deletion PassOverUnmoved(Worker& worker, const std::string& dest, const std::string& reason);
    // Removes what a run killed during a move across volumes left at the top
    // of the backup folder: its temporaries, by their signature alone.
    void TidyBackupFolder(Worker& worker);
    // DeleteTree of the entry `name` of `folder`, through handles alone.
    Deletion DeleteTreeAt(Worker& worker, const CFolder& folder, const std::string& name, Recording recording);
    // An entry that the run deletes (a purge candidate, something in the way
    // of a file or folder), the entry `name` of `folder`, goes with its tree,
    // each entry recorded, or into the backup folder when the run has one.
    // One that holds the backup folder never goes (Stop, the user told).
    Deletion DiscardEntryAt(Worker& worker, const CFolder& folder, const std::string& name);
    // The user's filter rules (left_out.cpp). Whether they leave out the
    // entry at `path` below `root` (the source or the destination folder).
    bool IsLeftOut(const std::string& root, const std::string& path, bool isFolder) const;
    // What they make of the purge candidate `name` of the destination folder
    // `folder`: spared (left out), taken (left out, with --delete-excluded),
    // or none of their business.
    enum class FilterVerdict { None, Spared, Taken };
    FilterVerdict FilterVerdictOf(const CFolder& folder, const std::string& name, bool isFolder) const;
    // Whether the destination folder `folder` holds an entry the rules spare.
    bool HoldsLeftOut(const CFolder& folder) const;
    bool SparesInside(const CFolder& folder, const std::string& name, CFolder& child) const;
    // The purge's walk of a destination folder, one for the run and its plan
    // (purge_walk.cpp): it decides which entries go, and its actor either
    // deletes them or records them.
    enum class WalkStep { Go, End, Stop };  // End: the walk ends here, quietly
    class PurgeActor {
    public:
        virtual ~PurgeActor() = default;
        // An interrupted run's leftover, ours alone, never the user's.
        virtual WalkStep Leftover(const CFolder& folder, const std::string& name) = 0;
        // An entry of the user's, one of those the destination is counted with.
        virtual void Listed() {}
        // An entry without a counterpart in the source, or one the rules take.
        virtual WalkStep Purge(const CFolder& folder, const std::string& name) = 0;
    };
    // Walks `destFolder`, the copy of `sourceFolder` (`folded`: the source's
    // names by their keys, where the destination joins names), between
    // entries until a stop; Stop or End when the actor said so.
    WalkStep WalkPurge(const CFolder& sourceFolder, const CFolder& destFolder,
                       const std::unordered_map<std::string, std::string>& folded,
                       PurgeActor& actor);
    // The purge's deletion of `name` of `folder` (and the plan of it): a
    // folder that holds what the rules spare keeps that and loses the rest.
    Deletion DiscardPurged(Worker& worker, const CFolder& folder, const std::string& name);
    void PlanPurged(Worker& worker, const CFolder& folder, const std::string& name);
    // CopySecurity between two entries reached through handles ("" for the
    // folder itself); a part the source will not give is left out, and the
    // first write that fails ends the copy with its failure.
    SysStatus CopySecurityAt(const CFolder& sourceFolder, const std::string& sourceName, const CFolder& destFolder,
                       const std::string& destName);
    // Removes the temporaries that an interrupted run left in `folder`, but
    // for a name that the source folder `source` (none when empty) has too.
    int RemoveLeftovers(Worker& worker, const CFolder& folder, const std::string& source = {});
    // Whether the source folder `folder` holds an entry the scan would look
    // at; true too when it cannot be listed.
    bool HasEntries(const CFolder& folder) const;
    // A folder passed over (a link found in its place, a source folder gone)
    // takes everything below it along without a further question.
    bool InPassedOverFolder(const std::string& sourcePath, const std::string& destPath) const;
    void PassOverFolder(const std::string& path);
    // Counts an item passed over and names it for the end of the run.
    void RecordPassedOver(const std::string& path);
    // The same for a source entry the destination cannot hold, with why.
    void RecordRefused(const std::string& path, const std::string& reason);
    // Learns what the destination's file system keeps (scan thread, before
    // the first job is queued) and tells once what the run leaves out for it.
    // `destRoot` is the open destination, or null when it is not there yet.
    void LearnDestination(const CFolder* destRoot);
    // Whether a failure with the system's `code` on the destination means the
    // destination is gone (its root no longer answers through the run's
    // handle): the run then ends at once, the user told once at its end and
    // never asked, and true comes back for every failure after it.
    bool DestinationGone(int code);
    // A source file with several names (hard links) met by the scan at the
    // entry `name` of the listing `find`: the first name is queued as any
    // file; each other one is queued to become a name of the first's copy,
    // unless it is one already. False when the run stopped while the queue
    // was full.
    bool ScanHardLinkName(const CFileFind& find, const EntryIdentity& identity, const std::string& source,
                          const std::string& dest, const CFolder* destFolder, const FileStatus* destStatus,
                          const FolderRef& folder);
    // For the file job of `dest`, whose source `sourceName` of `sourceFolder`
    // has several names: the destination path of the name copied first,
    // once it is copied; empty when this is that name, or when it could not
    // be copied (each name is then copied on its own). Waits while the first
    // name's copy goes on, and a short while for one not yet taken.
    std::string LinkedCopyOf(const CFolder& sourceFolder, const std::string& sourceName, const std::string& dest);
    // The first name's copy of a group is complete (or failed).
    void FinishFirstName(const std::string& dest, bool copied);
    // Says once that the destination has no hard links.
    void NoteNoHardLinks();
    // A destination file of its source's size whose time is `shift` seconds
    // after the source's; on a destination that keeps local time, whole
    // hours are counted (scan threads).
    void CountTimeShift(TimeValue shift);
    // Once the scan is done: says so when most of those times were off by
    // the same whole number of hours.
    void NoteTimeShift();
    // Makes `dest` a name of the copy at `firstDest`: 1 when done, -1 when
    // it cannot be (it is then copied on its own). Moves the calling
    // worker's destination cursor.
    int LinkToFirstName(Worker& worker, const std::string& firstDest, const std::string& dest);
    // Why the destination cannot hold the source entry `name` of the folder
    // being scanned, given the names of that folder kept before it (their
    // folded forms, for a destination that folds case) and its names the
    // destination could take for another's short name (ShortAliasesOf);
    // empty when it can.
    std::string DestinationRefusal(const std::string& name, EntryKind kind, std::uint64_t size,
                                   std::unordered_map<std::string, std::string>& keptNames,
                                   const std::unordered_map<std::string, std::string>& shortAliases) const;
    // Where the destination gives long names short ones, the names of
    // `sourceFolder` it could take for the short name of another there, each
    // with that long name (ShortAliasClashes); else none. Lists the folder
    // through a handle of its own.
    std::unordered_map<std::string, std::string> ShortAliasesOf(const CFolder& sourceFolder) const;
    // On a destination that folds case, gives each entry of `destFolder`
    // whose name differs from its source entry's in case alone the source's
    // spelling (a rename in the source carried as a rename).
    // `byFold` is SourceNamesByFold of its source folder.
    using NamesByFold = std::unordered_map<std::string, std::string>;
    void MatchCase(const NamesByFold& byFold, const CFolder& destFolder);
    // The names of `sourceFolder` by their destination key (NameKey: the
    // folded form where the destination folds case or form, the name itself
    // elsewhere; the first in listing order for each). The purge takes a
    // listed name as found, so only a name the listing lacks costs it a
    // status query of the source.
    NamesByFold SourceNamesByFold(const CFolder& sourceFolder) const;
    // The names of `destFolder` as it spells them, where the destination
    // takes some names for one (case, Unicode form); else none. Whether
    // `name`, found there under its key, is spelled otherwise there.
    std::unordered_set<std::string> DestSpelling(const CFolder* destFolder) const;
    bool IsRespelled(const std::unordered_set<std::string>& spelling, const std::string& name) const;
    // A plan counts the source entry `name`, found at the destination, as
    // work when the destination spells it otherwise: the run carries the rename.
    void NoteRespelling(const std::unordered_set<std::string>& spelling, const std::string& name);
    // The status a status write gives the entry `name` of `folder` for a
    // source whose status is `source`: its attributes left as they are where
    // the destination keeps no modes.
    FileStatus StatusToWrite(const FileStatus& source, const CFolder& folder, const std::string& name) const;
    std::string NextTemporaryName();
    // The key that signs the names of the destination's temporaries
    // (temporary_name.h): read once a run, and made in the destination for
    // its first temporary where it has none yet.
    enum class KeyUse { Check, Sign };
    TemporaryKey DestinationKey(KeyUse use);
    // Whether `name`, an entry of a destination folder, is a temporary that
    // a run of Tessik made in this destination.
    bool IsOwnTemporary(const std::string& name);

    // Puts a question to the user; the wait counts in `worker`'s tally.
    // Each question says its kind, so that an answer for the rest of a run
    // holds for questions of its kind alone.
    PromptAnswer Ask(Worker& worker, Question question);
    // Adds the time of one chunk that moved `bytes` to the run's and the
    // worker's tally.
    void CountChunkTime(Worker& worker, std::int64_t micros, std::uint64_t bytes);
    // While it lives, its worker counts in m_nLargeCopies if the file of
    // `length` bytes is moved in large chunks: the remaining time prices
    // the large bytes left on as many workers as copy them side by side.
    class LargeCopyMark {
    public:
        LargeCopyMark(Run& run, std::uint64_t length);
        ~LargeCopyMark();
        LargeCopyMark(const LargeCopyMark&) = delete;
        LargeCopyMark& operator=(const LargeCopyMark&) = delete;

    private:
        Run* m_pRun;  // null for a file of small chunks only
    };
    void CountLargeCopy(std::int32_t delta) { m_nLargeCopies += delta; }
    // Each worker's job in progress is counted in m_nJobMicros only at its
    // chunks' ends and its own: the moment from which its time is not yet
    // counted (its start, moved on by each chunk and prompt wait counted),
    // 0 while the worker has no job. The timing adds what the jobs in
    // progress have run since, so that a reading taken while chunks run
    // for seconds still tells how many workers shared the wall time.
    void StartJobClock(const Worker& worker, std::int64_t started);
    void StopJobClock(const Worker& worker);
    void AdvanceJobClock(const Worker& worker, std::int64_t micros);
    std::array<std::atomic<std::int64_t>, kMaxWorkers> m_uncountedSince{};
    void SetDirText(const std::string& text);
    void SetFileText(const std::string& text);
    void RecordUnreadableDir(const std::string& path, int error);
    void RecordSpecialFile(const std::string& path);
    void PauseAfterStart();
    // Adds `action` to the run's totals and tells the action log; `dest` is
    // the full destination path, made relative here.
    // RecordAction of a file copied (Copy or Update) by `worker`, whose
    // destination cursor stands in its folder: the journal notes who it is.
    void RecordCopy(Worker& worker, ActionKind kind, const std::string& dest, std::uint64_t size);
    void RecordAction(ActionKind kind, const std::string& dest, bool folder, std::uint64_t size,
                      std::string backupPath = {});
    std::string RelativeToDest(const std::string& dest) const;
    void PlanPurge(Worker& worker, const std::string& source, const std::string& dest);
    void PlanRemoval(Worker& worker, const std::string& dest);
    // The plan of the deletion of the entry `name` of `parent`, with its tree.
    void PlanDeleteTree(const CFolder& parent, const std::string& name);
    // The entries below `folder`, all levels.
    static std::int64_t CountTree(const CFolder& folder);
    void CountSourceRoot(Worker& worker, const std::string& source);
    // A job the plan cannot decide, for the destination entry `dest`.
    void NoteUndecided(const std::string& dest);
    // True when `count` more entries may be deleted under the run's limit,
    // and counts them; false (nothing counted) when they would pass it.
    bool TakeDeletion(std::int64_t count = 1);
    // The deletion beyond the limit: the user is told, the run ends.
    Deletion RefuseOverLimit(Worker& worker, const std::string& path);
    void PlanReleases(const CopyJob& job);
    // A run after a plan lists again only what the plan found work in or
    // what changed since (plan_promise.h; plan_idle_folders.cpp). The plan's
    // side: the source folder at `below` gave it work; and the folder that
    // holds the destination entry `dest` did.
    void NoteBusyFolder(const std::string& below);
    void NoteBusyParentOf(const std::string& dest);
    // The run's side, decided once the scan knows the destination (scan
    // thread, before the first listing): whether it may leave folders the
    // plan found idle unlisted at all.
    void DecideIdleSkipping();
    // Whether the scan (and the counting pass) leaves the source folder at
    // `below` unlisted: the plan found nothing to do in its tree, and
    // neither it (last written at `sourceTime`) nor its destination folder
    // (at `destTime`) has been written since the plan began.
    bool SkipsIdleFolder(const std::string& below, TimeValue sourceTime, TimeValue destTime);
    bool m_bMaySkipIdle = false;             // set by DecideIdleSkipping
    std::atomic<bool> m_bSkippedIdle{false};  // a folder was left unlisted
    // Moves (plan_moves.cpp, carry_moves.cpp). A plan of a purge gathers the
    // entry `name` of the destination folder `folder` that it would delete,
    // with its tree, and what it would make where nothing stands (`source`
    // null for a folder).
    void GatherDeleted(const CFolder& folder, const std::string& name);
    void GatherCreated(const std::string& dest, const FileStatus* source);
    // At the plan's end (copy thread): pairs them when the plan is
    // `complete`, takes the pairs out of its sums, records the moves and
    // tells the log the actions it held back.
    std::vector<MovePair> FinishMovePlan(bool complete);
    void RecordMove(const MovePair& pair);
    // A run carrying out a plan, before its scan (scan thread): renames each
    // entry the plan paired, where it is still the entry planned.
    void CarryOutMoves();
    bool CarryOutMove(const CFolder& root, const MovePair& pair);
    // The destination folders the moves made on their way: written by the
    // scan thread before it queues the first job, read-only afterwards.
    std::unordered_set<std::string> m_foldersMadeByMoves;
    bool MadeByMove(const std::string& dest) const { return m_foldersMadeByMoves.count(dest) != 0; }
    bool SameContentForMove(const MovePair& pair, const CFolder& destFolder, const std::string& destName);
    // A plan notes what the guard before mass overwrites weighs of the file
    // it decided `step` for (overwrite_watch.cpp).
    // `destFolder` holds the destination entry `destName` (null where it
    // is not there yet).
    void WatchOverwrite(FileStep step, const CFolder& sourceFolder, const std::string& name,
                        const FileStatus& source, const DestLook& look, const CFolder* destFolder,
                        const std::string& destName);
    // Content checks (content_checks.cpp). The start-of-run values, and
    // their part of the report (under m_reportLock).
    void ResetContentChecks(const RunOptions& options);
    void ReportContentChecks(RunReport& report) const;
    // Whether a file job's `step`, found up to date by size and time, waits
    // on a comparison of the two files' content.
    bool ContentDecides(FileStep step, const FileStatus& source, const FileStatus& dest) const;
    // Compares the content of the source entry `sourceName` of
    // `sourceFolder` with the destination entry `destName` of `destFolder`,
    // each opened through its folder's handle, never following a link;
    // counted in the run's comparisons. `error` holds the system's code
    // when a side cannot be opened or read.
    ContentVerdict CompareEntryContent(const CFolder& sourceFolder, const std::string& sourceName,
                                       const CFolder& destFolder, const std::string& destName, int& error);
    // A file that the content check found changed becomes one to copy.
    void CountContentChange(std::uint64_t size);
    // Reads back the `length` bytes written to `written` (synced, its cached
    // pages dropped) and compares their digest with `expected`; Stopped
    // when the run stopped first; the failure of a sync or read that fails.
    SysResult<ContentVerdict> ReadBackMatches(CFile& written, std::uint64_t length, const ContentDigest& expected);
    // The scan found the destination file `dest` of `source` up to date: a
    // candidate for this run's verify slice (scan threads).
    void NoteSliceCandidate(const std::string& source, const std::string& dest);
    // The copy thread, once every job is done: compares the run's share of
    // the up-to-date files, oldest checked first, copies again (at the
    // user's word) what was found damaged, and keeps the dates. False when
    // an answer ended the run.
    bool RunVerifySlice(Worker& worker);
    // One file of the slice, at `relative` below both roots: compared, and
    // its date in `dates` (check_dates.h) set to `now` once it is found the
    // same or copied again. Stop: the slice ends there; EndRun: an answer
    // ended the run.
    enum class SliceStep { Next, Stop, EndRun };
    SliceStep VerifySliceFile(Worker& worker, const std::string& relative,
                              std::unordered_map<std::string, std::int64_t>& dates, std::int64_t now);
    // A test's stand-in for a write that the disk stored otherwise: called
    // with the written file's path once its copy is complete, before it is
    // read back.
    std::function<void(const std::string&)> m_fnAfterWriteForTest;
    // RunOptions::m_fnTemporaryMade, told by the file copy.
    std::function<void(const std::string&)> m_fnTemporaryMadeForTest;
    // The last-write time a destination folder should get; nullopt when the
    // source's status cannot be read.
    static std::optional<TimeValue> WantedFolderTime(const FolderNode& folder);
    // Whether SetFolderTimes would write (or ask about) the folder's time.
    static bool FolderTimeDiffers(const FolderNode& folder);
    int RunJob(Worker& worker, const CopyJob& job);
    // The first worker, between jobs: once an interval has passed, tells the
    // controller how much work the workers finished and sets how many of
    // them take jobs next.
    void TuneWorkers();
    // A worker above the count in use waits here until it is let in again,
    // the run stops, or the copy thread lets every worker go at the end.
    void WaitWhileParked(int worker);
    // One worker: `exhausted` tells whether it ended because the queue ran
    // out with the scan over.
    int WorkerLoop(Worker& worker, bool& exhausted);
    // Waits until `gate` is open or the run stops; true when open.
    bool WaitForGate(const std::atomic<bool>& gate);
    void OpenGate(std::atomic<bool>& gate);
    // Wakes every wait of the run's threads, so that each sees the stop flag.
    void WakeEveryWait() noexcept;
    // The end of a job's hold on a folder; the last one sets its times.
    int ReleaseFolder(Worker& worker, FolderNode& folder);
    // The scanner is done listing `folder` (the end of its hold).
    void FinishListing(const FolderRef& folder);
    // Scans the tree of `top` with as many scan threads as the run has
    // copy workers, this one among them.
    void ScanInParallel(ScanTask& top);
    int ScanFolder(const CFolder& sourceFolder, const CFolder* destFolder, const std::string& source,
                   const std::string& dest, const FolderRef& folder);
    // The steps of a folder's scan (scanner.cpp), one listed entry at a
    // time: what it is and what stands at its destination path are looked
    // at, DecideScan decides, and the entry's jobs are queued. Each is false
    // when the run stopped while the queue was full.
    struct ScanListing;
    struct ScannedEntry {
        const CFileFind& find;
        const std::string& name;
        std::string source;
        std::string dest;
        const DestLook& look;
        const ScanDecision& decision;
        bool respelled;
    };
    bool ScanEntry(ScanListing& listing, const CFileFind& find);
    bool ScanSubfolder(ScanListing& listing, const ScannedEntry& entry);
    bool ScanFile(ScanListing& listing, const ScannedEntry& entry);
    // A plan's: the listing has something to say beside its jobs, which the
    // run says again, so the run lists the folder again.
    void NoteBusyInListing(const ScanListing& listing);
    // Whether the scan passes the listing's current entry by without a word:
    // "." and "..", an entry the system marks temporary, a reserved device
    // name where the platform has them. The counting pass asks the same.
    bool IsNeverScanned(const CFileFind& find, const std::string& name) const;
    // The free path in the backup folder for an entry at `relative`; reads only.
    std::string BackupNameFor(const std::string& relative);
    // A file of an entry moved across volumes whose copy did not come out
    // at the length the file had when it was opened: it changed meanwhile.
    struct ChangedWhileCopied {
        std::string m_strPath;  // the file's path at the destination
    };
    // Copies a whole entry for a move across volumes, never over a taken
    // name; `made` tells whether `toName` was made. Returns the failure of
    // a call that failed; raises ChangedWhileCopied for a file that did not
    // copy whole.
    SysStatus CopyTreeTo(Worker& worker, const CFolder& fromFolder, const std::string& fromName, const CFolder& toFolder,
                    const std::string& toName, bool& made);
    // Starts `body` on `thread`; on failure ends the run and records why.
    bool StartThread(std::thread& thread, void (Run::*body)(), const char* what);

    // The counting pass: a walk of the source tree, started once the job
    // queue's window has filled, that makes the scan's decisions and only
    // counts, so that the whole run's totals are known long before its last
    // job is queued (counting_pass.cpp).
    struct CountTally {
        std::int32_t m_nChecked = 0;
        std::int32_t m_nToCopy = 0;
        std::int64_t m_nBytes = 0;
    };
    // Appends a scan's job: starts the counting pass when the scan is about
    // to wait for room, then waits; false when the run stopped first.
    bool QueueJob(const CopyJob& job);
    // What a scan thread found, added to the scan's own figures; the shown
    // ones are raised to them.
    void AddScanned(std::int32_t checked, std::int32_t toCopy, std::int64_t bytes);
    // Raises the shown counters and totals; never lowers them.
    void RaiseShownCounts(std::int32_t checked, std::int32_t toCopy, std::int64_t bytes);
    void StartCountingPass();  // any scan thread; once a run
    void EndCountingPass();    // the scan thread, once every scan thread is done
    void CountThreadProc();
    void CountFolder(const CFolder& sourceFolder, const CFolder* destFolder, const std::string& dest,
                     CountTally& tally);
    // The scan's own figures, written by every scan thread.
    std::atomic<std::int32_t> m_nScanChecked{0};
    std::atomic<std::int32_t> m_nScanToCopy{0};
    std::atomic<std::int64_t> m_nScanBytes{0};
    std::atomic<bool> m_bCountStarted{false};
    std::thread m_countThread;  // started by the scan thread that found the queue full
    ManualResetEvent m_countDone;  // set as the counting pass ends
    std::atomic<bool> m_bCountEnd{false};

    std::string m_strDirText;                      // guarded by m_statusLock
    std::string m_strFileText;                     // guarded by m_statusLock
    ManualResetEvent m_scanDone;
    ManualResetEvent m_copyDone;
    mutable std::mutex m_statusLock;  // guards m_strDirText and m_strFileText

    std::string m_strSource;  // from the run's options; read by the scan thread
    std::string m_strDest;
    bool m_bDestMade = false;  // from the run's options; read by the engine's threads
    bool m_bSyncAtEnd = true;  // from the run's options; read by the copy thread
    // Set once a worker has given a folder its time: a write of the run that
    // no action records.
    std::atomic<bool> m_bFolderTimeWritten{false};
    // The copy thread's last step of a run that wrote anything: the flush of
    // the file systems it wrote to (run_sync.cpp). A flush that fails is put
    // to the user and the run counts as not carried to its end.
    void SyncWrittenFileSystems(Worker& worker);
    bool WroteAnything() const;
    // The destination folder that the run's lock made empty for it: the run
    // reports it as made when it gives it the source's attributes.
    bool MadeForRun(const std::string& dest) const { return m_bDestMade && dest == m_strDest; }
    JobQueue m_jobs;
    int m_nWorkers = 1;      // the worker threads started
    int m_nScanThreads = 1;  // the scan threads, the scan thread among them
    // An automatic count: m_nActiveWorkers of the m_nWorkers take jobs, as
    // the controller says (worker 0 alone tunes it); a fixed count: all.
    bool m_bAutoWorkers = false;
    std::atomic<int> m_nActiveWorkers{1};
    std::optional<CWorkerController> m_controller;
    std::mutex m_parkLock;  // taken to wait while parked and to let workers in
    std::condition_variable m_parkWake;
    std::atomic<std::int32_t> m_nJobsDone{0};  // every job finished, for the controller's figures
    std::atomic<int> m_nBusyWorkers{0};        // the copy workers in a job now
    // The controller's last interval: when it began and the figures then.
    std::int64_t m_nTuneStartMicros = 0;
    std::int64_t m_nTuneJobs = 0;
    std::int64_t m_nTuneBytes = 0;
    std::int64_t m_nTunePromptMicros = 0;
    std::vector<int> m_workerCounts;  // the count in use at each interval; worker 0's, read after the run
    std::vector<RunReport::WorkerInterval> m_workerIntervals;  // what each measured; likewise
    ScanPool m_scanPool;              // the scan threads' hand-offs, one run at a time
    ScanPool* m_pScanPool = nullptr;  // &m_scanPool while several scan threads list the tree
    std::mutex m_gateLock;  // taken to open a gate and to wait for one
    std::condition_variable m_gateOpened;
    // Prompts come one at a time; once the run is stopped and one question
    // has been put after the stop (or a stop was answered), the others get
    // their stop answer unasked.
    std::mutex m_promptLock;
    bool m_bQuietAfterStop = false;  // guarded by m_promptLock
    // The worker whose file the file bar and text show; -1 for none.
    std::atomic<int> m_nFileShownBy{-1};
    int m_nStartPauseMillis = RunOptions::kDefaultStartPauseMillis;
    std::string m_strBackupDir;       // from the run's options; empty: none
    CBackupRoot m_backup;             // the run's backup folder, held once opened
    CRunJournal m_journal;            // what a run with a backup folder did, for its undo
    // The most entries the run deletes: the options' limit, or its plan's
    // when that is lower (then m_bLimitFromPlan); negative: none.
    std::int64_t m_nMaxDelete = -1;
    bool m_bLimitFromPlan = false;
    std::atomic<std::int64_t> m_nDeletions{0};   // entries deleted so far, against m_nMaxDelete
    // The source folder that every read of the source goes through (see
    // RunOptions::m_pSourceRoot); null when it could not be opened, the
    // reason then in m_nSourceRootError. Set at the start of a run only.
    std::shared_ptr<const CFolder> m_pSourceRoot;
    int m_nSourceRootError = 0;
    // The destination folder every write and deletion starts from (see
    // RunOptions::m_pDestRoot); null when it did not stand at the start.
    std::shared_ptr<const CFolder> m_pDestRoot;
    std::shared_ptr<const PlanPromise> m_pPlan;  // the plan a real run carries out; may be null
    PlanPromiseBuilder m_planBuilder;            // a plan's, as its scan goes
    CMovePlan m_movePlan;                        // a plan's moves, as its scan goes
    std::shared_ptr<const PlanPromise> m_pMadePlan;  // a finished plan's; guarded by m_reportLock
    bool m_bPlanOnly = false;             // from the run's options; read by the copy thread
    IActionLog* m_pActionLog = nullptr;   // from the run's options; told on the copy thread
    mutable std::mutex m_totalsLock;      // guards m_totals
    std::mutex m_actionLogLock;           // taken to tell m_pActionLog
    ActionTotals m_totals;

    IPrompt& m_prompt;
    const bool m_bReservedNames;  // whether the platform reserves device names
    std::thread m_scanThread;
    std::thread m_copyThread;
    std::atomic<bool> m_bRanToEnd{false};
    std::atomic<std::uint64_t> m_nTemporarySalt{0};
    std::mutex m_temporaryKeyLock;          // guards the three members below
    bool m_bTemporaryKeyRead = false;       // whether m_temporaryKey was read from the destination
    bool m_bTemporaryKeySettled = false;    // false: the common key until the first temporary
    TemporaryKey m_temporaryKey;
    // What the destination keeps, and how entries are compared there: set by
    // the scan thread before it queues the first job, read-only afterwards.
    VolumeCaps m_destCaps;
    CFolder m_destRoot;  // the destination as the run began, to ask whether it still answers
    std::atomic<bool> m_bDestGone{false};
    // The destination refused a rename that keeps a taken name
    // (RenameEntryIfFree): every file is looked for before it is placed.
    std::atomic<bool> m_bNoRenameIfFree{false};
    // The source's files with several names, by identity.
    struct LinkGroup {
        std::string m_strFirstDest;  // the destination path of the name the scan met first
        enum class State { Pending, Copying, Copied, Failed } m_state = State::Pending;
        std::optional<EntryIdentity> m_destIdentity;  // the first's copy, where it was up to date at the scan
    };
    std::mutex m_linkLock;  // guards m_linkGroups and m_firstNames
    std::condition_variable m_linkChanged;
    std::map<std::pair<std::uint64_t, std::uint64_t>, LinkGroup> m_linkGroups;
    std::unordered_map<std::string, std::pair<std::uint64_t, std::uint64_t>> m_firstNames;  // by destination path
    std::atomic<bool> m_bHasLinkGroups{false};
    std::atomic<bool> m_bLinksNoted{false};
    static constexpr int kShiftHours = 14;  // the most hours two time zones lie apart
    std::atomic<int> m_nTimesCompared{0};
    std::atomic<int> m_nHoursShifted[2 * kShiftHours + 1] = {};
    Likeness m_likeness;
    // Content checks, from the run's options; the counts of comparisons.
    bool m_bChecksum = false;
    bool m_bVerify = false;
    int m_nSlicePercent = 0;
    std::string m_strCheckDatesFile;
    std::atomic<bool> m_bSliceRecopy{false};  // the slice's copy of a damaged file: compared first
    std::atomic<std::int32_t> m_nContentCompared{0};
    std::atomic<std::int64_t> m_nBytesCompared{0};
    mutable std::mutex m_sliceLock;  // guards the two members below
    std::vector<std::string> m_sliceCandidates;  // the up-to-date files' paths below both roots
    std::vector<std::string> m_damagedFiles;
    std::string m_strCheckDatesNote;  // guarded by m_reportLock
    std::shared_ptr<const CPathFilter> m_pFilter;  // from the run's options; may be null
    bool m_bDeleteExcluded = false;                // from the run's options
    std::int64_t m_nModifyWindow = 0;            // from the run's options
    bool m_bTimeShiftOk = false;                 // from the run's options
    std::optional<VolumeCaps> m_givenCaps;       // from the run's options
    mutable std::mutex m_reportLock;                 // guards the seven members below
    std::vector<UnreadableDir> m_unreadableDirs;
    std::vector<std::string> m_specialFiles;
    std::vector<std::string> m_passedOverItems;
    std::vector<std::string> m_passedOverFolders;
    std::vector<RefusedEntry> m_refusedEntries;
    std::vector<std::string> m_destNotes;
    std::string m_strThreadError;
};

}  // namespace tessik
