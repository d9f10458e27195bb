#pragma once
// A preview's plan in a window: the actions the plan records, kept for the
// preview's list (both windows).
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/run_action.h"

namespace tessik {

// Keeps the first kKept actions a plan records and counts the rest, so that
// a plan of a huge tree cannot fill the memory. Thread-safe.
class CActionList : public IActionLog {
public:
    static constexpr std::size_t kKept = 20000;
    void Record(const RunAction& action) override;
    // Sorted by path (action_order.h).
    std::vector<RunAction> Actions() const;
    std::int64_t NotKept() const;

private:
    mutable std::mutex m_lock;  // guards the two members below
    std::vector<RunAction> m_actions;
    std::int64_t m_nNotKept = 0;
};

}  // namespace tessik
