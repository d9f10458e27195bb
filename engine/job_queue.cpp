#include "job_queue.h"

namespace tessik {

void JobQueue::AppendJob(const CopyJob& job) {
    {
        std::lock_guard lock(m_jobLock);
        m_jobs.push_back(job);
    }
    m_appended.notify_one();
}

bool JobQueue::TakeJob(CopyJob& job) {
    std::lock_guard lock(m_jobLock);
    if (m_jobs.empty()) return false;
    job = std::move(m_jobs.front());
    m_jobs.pop_front();
    if (m_jobs.empty()) m_jobs.shrink_to_fit();  // a finished tree gives its memory back
    return true;
}

void JobQueue::WaitForJob(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_jobLock);
    // The wake stays until Clear(): with several workers waiting, each must
    // see it, not only the first to wake.
    m_appended.wait_for(lock, timeout, [this] { return !m_jobs.empty() || m_bWoken; });
}

void JobQueue::WakeWaiters() {
    {
        // Taken so the wake cannot fall between a waiter's test and its wait.
        std::lock_guard lock(m_jobLock);
        m_bWoken = true;
    }
    m_appended.notify_all();
}

void JobQueue::Clear() {
    std::lock_guard lock(m_jobLock);
    std::deque<CopyJob>().swap(m_jobs);
    m_bWoken = false;
}

}  // namespace tessik
