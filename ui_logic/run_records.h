#pragma once
// The windows' part of the run records (engine/run_record.h): each real run
// of a window leaves its record in the user's runs folder; "Last runs..."
// lists the records of the folder pair in the fields, newest first; the end
// of a long or troubled run is told by a desktop notice while the window is
// not the active one, and the notice opens the record.
//
// Threads: GUI thread only (the record itself hears the engine's workers).
#include <memory>
#include <string>
#include <vector>

#include "engine/run_record.h"
#include "recent_list.h"
#include "run_end.h"

namespace tessik {

// One record of "Last runs...".
struct RecordListing {
    std::string m_strTextPath;
    std::string m_strStarted;  // as the record has it: "2026-12-26 02:54:30 +0100"
    std::string m_strOutcome;  // "finished", ..., "not finished (running, or cut off)"
    bool m_bFinished = false;
    bool operator==(const RecordListing&) const = default;
};

// The records of `runsFolder` whose source and destination are the pair's
// (compared as the recent lists compare folders), newest first, at most `most`.
std::vector<RecordListing> RecordsOfPair(const std::string& runsFolder, const std::string& source,
                                         const std::string& dest, const SamePathFn& samePath,
                                         std::size_t most = 100);

// What a desktop notice says, and the record it opens.
struct RunNotice {
    std::string m_strTitle;   // "Tessik: Finished, but some items were left out"
    std::string m_strBody;    // the pair, then the end-of-run line
    std::string m_strRecordPath;
    bool operator==(const RunNotice&) const = default;
};

// Whether a run that ended so calls for a notice: one that took longer than
// `afterSeconds`, or one that passed something over or ended by a failure.
// A run the user stopped was seen to end.
bool WantsNotice(const RunEndFacts& facts, int afterSeconds);

RunNotice NoticeOf(const RunEndFacts& facts, const std::string& source, const std::string& dest,
                   const std::string& recordPath, const RunEndPhrases& phrases);

// The record of the current or last run of a window.
class CWindowRecord {
public:
    // The runs folder; empty keeps no record (the window logic's tests).
    std::string m_strRunsFolder;
    // The front end as the record names it.
    std::string m_strProgram = "Tessik";

    // Opens the record of a run about to start with `run`; the log to give
    // the run (null when no record is kept).
    IActionLog* Begin(const RunOptions& run);
    // Writes the record's end (nothing when none was begun).
    void End(const RunReport& report, const ProgressSnapshot& final, bool stopAskedByUser);
    // The text of the last run's record; empty when it has none.
    const std::string& LastPath() const { return m_strLastPath; }
    // Why the last record could not be written; empty when it could.
    const std::string& LastWarning() const { return m_strWarning; }

private:
    std::unique_ptr<CRunRecord> m_record;
    std::string m_strLastPath;
    std::string m_strWarning;
};

}  // namespace tessik
