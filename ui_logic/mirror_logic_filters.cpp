// The folder pair's filter rules in the runs and previews the window starts.
#include "mirror_logic.h"

namespace tessik {

int CMirrorLogic::FilterCount(const std::string& source, const std::string& dest) const {
    if (m_pFilterStore == nullptr || source.empty() || dest.empty()) return 0;
    return CountRules(LoadPairFilters(*m_pFilterStore, source, dest));
}

bool CMirrorLogic::TakePairFilters(RunOptions& options) {
    if (m_pFilterStore == nullptr) return true;
    const std::vector<std::string> lines = LoadPairFilters(*m_pFilterStore, options.m_strSource, options.m_strDest);
    if (CountRules(lines) == 0) return true;
    // The editor stores only lists it understands; one changed by hand in
    // the settings may hold anything.
    const BuiltFilter built = BuildFilterFromLines(lines, "the filters of this folder pair");
    if (!built.m_strRefusal.empty()) {
        m_view.ShowMessage(built.m_strRefusal);
        return false;
    }
    options.m_pFilter = built.m_pFilter;
    return true;
}

}  // namespace tessik
