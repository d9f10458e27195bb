// The copy thread: carries out the scanner's jobs one after another.
#include <chrono>

#include "mirror_engine.h"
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
        switch (job.m_type) {
            case JobEnterDir:
                SetDirText(job.m_strDest);
                if (m_bDeleteExtra != 0 && PurgeExtraneous(job.m_strSource, job.m_strDest) == 0) return 0;
                break;
            case JobCopyFile:
                if (CopyOneFile(job.m_strSource, job.m_strDest) == 0) return 0;
                break;
            case JobMakeDir:
                if (SyncDirectory(job.m_strSource, job.m_strDest) == 0) return 0;
                break;
            default:
                break;
        }
    }
    return 1;
}

}  // namespace tessik
