// The copy thread: carries out the scanner's jobs one after another.
#include <algorithm>
#include <chrono>

#include "mirror_engine.h"
#include "worker_tally.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

constexpr std::chrono::milliseconds kEmptyQueuePause{300};

}  // namespace

void CMirrorEngine::StartCopyThread() {
    m_copyDone.Reset();
    if (!StartThread(m_copyThread, &CMirrorEngine::CopyThreadProc, "copy")) m_copyDone.Set();
    PauseAfterStart();
}

void CMirrorEngine::CopyThreadProc() {
    LowerCurrentThreadPriority();
    RunCopyQueue();
    m_nCopyEndMicros = SteadyMicros();
    m_bStopped = 1;
    m_copyDone.Set();
}

int CMirrorEngine::RunCopyQueue() {
    CopyJob job;
    while (m_bStopped == 0) {
        // Noted before the queue is looked at: a job appended before the scan
        // ended is then always taken.
        const bool scanEnded = m_bScanning == 0;
        if (!TakeJob(job)) {
            if (scanEnded) {
                m_bRanToEnd = true;
                return 1;
            }
            m_jobs.WaitForJob(kEmptyQueuePause);
            continue;
        }
        if (m_bPlanOnly) {
            PlanJob(job);
            continue;
        }
        if (RunTimedJob(job) == 0) return 0;
    }
    return 1;
}

int CMirrorEngine::RunTimedJob(const CopyJob& job) {
    // The copy clock starts with the first job, not with the thread: the
    // scanner's head start is no copying.
    const std::int64_t started = SteadyMicros();
    std::int64_t unset = 0;
    m_nCopyStartMicros.CompareExchange(unset, started);
    WorkerTally& tally = ThisThreadTally();
    const WorkerTally before = tally;
    const int result = RunJob(job);
    // The chunk loops have counted their time already; the rest of the job,
    // less its prompt waits, is added here.
    const std::int64_t rest = SteadyMicros() - started - (tally.m_nPromptMicros - before.m_nPromptMicros) -
                              (tally.m_nChunkMicros - before.m_nChunkMicros);
    m_nJobMicros += std::max<std::int64_t>(rest, 0);
    if (job.m_type == JobCopyFile) ++m_nFilesDone;
    return result;
}

int CMirrorEngine::RunJob(const CopyJob& job) {
    switch (job.m_type) {
        case JobEnterDir:
            SetDirText(job.m_strDest);
            if (m_bDeleteExtra != 0) return PurgeExtraneous(job.m_strSource, job.m_strDest);
            return 1;
        case JobCopyFile:
            return CopyOneFile(job.m_strSource, job.m_strDest);
        case JobMakeDir:
            return SyncDirectory(job.m_strSource, job.m_strDest);
    }
    return 1;
}

}  // namespace tessik
