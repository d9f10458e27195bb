#pragma once
// A preview's plan in the window: the engine plans the run on its threads
// while the window's event loop goes on, and the actions are kept for the
// preview dialog.
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/mirror_engine.h"

namespace tessik {

// Keeps the first kKept actions a plan records and counts the rest, so that
// a plan of a huge tree cannot fill the memory. Thread-safe.
class CActionList : public IActionLog {
public:
    static constexpr std::size_t kKept = 20000;

    void Record(const RunAction& action) override;
    std::vector<RunAction> Actions() const;
    std::int64_t NotKept() const;

private:
    mutable std::mutex m_lock;  // guards the two members below
    std::vector<RunAction> m_actions;
    std::int64_t m_nNotKept = 0;
};

// Plans the run of `options` (its mode made Plan) on `engine`, which must be
// idle, and returns its report once both threads have ended; the window's
// events are handled meanwhile, so a stop request ends the wait early.
RunReport PlanAndWait(CMirrorEngine& engine, RunOptions options, IActionLog* log);

}  // namespace tessik
