#include "scan_pool.h"

namespace tessik {

bool ScanPool::Offer(ScanTask& task) {
    {
        std::lock_guard lock(m_lock);
        if (m_nIdle <= static_cast<int>(m_tasks.size())) return false;
        m_tasks.push_back(std::move(task));
    }
    m_changed.notify_one();
    return true;
}

void ScanPool::Begin() {
    std::lock_guard lock(m_lock);
    ++m_nBusy;
}

void ScanPool::Reset() {
    std::lock_guard lock(m_lock);
    m_tasks.clear();
    m_nBusy = 0;
    m_nIdle = 0;
}

void ScanPool::Wake() {
    {
        // Taken so the wake cannot fall between a waiter's test and its wait.
        std::lock_guard lock(m_lock);
    }
    m_changed.notify_all();
}

}  // namespace tessik
