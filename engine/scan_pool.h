#pragma once
// The scan threads of a run that lists subtrees side by side: a scan thread
// walks its subtree depth first as a lone scanner does, and hands a
// subfolder to a scan thread that waits for work instead of entering it
// itself. Hand-offs happen only while a thread waits, so the folders handed
// over (each with its open handles) stay as few as the threads.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>

#include "folder_node.h"
#include "platform/folder.h"

namespace tessik {

struct ScanTask {
    CFolder m_source;
    CFolder m_dest;  // open only when the destination folder stood
    std::string m_strSource;
    std::string m_strDest;
    FolderRef m_pFolder;
};

class ScanPool {
public:
    // Takes `task` for another thread when one waits for work; false (and
    // `task` untouched) when the caller should scan the folder itself.
    bool Offer(ScanTask& task);
    // Marks the calling thread as scanning (before its first folder).
    void Begin();
    // Makes the pool ready for a run's scan threads: nothing handed over,
    // nobody counted. Only while no scan thread uses it.
    void Reset();
    // Wakes the threads waiting in Next, to look at their stop test again.
    void Wake();
    // The calling thread's folder is done: waits for a handed-off folder
    // and returns true with it in `task`, or false once no thread scans and
    // nothing waits (or `stopped` says so).
    template <class Stopped>
    bool Next(ScanTask& task, Stopped stopped);

private:
    std::mutex m_lock;  // guards every member below
    std::condition_variable m_changed;
    std::deque<ScanTask> m_tasks;
    int m_nBusy = 0;
    int m_nIdle = 0;
};

template <class Stopped>
bool ScanPool::Next(ScanTask& task, Stopped stopped) {
    std::unique_lock lock(m_lock);
    --m_nBusy;
    if (m_nBusy == 0 && m_tasks.empty()) m_changed.notify_all();
    ++m_nIdle;
    for (;;) {
        if (!m_tasks.empty()) {
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            --m_nIdle;
            ++m_nBusy;
            return true;
        }
        if (m_nBusy == 0 || stopped()) {
            --m_nIdle;
            m_changed.notify_all();
            return false;
        }
        // A stop wakes every waiter (Wake).
        m_changed.wait(lock);
    }
}

}  // namespace tessik
