/*
 * Collects a plan's actions under a mutex and hands out a sorted copy, leaving the stored order as
 * recorded.
 */
#include "action_list.h"

#include "action_order.h"

namespace tessik {

void CActionList::Record(const RunAction& action) {
    std::lock_guard lock(m_lock);
    if (m_actions.size() < kKept)
        m_actions.push_back(action);
    else
        ++m_nNotKept;
}

std::vector<RunAction> CActionList::Actions() const {
    std::vector<RunAction> actions;
    {
        std::lock_guard lock(m_lock);
        actions = m_actions;
    }
    // Sorted after the lock is released, so a recording thread waits only for the copy.
    SortByPath(actions);
    return actions;
}

std::int64_t CActionList::NotKept() const {
    std::lock_guard lock(m_lock);
    return m_nNotKept;
}


}  // namespace tessik
