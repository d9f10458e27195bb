// A run after a plan lists again only what the plan found work in, or what
// changed since the plan began (plan_promise.h). The plan notes each source
// folder whose listing gave it something to do or to say; the run leaves a
// folder that stands at both ends unlisted when the plan found its whole tree
// idle and neither side has been written since the plan began. A file
// rewritten in place between the plan and the run changes no folder's time:
// it is mirrored by the next run, as a file changed after a run's listing
// always is.
#include "run.h"
#include "platform/file_ops.h"
#include "platform/machine.h"

namespace tessik {
namespace {

char PathSeparator() { return JoinPath("a", "b")[1]; }

}  // namespace

void Run::NoteBusyFolder(const std::string& below) {
    if (m_bPlanOnly) m_planBuilder.NoteBusyFolder(below, PathSeparator());
}

void Run::NoteBusyParentOf(const std::string& dest) {
    if (!m_bPlanOnly) return;
    const std::string below = RelativeToDest(dest);
    const std::size_t cut = below.rfind(PathSeparator());
    m_planBuilder.NoteBusyFolder(below == "." || cut == std::string::npos ? std::string(".") : below.substr(0, cut),
                                 PathSeparator());
}

void Run::DecideIdleSkipping() {
    // Only a purge's plan has looked at every destination folder (for
    // entries to delete and an interrupted run's leftovers). A destination
    // that folds names or keeps local time is listed whole: its renames in
    // case alone and its shifted times are the scan's to find. A verify
    // slice wants every up-to-date file, and on a network file system the
    // server's clock need not be this machine's.
    m_bMaySkipIdle = !m_bPlanOnly && m_pPlan && m_pPlan->m_bKnowsBusyFolders && m_bDeleteExtra != 0 &&
                     !JoinsNames(m_destCaps) && !m_destCaps.m_bLocalTime && m_nSlicePercent == 0 &&
                     !IsOnNetworkFileSystem(m_strSource) && !IsOnNetworkFileSystem(m_strDest);
}

bool Run::SkipsIdleFolder(const std::string& below, TimeValue sourceTime, TimeValue destTime) {
    if (!m_bMaySkipIdle || !m_pPlan->FoundIdle(below)) return false;
    // Times are whole seconds: one written in the plan's first second counts
    // as written since.
    if (sourceTime >= m_pPlan->m_tPlanStart || destTime >= m_pPlan->m_tPlanStart) return false;
    m_bSkippedIdle = true;
    return true;
}

}  // namespace tessik
