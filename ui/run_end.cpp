/*
 * Sorts a run's end into one kind: completion is tested first, then a thread error, which outranks
 * a user's stop.
 */
#include "run_end.h"

namespace tessik {

RunEndKind KindOfRunEnd(const RunReport& report, bool stopAskedByUser) {
    if (report.m_end == RunEnd::Completed)
        return report.LeftSomethingOut() ? RunEndKind::FinishedLeavingOut : RunEndKind::Finished;
    if (!report.m_strThreadError.empty()) return RunEndKind::EndedByFailure;
    return stopAskedByUser ? RunEndKind::StoppedByUser : RunEndKind::EndedByFailure;
}

}  // namespace tessik
