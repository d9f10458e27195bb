/*
 * Links a window's runs to their record files: it finds the earlier records of a folder pair,
 * decides on and words the notice at a run's end, and holds the record of the run in progress.
 * CWindowRecord goes through Begin, the run, then End; the path and the warning outlive the
 * record, so they can be read after End and until the next Begin.
 */
#include "run_records.h"

#include "engine/record_store.h"
#include "platform/file_ops.h"

namespace tessik {

std::vector<RecordListing> RecordsOfPair(const std::string& runsFolder, const std::string& source,
                                         const std::string& dest, const SamePathFn& samePath, std::size_t most) {
    std::vector<RecordListing> listings;
    if (runsFolder.empty()) return listings;
    for (const RecordFileName& record : ListRecords(runsFolder)) {
        // `most` limits the matches, not the files looked at; once it is reached no further header
        // is read.
        if (listings.size() >= most) break;
        const std::string text = JoinPath(runsFolder, record.m_strStem + ".txt");
        const std::optional<RecordHeader> header = ReadRecordHeader(text);
        // A record whose header cannot be read is left out, as is one that matches only one of the
        // two folders.
        if (!header || !samePath(header->m_strSource, source) || !samePath(header->m_strDest, dest)) continue;
        listings.push_back({text, header->m_strStarted, header->m_strOutcome, header->m_bFinished});
    }
    return listings;
}

bool WantsNotice(const RunEndFacts& facts, int afterSeconds) {
    if (facts.m_kind == RunEndKind::FinishedLeavingOut || facts.m_kind == RunEndKind::EndedByFailure) return true;
    // The other endings go by time alone, and the limit itself is not enough: with `afterSeconds`
    // 60, a run of 60 seconds gives no notice, one of 61 does.
    return facts.m_nElapsedSeconds > afterSeconds;
}

RunNotice NoticeOf(const RunEndFacts& facts, const std::string& source, const std::string& dest,
                   const std::string& recordPath, const RunEndPhrases& phrases) {
    RunNotice notice;
    notice.m_strTitle = "Tessik: " + phrases.m_fnHeading(facts.m_kind);
    notice.m_strBody = source + " \xE2\x86\x92 " + dest + "\n" + RunEndLineText(facts, phrases);
    notice.m_strRecordPath = recordPath;
    return notice;
}

IActionLog* CWindowRecord::Begin(const RunOptions& run) {
    // Cleared before the early return, so a plan run or a window without a runs folder does not
    // show the previous run's path or warning.
    m_record.reset();
    m_strLastPath.clear();
    m_strWarning.clear();
    if (m_strRunsFolder.empty() || run.m_mode == RunMode::Plan) return nullptr;
    RecordSettings settings;
    settings.m_strRunsFolder = m_strRunsFolder;
    m_record = CRunRecord::Open(settings, m_strProgram, run.m_strSource, run.m_strDest, RecordOptionsOf(run));
    m_strLastPath = m_record->TextPath();
    m_strWarning = m_record->TakeWarning();
    // m_record keeps ownership: the pointer is good until End or the next Begin, so the run must
    // be done with it by then.
    return m_record.get();
}

void CWindowRecord::End(const RunReport& report, const ProgressSnapshot& final, bool stopAskedByUser) {
    if (!m_record) return;
    m_record->Finish(report, final, stopAskedByUser);
    // A warning from the opening is kept over one from the end, since the first usually explains
    // the second.
    if (std::string warning = m_record->TakeWarning(); !warning.empty() && m_strWarning.empty())
        m_strWarning = std::move(warning);
    m_record.reset();
}

}  // namespace tessik
