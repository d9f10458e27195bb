/*
 * Runs a plan under a nested event loop, which a timer ends once the engine reports the run
 * finished; CActionList collects actions under its mutex, so recording and reading may overlap.
 */
#include "run_plan.h"

#include <QEventLoop>
#include <QTimer>

namespace tessik {

void CActionList::Record(const RunAction& action) {
    std::lock_guard lock(m_lock);
    if (m_actions.size() < kKept)
        m_actions.push_back(action);
    else
        ++m_nNotKept;
}

std::vector<RunAction> CActionList::Actions() const {
    std::lock_guard lock(m_lock);
    return m_actions;
}

std::int64_t CActionList::NotKept() const {
    std::lock_guard lock(m_lock);
    return m_nNotKept;
}

RunReport PlanAndWait(CMirrorEngine& engine, RunOptions options, IActionLog* log) {
    options.m_mode = RunMode::Plan;
    options.m_pActionLog = log;
    engine.StartRun(options);
    // A plan that has already finished skips the loop and its first 20 ms wait.
    if (!engine.IsRunFinished()) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&engine, &loop] {
            if (engine.IsRunFinished()) loop.quit();
        });
        poll.start(20);
        loop.exec();
    }
    // Joined before the report is read.
    engine.JoinThreads();
    return engine.Report();
}

}  // namespace tessik
