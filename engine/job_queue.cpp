/*
 * Producers append at the back and consumers take from the front under one mutex, which also
 * guards the waiter counts and the flags that end waits early. A wait for a job removes nothing,
 * so a consumer follows it with TakeJob(), which can still come back empty when another consumer
 * was quicker. Flags once set stay set until Clear(), so a thread that arrives late sees them too.
 */
#include "job_queue.h"

#include <algorithm>
#include <utility>

namespace tessik {

JobQueue::JobQueue(std::size_t window) : m_nWindow(std::max<std::size_t>(window, 1)) {}

bool JobQueue::AppendJob(const CopyJob& job) {
    {
        std::unique_lock lock(m_jobLock);
        if (m_bClosed) return false;
        if (m_jobs.size() >= m_nWindow) {
            // Tested only at a full window: after Stop() an append that finds room still succeeds,
            // while Close() refuses each one.
            if (m_bStopped) return false;
            // Refilled from half, so the two threads meet once per half
            // window instead of once per job.
            const std::size_t lowWater = m_nWindow / 2;
            // Counted and announced before the wait gives up the lock, so an observer that sees
            // the count knows the producer is already waiting.
            ++m_nProducersWaiting;
            m_waitBegun.notify_all();
            m_roomMade.wait(lock, [&] { return m_jobs.size() <= lowWater || m_bClosed || m_bStopped; });
            --m_nProducersWaiting;
            if (m_bClosed || m_bStopped) return false;
        }
        m_jobs.push_back(job);
        NoteSize();
    }
    m_appended.notify_one();
    return true;
}

bool JobQueue::TakeJob(CopyJob& job) {
    bool wakeProducer = false;
    {
        std::lock_guard lock(m_jobLock);
        // No flag is tested here, so jobs queued before Stop() or Close() can still be taken.
        if (m_jobs.empty()) return false;
        job = std::move(m_jobs.front());
        m_jobs.pop_front();
        NoteSize();
        // With a window of 4096, takes that leave 4095 down to 2049 jobs wake no producer; the one
        // that leaves 2048 does.
        wakeProducer = m_nProducersWaiting > 0 && m_jobs.size() <= m_nWindow / 2;
    }
    if (wakeProducer) m_roomMade.notify_all();
    return true;
}

void JobQueue::WaitForJob(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_jobLock);
    ++m_nConsumersWaiting;
    m_waitBegun.notify_all();
    // The wake stays until Clear(): with several workers waiting, each must
    // see it, not only the first to wake.
    m_appended.wait_for(lock, timeout, [this] { return !m_jobs.empty() || m_bWoken; });
    --m_nConsumersWaiting;
}

void JobQueue::WaitForJob() {
    std::unique_lock lock(m_jobLock);
    ++m_nConsumersWaiting;
    m_waitBegun.notify_all();
    m_appended.wait(lock, [this] { return !m_jobs.empty() || m_bWoken; });
    --m_nConsumersWaiting;
}

void JobQueue::WakeWaiters() {
    {
        // Taken so the wake cannot fall between a waiter's test and its wait.
        std::lock_guard lock(m_jobLock);
        m_bWoken = true;
    }
    m_appended.notify_all();
    m_roomMade.notify_all();
}

void JobQueue::Stop() {
    {
        std::lock_guard lock(m_jobLock);
        m_bStopped = true;
        m_bWoken = true;
    }
    m_appended.notify_all();
    m_roomMade.notify_all();
}

void JobQueue::Close() {
    {
        std::lock_guard lock(m_jobLock);
        m_bClosed = true;
        m_bWoken = true;
    }
    m_appended.notify_all();
    m_roomMade.notify_all();
}

void JobQueue::Clear() {
    std::lock_guard lock(m_jobLock);
    // Swapping with a fresh deque also gives back its memory, which clear() may keep.
    std::deque<CopyJob>().swap(m_jobs);
    m_bWoken = false;
    m_bClosed = false;
    m_bStopped = false;
    NoteSize();
}

bool JobQueue::AwaitIdleConsumer(std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_jobLock);
    // A consumer notified but not yet running is still counted, so the queue must be empty as
    // well.
    return m_waitBegun.wait_for(lock, limit, [this] { return m_nConsumersWaiting > 0 && m_jobs.empty(); });
}

bool JobQueue::AwaitBlockedProducer(std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_jobLock);
    return m_waitBegun.wait_for(lock, limit, [this] { return m_nProducersWaiting > 0; });
}

std::size_t JobQueue::Size() const {
    std::lock_guard lock(m_jobLock);
    return m_jobs.size();
}

void JobQueue::SetWindow(std::size_t window) {
    std::lock_guard lock(m_jobLock);
    m_nWindow = std::max<std::size_t>(window, 1);
    NoteSize();
}

std::size_t JobQueue::Window() const {
    std::lock_guard lock(m_jobLock);
    return m_nWindow;
}

}  // namespace tessik
