#pragma once
// The first-in first-out queue of jobs between the scan thread (producer)
// and the copy thread (consumer). Thread-safe: any thread may call any member.
//
// The queue holds at most a window of jobs, so memory stays the same however
// large the tree: a producer that finds the window full waits until the
// consumer has taken it down to half (one wake per half window, not one per
// job), until the run stops, or until the queue is closed. Every wait ends
// at its event alone; none polls.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "folder_node.h"

namespace tessik {

enum class CopyJobType : std::int32_t {
    JobEnterDir = 0,  // show the directory; purge it when asked to
    JobCopyFile = 1,  // copy one file that is not up to date
    JobMakeDir = 2,   // see to it that a directory stands at the destination
    JobFolderTimes = 3,  // give a destination folder whose content is complete its source's times
};
using enum CopyJobType;

struct CopyJob {
    CopyJob() = default;
    CopyJob(CopyJobType type, std::string source, std::string dest, FolderRef folder = {}, FolderRef subfolder = {})
        : m_type(type),
          m_strSource(std::move(source)),
          m_strDest(std::move(dest)),
          m_pFolder(std::move(folder)),
          m_pSubfolder(std::move(subfolder)) {}

    CopyJobType m_type = JobEnterDir;
    std::string m_strSource;
    std::string m_strDest;
    // The folder the job works in (folder_node.h): the job waits until it is
    // ready and holds it until done. Empty for a job queued on its own.
    FolderRef m_pFolder;
    // JobMakeDir, JobEnterDir, JobFolderTimes: the folder made, entered or
    // timed, which the job holds too.
    FolderRef m_pSubfolder;
};

class JobQueue {
public:
    // Some 4,096 jobs of about 160 bytes: well under a megabyte, and far
    // more than the copy thread can take while the scanner refills it.
    static constexpr std::size_t kDefaultWindow = 4096;

    explicit JobQueue(std::size_t window = kDefaultWindow);

    // Appends a copy of `job`, first waiting while the window is full. False,
    // with nothing appended, when the run stopped or the queue was closed
    // before there was room.
    bool AppendJob(const CopyJob& job);
    // Moves the head job into `job`; false when the queue is empty.
    bool TakeJob(CopyJob& job);
    // Waits until a job is appended or `timeout` has passed, whichever comes
    // first; returns at once when a job is queued.
    void WaitForJob(std::chrono::milliseconds timeout);
    // The same without a bound: until a job is appended or the waiters are
    // woken (WakeWaiters, Close).
    void WaitForJob();
    // Ends every wait for a job at once, so a waiter can see that no job will
    // follow; a producer waiting for room goes on waiting.
    void WakeWaiters();
    // The run stops: a producer waiting for room returns false at once, and
    // so does every later append that would wait, until Clear(); every wait
    // for a job ends.
    void Stop();
    // The consumer is gone: a producer waiting for room returns false at
    // once, and so does every later append, until Clear().
    void Close();
    // Empties the queue and opens it again.
    void Clear();
    std::size_t Size() const;

    // The most jobs the queue holds at once, at least 1. Set while no run
    // uses the queue.
    void SetWindow(std::size_t window);
    std::size_t Window() const;
    // Whether the queue holds a whole window of jobs: the next append waits.
    // Without a lock; a moment later it may hold otherwise.
    bool IsFull() const { return m_bFull.load(std::memory_order_relaxed); }

    // For tests that must act only once a thread waits here, so that what
    // they do meets the wait rather than comes before it. Each blocks until
    // its state holds (true) or `limit` has passed (false).
    // A worker waits for a job on an empty queue.
    bool AwaitIdleConsumer(std::chrono::milliseconds limit) const;
    // A producer waits for room at the full window.
    bool AwaitBlockedProducer(std::chrono::milliseconds limit) const;

private:
    void NoteSize() { m_bFull.store(m_jobs.size() >= m_nWindow, std::memory_order_relaxed); }

    mutable std::mutex m_jobLock;     // guards every member below but m_bFull
    std::condition_variable m_appended;
    std::condition_variable m_roomMade;
    mutable std::condition_variable m_waitBegun;  // a consumer or a producer began to wait
    std::deque<CopyJob> m_jobs;
    std::size_t m_nWindow;
    int m_nProducersWaiting = 0;
    int m_nConsumersWaiting = 0;
    bool m_bWoken = false;
    bool m_bClosed = false;
    bool m_bStopped = false;
    std::atomic<bool> m_bFull{false};  // written under m_jobLock
};

}  // namespace tessik
