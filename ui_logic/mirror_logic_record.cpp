// The window logic's part in the record of a run and in the notice at its
// end (run_records.h).
#include "mirror_logic.h"

namespace tessik {

void CMirrorLogic::EndRecord(const RunReport& result) {
    const ProgressSnapshot final = m_engine.Progress();
    m_record.End(result, final, m_bUserStop);
    m_view.ShowRecordLink(m_record.LastPath(), m_record.LastWarning());
    const RunEndFacts facts = FactsOfRunEnd(result, m_bUserStop, final, m_lastShown ? &*m_lastShown : nullptr);
    if (WantsNotice(facts, m_nNoticeAfterSeconds) && !m_view.IsActiveWindow())
        m_view.ShowNotice(
            NoticeOf(facts, m_request.m_strSource, m_request.m_strDest, m_record.LastPath(), m_runEndPhrases));
}

std::vector<RecordListing> CMirrorLogic::LastRuns(const std::string& source, const std::string& dest) const {
    return RecordsOfPair(m_record.m_strRunsFolder, source, dest, m_fnSamePath);
}

}  // namespace tessik
