#pragma once
// The first-in first-out queue of jobs between the scan thread (producer)
// and the copy thread (consumer). Thread-safe: any thread may call any member.
#include <chrono>
#include <condition_variable>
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
    void AppendJob(const CopyJob& job);
    // Moves the head job into `job`; false when the queue is empty.
    bool TakeJob(CopyJob& job);
    // Waits until a job is appended or `timeout` has passed, whichever comes
    // first; returns at once when a job is queued.
    void WaitForJob(std::chrono::milliseconds timeout);
    // Ends every wait at once, so a waiter can see that no job will follow.
    void WakeWaiters();
    void Clear();

private:
    std::mutex m_jobLock;             // guards m_jobs
    std::condition_variable m_appended;
    std::deque<CopyJob> m_jobs;       // guarded by m_jobLock
    bool m_bWoken = false;            // guarded by m_jobLock
};

}  // namespace tessik
