// The copy workers: carry out the scanner's jobs, one worker after another
// job, several side by side when the run asks for them. The folder gates
// (folder_node.h) keep every job behind the folder work it depends on.
#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include "run.h"
#include "worker.h"
#include "worker_tally.h"
#include "platform/file_ops.h"
#include "platform/machine.h"

namespace tessik {
int Run::WorkerCount(int jobs, const std::string& dest) {
    if (jobs > 0) return std::min(jobs, kMaxWorkers);
    return AutomaticWorkerCount(dest);
}

int Run::AutomaticWorkerCount(const std::string& dest) {
    const unsigned processors = UsableProcessorCount();
    const unsigned most = IsOnNetworkFileSystem(dest) ? 2 * processors : processors;
    return static_cast<int>(std::clamp<unsigned>(most, 1, kMaxWorkers));
}

int Run::FirstAutomaticCount(const std::string& /*dest*/, int most) {
    // Four whatever the disk says: most virtual disks say they spin and a
    // share says nothing, and a disk that does spin measures slower with
    // four within the first second and is given fewer.
    return std::clamp(4, 1, std::max(most, 1));
}

void Run::StartCopyThread() {
    m_copyDone.Reset();
    if (!StartThread(m_copyThread, &Run::CopyThreadProc, "copy")) {
        m_jobs.Close();  // a scan waiting for room ends: nobody will take a job
        m_copyDone.Set();
    }
    PauseAfterStart();
}

void Run::CopyThreadProc() {
    LowerCurrentThreadPriority();
    // What a killed run left in the backup folder goes first; a worker may
    // ask about what will not go, as the scanner never does.
    Worker first(*this, 0);
    if (!m_bPlanOnly && m_backup.IsSet()) TidyBackupFolder(first);
    // The copy thread is the first worker and starts the others; a helper
    // that cannot be started leaves the work to those that could.
    const int wanted = std::max(m_nWorkers, 1);
    std::vector<std::thread> helpers;
    std::vector<char> exhausted(static_cast<std::size_t>(wanted), 0);
    for (int i = 1; i < wanted; ++i) {
        try {
            helpers.emplace_back([this, i, &exhausted] {
                LowerCurrentThreadPriority();
                Worker worker(*this, i);
                bool ranOut = false;
                WorkerLoop(worker, ranOut);
                exhausted[static_cast<std::size_t>(i)] = ranOut ? 1 : 0;
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    bool ranOut = false;
    WorkerLoop(first, ranOut);
    exhausted[0] = ranOut ? 1 : 0;
    first.CloseFolders();
    {
        // Every parked worker is let in, to see the run's end for itself.
        std::lock_guard lock(m_parkLock);
        m_nActiveWorkers = wanted;
    }
    m_parkWake.notify_all();
    if (m_bStopped != 0) WakeEveryWait();  // whoever stored the flag, no helper waits on unwoken
    for (std::thread& helper : helpers) helper.join();
    // The run went to its end only when every worker ran out of jobs; one
    // that a job or a stop ended leaves work undone.
    const std::size_t started = helpers.size() + 1;
    m_bRanToEnd = std::all_of(exhausted.begin(), exhausted.begin() + static_cast<std::ptrdiff_t>(started),
                              [](char e) { return e != 0; });
    // The verify slice once every job is done; an answer may end the run.
    if (m_bRanToEnd && !m_bPlanOnly && m_nSlicePercent > 0 && !RunVerifySlice(first)) m_bRanToEnd = false;
    std::vector<MovePair> moves = FinishMovePlan(m_bPlanOnly && m_bRanToEnd);
    if (m_bPlanOnly && m_bRanToEnd) {
        // The scan has ended with the last job: the plan is complete.
        std::int64_t deletions = 0;
        {
            std::lock_guard lock(m_totalsLock);
            deletions = m_totals.EntriesToDelete();
            // The destination's files the plan compared: every file checked
            // that has a copy there, up to date or not (only the others
            // became jobs).
            m_totals.m_nDestFiles = std::max<std::int64_t>(
                m_totals.m_nDestFiles, static_cast<std::int64_t>(m_nChecked) - m_totals.m_nFilesToCreate);
        }
        PlanPromise promise = m_planBuilder.Take(deletions, m_bDeleteExtra != 0);
        promise.m_moves = std::move(moves);
        promise.m_tPlanStart = m_tStart;
        promise.m_nChecked = m_nChecked;
        auto plan = std::make_shared<const PlanPromise>(std::move(promise));
        std::lock_guard lock(m_reportLock);
        m_pMadePlan = std::move(plan);
    }
    m_journal.End(m_bRanToEnd);
    // Before the end is told: what the run reports done is then on the disk.
    SyncWrittenFileSystems(first);
    m_nCopyEndMicros = SteadyMicros();
    RequestStop();
    m_jobs.Close();  // a scan waiting for room in the queue ends now
    m_copyDone.Set();
}

int Run::RunCopyQueue(Worker& worker) {
    bool exhausted = false;
    const int result = WorkerLoop(worker, exhausted);
    if (exhausted) m_bRanToEnd = true;
    return result;
}

int Run::WorkerLoop(Worker& worker, bool& exhausted) {
    exhausted = false;
    int result = 1;
    CopyJob job;
    while (m_bStopped == 0) {
        if (worker.Number() >= m_nActiveWorkers) {
            WaitWhileParked(worker.Number());
            continue;
        }
        if (worker.Number() == 0 && m_bAutoWorkers) TuneWorkers();
        // Noted before the queue is looked at: a job appended before the scan
        // ended is then always taken.
        const bool scanEnded = m_bScanning == 0;
        if (!TakeJob(job)) {
            if (scanEnded) {
                exhausted = true;
                break;
            }
            // The scan's end (EndScanning) and a stop wake it.
            m_jobs.WaitForJob();
            continue;
        }
        if (m_bPlanOnly) {
            PlanJob(worker, job);
            PlanReleases(job);
            continue;
        }
        // Counted while it runs: a worker the controller sent to park
        // finishes its job first, and until it has, the count in use is
        // not the one the controller chose.
        ++m_nBusyWorkers;
        const int done = RunTimedJob(worker, job);
        --m_nBusyWorkers;
        if (done == 0) {
            // This job ends the run for every worker.
            RequestStop();
            result = 0;
            break;
        }
    }
    return result;
}

int Run::RunTimedJob(Worker& worker, const CopyJob& job) {
    // The job's turn comes once the folder work before it is done.
    switch (job.m_type) {
        case JobCopyFile:
        case JobMakeDir:
            if (job.m_pFolder && !WaitForGate(job.m_pFolder->m_bReady)) return 1;
            break;
        case JobEnterDir:
            if (job.m_pSubfolder && !WaitForGate(job.m_pSubfolder->m_bMade)) return 1;
            break;
        case JobFolderTimes:
            break;
    }

    // The copy clock starts with the first job, not with the thread: the
    // scanner's head start is no copying.
    const std::int64_t started = SteadyMicros();
    std::int64_t unset = 0;
    m_nCopyStartMicros.CompareExchange(unset, started);
    WorkerTally& tally = worker.Tally();
    const WorkerTally before = tally;
    StartJobClock(worker, started);
    int result = RunJob(worker, job);
    StopJobClock(worker);
    // The chunk loops have counted their time already; the rest of the job,
    // less its prompt waits, is added here.
    const std::int64_t rest = SteadyMicros() - started - (tally.m_nPromptMicros - before.m_nPromptMicros) -
                              (tally.m_nChunkMicros - before.m_nChunkMicros);
    m_nJobMicros += std::max<std::int64_t>(rest, 0);
    if (job.m_type == JobCopyFile) ++m_nFilesDone;
    ++m_nJobsDone;
    if (result == 0 || m_bStopped != 0) return result;

    // The gates this job opens, and its holds on folders.
    if (job.m_type == JobMakeDir && job.m_pSubfolder) OpenGate(job.m_pSubfolder->m_bMade);
    if (job.m_type == JobEnterDir && job.m_pSubfolder) OpenGate(job.m_pSubfolder->m_bReady);
    if (job.m_pFolder) {
        job.m_pFolder->m_bTouched = true;
        if (ReleaseFolder(worker, *job.m_pFolder) == 0) return 0;
    }
    if (job.m_pSubfolder && job.m_type != JobFolderTimes) {
        if (job.m_type == JobEnterDir && m_bDeleteExtra != 0) job.m_pSubfolder->m_bTouched = true;
        if (ReleaseFolder(worker, *job.m_pSubfolder) == 0) return 0;
    }
    return result;
}

int Run::RunJob(Worker& worker, const CopyJob& job) {
    switch (job.m_type) {
        case JobEnterDir:
            SetDirText(job.m_strDest);
            return TidyFolder(worker, job.m_strSource, job.m_strDest);
        case JobCopyFile:
            return CopyOneFile(worker, job.m_strSource, job.m_strDest,
                               job.m_pFolder && job.m_pFolder->m_tDestTime == 0 ? DestHint::FolderMadeEmpty
                                                                                 : DestHint::Look);
        case JobMakeDir:
            return SyncDirectory(worker, job.m_strSource, job.m_strDest);
        case JobFolderTimes:
            return job.m_pSubfolder ? SetFolderTimes(worker, *job.m_pSubfolder) : 1;
    }
    return 1;
}

void Run::WaitWhileParked(int worker) {
    std::unique_lock lock(m_parkLock);
    // A stop wakes it (WakeEveryWait).
    m_parkWake.wait(lock, [&] { return worker < m_nActiveWorkers || m_bStopped != 0; });
}

void Run::TuneWorkers() {
    // Long enough for a figure that says something, short enough to climb
    // from four to sixteen workers within a few seconds (two intervals a rung).
    constexpr std::int64_t kIntervalMicros = 250'000;
    // What finishing one job costs beside its bytes, in bytes: a small file
    // counts as about as much work as 64 KiB of a large one.
    constexpr double kJobBytes = 64.0 * 1024;
    const std::int64_t now = SteadyMicros();
    const std::int64_t jobs = m_nJobsDone.load();
    const std::int64_t bytes = m_nBytesCopied;
    const std::int64_t prompts = m_nPromptMicros;
    if (m_nTuneStartMicros != 0 && now - m_nTuneStartMicros < kIntervalMicros) return;
    // An interval with a question open tells nothing of the disk, nor does
    // one at whose end more workers were still busy than the count allows
    // (worker 0, here between its jobs, among them).
    const bool countInUse = m_nBusyWorkers.load() < m_nActiveWorkers.load();
    if (m_nTuneStartMicros != 0 && prompts == m_nTunePromptMicros && countInUse) {
        const double seconds = static_cast<double>(now - m_nTuneStartMicros) / 1e6;
        const double work = static_cast<double>(jobs - m_nTuneJobs) * kJobBytes + static_cast<double>(bytes - m_nTuneBytes);
        const int used = m_controller->Count();
        const int count = m_controller->Observe(work / seconds);
        m_workerCounts.push_back(count);
        m_workerIntervals.push_back({used, seconds, jobs - m_nTuneJobs, bytes - m_nTuneBytes, work / seconds});
        if (count != m_nActiveWorkers) {
            {
                std::lock_guard lock(m_parkLock);
                m_nActiveWorkers = count;
            }
            m_parkWake.notify_all();
        }
    }
    m_nTuneStartMicros = now;
    m_nTuneJobs = jobs;
    m_nTuneBytes = bytes;
    m_nTunePromptMicros = prompts;
}

void Run::RequestStop() noexcept {
    m_bStopped = 1;
    WakeEveryWait();
}

void Run::WakeEveryWait() noexcept {
    // Each lock is taken so that a wake cannot fall between a waiter's test
    // of the flag and its wait.
    {
        std::lock_guard lock(m_gateLock);
    }
    m_gateOpened.notify_all();
    {
        std::lock_guard lock(m_parkLock);
    }
    m_parkWake.notify_all();
    {
        std::lock_guard lock(m_linkLock);
    }
    m_linkChanged.notify_all();  // a worker waiting for a first name's copy
    // A scan waiting for room ends, and so does every worker's wait for a job.
    m_jobs.Stop();
    m_scanPool.Wake();
}

bool Run::WaitForGate(const std::atomic<bool>& gate) {
    if (gate) return true;
    std::unique_lock lock(m_gateLock);
    m_gateOpened.wait(lock, [&] { return gate || m_bStopped != 0; });
    return gate;
}

void Run::OpenGate(std::atomic<bool>& gate) {
    {
        // Taken so the opening cannot fall between a waiter's test and its wait.
        std::lock_guard lock(m_gateLock);
        gate = true;
    }
    m_gateOpened.notify_all();
}

int Run::ReleaseFolder(Worker& worker, FolderNode& folder) {
    if (!folder.Release()) return 1;
    if (folder.TimesMayBeKept()) return 1;
    return SetFolderTimes(worker, folder);
}

}  // namespace tessik
