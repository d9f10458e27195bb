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

}  // namespace tessik
