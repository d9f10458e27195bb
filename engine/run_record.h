#pragma once
// The record of a real run, kept in the user's runs folder: a text a person
// reads (NAME.txt) and a JSON Lines twin for scripts (NAME.jsonl), both
// written as the run goes, one append per action, so that a run that is
// killed leaves what it did up to then.
//
// How a reader tells a record that was never finished: the text's header
// line "Outcome:" says "not finished" and is mended in place only when the
// end is written, which also adds the closing lines ("Ended:" ... "End of
// record."); the JSON twin's first object says "finished": false until then
// and its last object is {"type": "end", ...} only once the run has ended.
//
// Names: each record file is named by the run's start time (UTC, so that the
// names sort by time) and the destination folder's own name, made safe
// (record_names.h). Paths in the text are as a person reads them, any byte
// that is not UTF-8 or a control byte written \xNN, a backslash that would
// read as such an escape written \x5C; in JSON a path is a string of the
// same text, and a path that is not valid UTF-8 also gets a second field
// (NAME_hex) holding its raw bytes in hex.
//
// A record that cannot be written (a full disk, a state folder that cannot
// be made) never holds the run up: it stops writing and keeps one warning
// for its front end to show.
//
// Threads: Open, Finish and TakeWarning on the front end's thread; Record
// on the copy workers' threads, from several at once (IActionLog).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "progress_snapshot.h"
#include "run_action.h"
#include "run_options.h"
#include "run_report.h"
#include "platform/file_status.h"
#include "platform/record_file.h"

namespace tessik {

// Where records go and how many are kept.
struct RecordSettings {
    // The runs folder; empty: none kept there (only m_strExtraTextPath).
    std::string m_strRunsFolder;
    // A second copy of the text (--log-file), made or emptied; none when empty.
    std::string m_strExtraTextPath;
    // The runs folder keeps at most this many records, none older than
    // m_nMaxDays; the oldest go when a new record is made.
    int m_nMaxRuns = 100;
    int m_nMaxDays = 90;
};

// The runs folder of the user's state folder (ProgramStateFolder); empty
// when the system names none.
std::string DefaultRunsFolder();

// The options of a run as its record lists them: a name and a value each.
using RecordOptions = std::vector<std::pair<std::string, std::string>>;
RecordOptions RecordOptionsOf(const RunOptions& options);

// How a run ended, as its record says it.
enum class RecordOutcome {
    Finished,            // went to its end, nothing left out
    FinishedLeavingOut,  // went to its end, something passed over or not read
    Stopped,             // stopped by the user (EXIT, an interrupt)
    Failed,              // ended by a failure (an answer that ends it, a lost destination)
};
RecordOutcome OutcomeOf(const RunReport& report, bool stopAsked);
// "finished", "finished, some items left out", "stopped by the user",
// "ended by a failure": the text's words; the JSON's are one word each.
const char* OutcomeText(RecordOutcome outcome);
const char* OutcomeWord(RecordOutcome outcome);

class CRunRecord : public IActionLog {
public:
    // The opening lines of the record of a run that starts now (the start
    // time is read here). `program` names the front end ("tessik-mirror
    // 1.2.0"). Never null; a record that could not be made keeps its
    // warning and writes nothing.
    static std::unique_ptr<CRunRecord> Open(const RecordSettings& settings, const std::string& program,
                                            const std::string& source, const std::string& dest,
                                            const RecordOptions& options);
    ~CRunRecord() override = default;

    void Record(const RunAction& action) override;
    // The end: what was passed over, the notes, the outcome and the
    // counters; the header is mended to say the record is complete. Once.
    void Finish(const RunReport& report, const ProgressSnapshot& final, bool stopAsked);

    // The record's text file in the runs folder; empty when none was made.
    const std::string& TextPath() const { return m_strTextPath; }
    const std::string& JsonPath() const { return m_strJsonPath; }
    // Why (part of) the record could not be written, once; empty otherwise.
    std::string TakeWarning();

private:
    CRunRecord() = default;
    // Appends to every open file of the record; a failure closes that file
    // and keeps the warning. Callers hold m_lock.
    void AppendText(const std::string& text);
    void AppendJson(const std::string& line);
    void Fail(CRecordFile& file, const std::string& path, int code);

    std::mutex m_lock;  // guards everything below
    CRecordFile m_text;
    CRecordFile m_json;
    CRecordFile m_extraText;
    std::string m_strTextPath;
    std::string m_strJsonPath;
    std::string m_strExtraPath;
    // Where the mended parts of the headers begin.
    std::uint64_t m_nTextOutcomeAt = 0;
    std::uint64_t m_nJsonFinishedAt = 0;
    TimeValue m_tStart = 0;
    std::string m_strSource;
    bool m_bFinished = false;
    std::string m_strWarning;
    bool m_bWarned = false;
};

// Sends each action to every log it holds, in turn. As thread-safe as they are.
class CActionLogFanOut : public IActionLog {
public:
    void Add(IActionLog* log) {
        if (log != nullptr) m_logs.push_back(log);
    }
    void Record(const RunAction& action) override {
        for (IActionLog* log : m_logs) log->Record(action);
    }
    bool Empty() const { return m_logs.empty(); }

private:
    std::vector<IActionLog*> m_logs;
};

}  // namespace tessik
