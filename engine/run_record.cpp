/*
 * Writes one run's record as a text file and a JSON Lines twin under a shared name, with an
 * optional second copy of the text elsewhere. Open makes the files, writes both headers and
 * remembers the byte offsets of the fields that say the run is unfinished. Record then appends
 * each action, and Finish appends the closing part before it overwrites those fields in place. A
 * failed write goes through Fail, which closes only the file concerned, so the others carry on.
 * One mutex keeps the lines of several threads whole and shuts out actions once Finish has begun
 * to write.
 */
#include "run_record.h"

#include <ctime>

#include "progress_text.h"
#include "record_store.h"
#include "record_text.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

// The header's outcome is written this wide at the start, so that the end
// can write the outcome over it in place.
constexpr std::size_t kOutcomeWidth = 56;
// 34 characters, so the header pads it with 22 spaces to reach 56. Each text of OutcomeText must
// fit that width as well (the longest has 29), or mending would run over the newline and the lines
// after it.
constexpr const char* kNotFinished = "not finished (running, or cut off)";
// Runs in the same second get numbered names; past this many, none is made.
constexpr int kMaxSerial = 100;

// Only fills up: a text already longer than `width` comes back whole, not cut.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The value starts at column 14: "Outcome:" is 8 characters and gets 6 spaces. Open adds the same
// 14 to find the outcome's offset, so the two numbers must change together, and a name with its
// colon must stay within 14.
std::string Line(const char* name, const std::string& value) {
    return Padded(std::string(name) + ":", 14) + value + "\n";
}

// Zero takes the plural form: "0 files copied", "1 file copied".
std::string Plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// An empty result is a valid setting: Open then keeps nothing in a runs folder.
std::string DefaultRunsFolder() {
    const std::string state = ProgramStateFolder();
    return state.empty() ? std::string() : JoinPath(state, "runs");
}

RecordOptions RecordOptionsOf(const RunOptions& options) {
    RecordOptions list;
    const auto yesNo = [](bool value) { return std::string(value ? "yes" : "no"); };
    list.emplace_back("delete extra entries", yesNo(options.m_bDeleteExtra));
    list.emplace_back("copy security", yesNo(options.m_bCopySecurity));
    if (!options.m_strBackupDir.empty()) list.emplace_back("backup folder", options.m_strBackupDir);
    // Zero is a real limit and is listed; a negative value means that no limit was set, and the
    // entry is left out.
    if (options.m_nMaxDelete >= 0) list.emplace_back("max delete", std::to_string(options.m_nMaxDelete));
    if (options.m_nModifyWindow != 0) list.emplace_back("modify window", std::to_string(options.m_nModifyWindow));
    list.emplace_back("workers", options.m_nJobs == 0 ? std::string("automatic") : std::to_string(options.m_nJobs));
    list.emplace_back("flush at end", yesNo(options.m_bSyncAtEnd));
    return list;
}

// The order of the tests decides. A run that went to its end counts as finished even when a stop
// was asked for too late to matter, and a thread error or a lost destination outweighs a stop:
// with stopAsked and m_bDestGone both true the outcome is Failed.
RecordOutcome OutcomeOf(const RunReport& report, bool stopAsked) {
    if (report.m_end == RunEnd::Completed)
        return report.LeftSomethingOut() ? RecordOutcome::FinishedLeavingOut : RecordOutcome::Finished;
    if (!report.m_strThreadError.empty() || report.m_bDestGone) return RecordOutcome::Failed;
    return stopAsked ? RecordOutcome::Stopped : RecordOutcome::Failed;
}

const char* OutcomeText(RecordOutcome outcome) {
    switch (outcome) {
        case RecordOutcome::Finished: return "finished";
        case RecordOutcome::FinishedLeavingOut: return "finished, some items left out";
        case RecordOutcome::Stopped: return "stopped by the user";
        case RecordOutcome::Failed: return "ended by a failure";
    }
    // Reached only by a value outside the enumeration. A new outcome needs a case here and in
    // OutcomeWord, and a text no longer than kOutcomeWidth.
    return "?";
}

// These words are the "outcome" field of the JSON end object, which scripts compare against, so
// changing one changes the format.
const char* OutcomeWord(RecordOutcome outcome) {
    switch (outcome) {
        case RecordOutcome::Finished: return "finished";
        case RecordOutcome::FinishedLeavingOut: return "left_out";
        case RecordOutcome::Stopped: return "stopped";
        case RecordOutcome::Failed: return "failed";
    }
    return "?";
}

std::unique_ptr<CRunRecord> CRunRecord::Open(const RecordSettings& settings, const std::string& program,
                                             const std::string& source, const std::string& dest,
                                             const RecordOptions& options) {
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<CRunRecord> record(new CRunRecord());
    CRunRecord& r = *record;
    // One reading of the clock serves the file names, the pruning and both "started" fields, so
    // they cannot disagree.
    r.m_tStart = static_cast<TimeValue>(std::time(nullptr));
    r.m_strSource = source;

    if (!settings.m_strRunsFolder.empty()) {
        const std::string& folder = settings.m_strRunsFolder;
        // Without the folder there is neither text nor twin, but the extra text below is still
        // tried.
        if (const SysStatus made = CreateFolderPath(folder); !made.ok()) {
            r.Fail(r.m_text, folder, made.code());
        } else {
            // Both files must be new under the same stem. If number 1 has its .txt taken and
            // number 2 its .jsonl, the record gets number 3. The loop ends once m_text stays open.
            for (int serial = 1; serial <= kMaxSerial && !r.m_text.IsOpen(); ++serial) {
                const std::string stem = RecordStem(r.m_tStart, dest, serial);
                const std::string text = JoinPath(folder, stem + ".txt");
                const std::string json = JoinPath(folder, stem + ".jsonl");
                if (const SysStatus opened = r.m_text.Open(text, CRecordFile::Create::New); !opened.ok()) {
                    // Only a taken name is worth another number; other errors end the attempt with
                    // a warning.
                    if (opened.kind() == FailureKind::Exists) continue;
                    r.Fail(r.m_text, text, opened.code());
                    break;
                }
                if (const SysStatus opened = r.m_json.Open(json, CRecordFile::Create::New); !opened.ok()) {
                    // A text without its twin is not kept. Closing it also matters to the loop,
                    // whose condition would otherwise see m_text open and stop before the next
                    // number.
                    r.m_text.Close();
                    (void)DeleteFile(text);
                    if (opened.kind() == FailureKind::Exists) continue;
                    r.Fail(r.m_json, json, opened.code());
                    break;
                }
                // Set only once both files are open, so TextPath and JsonPath are either both
                // empty or both name a file that was made.
                r.m_strTextPath = text;
                r.m_strJsonPath = json;
            }
            // The new record counts among those kept.
            PruneRecords(folder, settings.m_nMaxRuns, settings.m_nMaxDays, r.m_tStart);
        }
    }
    if (!settings.m_strExtraTextPath.empty()) {
        // A log inside the destination would be deleted by the purge as an
        // extra entry, or stand in place of a copy the run takes as done.
        const std::string logFolder(ParentFolder(settings.m_strExtraTextPath));
        // An empty log folder is compared as the current folder. With no destination there is
        // nothing to compare, and the log counts as outside.
        const FolderRelation where = dest.empty() ? FolderRelation::Distinct
                                                  : RelateFolders(logFolder.empty() ? "." : logFolder, dest);
        // Tested before the file is opened, since Create::Replace would already make or empty a
        // file in the destination. For a destination /b, both /b/run.log and /b/logs/run.log are
        // turned down; /run.log is accepted.
        if (where == FolderRelation::Same || where == FolderRelation::FirstInsideSecond) {
            if (r.m_strWarning.empty())
                r.m_strWarning = "the record of this run cannot be written to " +
                                 RecordText(settings.m_strExtraTextPath) +
                                 ": it lies inside the destination folder; the run goes on without it";
        } else if (const SysStatus opened = r.m_extraText.Open(settings.m_strExtraTextPath, CRecordFile::Create::Replace);
                   opened.ok()) {
            // Kept for later warnings by AppendText and Finish; it stays empty when the file was
            // not opened.
            r.m_strExtraPath = settings.m_strExtraTextPath;
        } else {
            r.Fail(r.m_extraText, settings.m_strExtraTextPath, opened.code());
        }
    }

    // The whole header is put together first and then appended to both text files, which start
    // empty, so one outcome offset fits both.
    std::string text = "Tessik run record\n";
    text += Line("Program", program);
    text += Line("Source", RecordText(source));
    text += Line("Destination", RecordText(dest));
    // RecordText escapes control bytes, so a newline in a backup folder's name cannot split the
    // header line.
    std::string optionText;
    for (const auto& [name, value] : options)
        optionText += (optionText.empty() ? "" : "; ") + name + ": " + RecordText(value);
    text += Line("Options", optionText);
    text += Line("Started", LocalTimeText(r.m_tStart));
    // Must be taken before the Outcome line is added: with 300 bytes so far, the outcome begins at
    // 314.
    const std::uint64_t outcomeAt = text.size() + 14;  // past "Outcome:" and its padding
    text += Line("Outcome", Padded(kNotFinished, kOutcomeWidth));
    text += "\nActions:\n";
    r.m_nTextOutcomeAt = outcomeAt;

    // "finished" is the last field of this object, so the size of the string just before its value
    // is the offset to mend. The object must stay the first line of the file for that offset to
    // hold.
    std::string json = "{\"type\": \"run\", \"program\": " + JsonString(program) + ", " +
                       JsonPathField("source", source) + ", " + JsonPathField("dest", dest) + ", \"options\": {";
    bool first = true;
    for (const auto& [name, value] : options) {
        json += (first ? "" : ", ") + JsonString(name) + ": " + JsonString(RecordText(value));
        first = false;
    }
    json += "}, \"started\": " + JsonString(UtcTimeText(r.m_tStart)) + ", \"finished\": ";
    r.m_nJsonFinishedAt = json.size();
    json += "false}";

    // No other thread knows the record yet; the lock is taken because the append helpers expect
    // their caller to hold it.
    std::lock_guard lock(r.m_lock);
    r.AppendText(text);
    r.AppendJson(json);
    return record;
}

// The first failure words the warning, and later ones only close their file. Once TakeWarning has
// handed a warning out, m_bWarned keeps further ones from being stored.
void CRunRecord::Fail(CRecordFile& file, const std::string& path, int code) {
    file.Close();
    if (m_strWarning.empty() && !m_bWarned)
        m_strWarning = "the record of this run cannot be written to " + RecordText(path) + ": " +
                       SystemErrorText(code) + "; the run goes on without it";
}

// A file that is closed, whether never opened or given up by Fail, is skipped, and a failure in
// one does not keep the text from the other.
void CRunRecord::AppendText(const std::string& text) {
    for (auto [file, path] : {std::pair{&m_text, &m_strTextPath}, std::pair{&m_extraText, &m_strExtraPath}}) {
        if (!file->IsOpen()) continue;
        if (const SysStatus written = file->Append(text); !written.ok()) Fail(*file, *path, written.code());
    }
}

// Adds the newline itself, unlike AppendText: callers pass one object without a line end.
void CRunRecord::AppendJson(const std::string& line) {
    if (!m_json.IsOpen()) return;
    if (const SysStatus written = m_json.Append(line + "\n"); !written.ok()) Fail(m_json, m_strJsonPath, written.code());
}

void CRunRecord::Record(const RunAction& action) {
    std::string json = "{\"type\": \"action\", \"action\": " + JsonString(ActionWord(action.m_kind)) + ", " +
                       JsonPathField("path", action.m_strPath) + ", \"folder\": " +
                       (action.m_bFolder ? "true" : "false");
    // Other kinds carry no "size" field at all, so a reader must not take its absence for a size
    // of 0.
    if (action.m_kind == ActionKind::Copy || action.m_kind == ActionKind::Update ||
        action.m_kind == ActionKind::Backup)
        json += ", \"size\": " + std::to_string(action.m_nSize);
    if (action.m_kind == ActionKind::Backup) json += ", " + JsonPathField("backup", action.m_strBackupPath);
    if (action.m_kind == ActionKind::Move) json += ", " + JsonPathField("moved_from", action.m_strMovedFrom);
    json += "}";
    // Both lines are built before the lock is taken, so workers wait for each other only while
    // writing. Appending both under one lock keeps the text and its twin in the same order.
    const std::string line = RecordActionLine(action) + "\n";
    std::lock_guard lock(m_lock);
    if (m_bFinished) return;
    AppendText(line);
    AppendJson(json);
}

void CRunRecord::Finish(const RunReport& report, const ProgressSnapshot& final, bool stopAsked) {
    const TimeValue end = static_cast<TimeValue>(std::time(nullptr));
    const RecordOutcome outcome = OutcomeOf(report, stopAsked);

    std::string text;
    std::vector<std::string> json;
    // Adds one entry to the text and to the JSON list together, so that the two stay in step.
    const auto passedOver = [&](const std::string& path, bool folder, const std::string& reason) {
        text += "passed over " + RecordText(path) + (folder ? "/" : "") + ": " + reason + "\n";
        json.push_back("{\"type\": \"passed_over\", " + JsonPathField("path", path) + ", \"folder\": " +
                       (folder ? "true" : "false") + ", \"reason\": " + JsonString(reason) + "}");
    };
    // Reads like the other entries in the text, but the JSON has its own type with the error
    // number, so the helper above does not serve.
    for (const UnreadableDir& dir : report.m_unreadableDirs) {
        const std::string reason = "the folder cannot be read: " + SystemErrorText(dir.m_nError);
        text += "passed over " + RecordText(dir.m_strPath) + "/: " + reason + "\n";
        json.push_back("{\"type\": \"unreadable_folder\", " + JsonPathField("path", dir.m_strPath) +
                       ", \"error\": " + std::to_string(dir.m_nError) + ", \"reason\": " + JsonString(reason) + "}");
    }
    for (const std::string& path : report.m_specialFiles)
        passedOver(path, false, "FIFOs, sockets and devices are not copied");
    for (const std::string& path : report.m_passedOverItems) {
        // These words stand unless a refused entry has the same path. The search does not stop at
        // a match, so the last one gives the reason.
        std::string reason = "passed over at a question, or with a folder that was";
        for (const RefusedEntry& refused : report.m_refusedEntries)
            if (refused.m_strPath == path) reason = RecordText(refused.m_strReason);
        passedOver(path, false, reason);
    }
    // The heading goes in front only when something was listed, and before the notes are added,
    // which would otherwise come under it.
    if (!text.empty()) text = "\nPassed over:\n" + text;
    if (!report.m_destNotes.empty() || !report.m_strThreadError.empty()) {
        text += "\nNotes:\n";
        for (const std::string& note : report.m_destNotes) {
            text += RecordText(note) + "\n";
            json.push_back("{\"type\": \"note\", \"text\": " + JsonString(RecordText(note)) + "}");
        }
        if (!report.m_strThreadError.empty()) {
            text += RecordText(report.m_strThreadError) + "\n";
            json.push_back("{\"type\": \"note\", \"text\": " + JsonString(RecordText(report.m_strThreadError)) + "}");
        }
    }

    const ActionTotals& t = report.m_totals;
    const std::int64_t deleted = t.m_nFilesToDelete + t.m_nFoldersToDelete;
    // Special files and unreadable folders are added to the report's own count: 2 passed over, 1
    // socket and 1 unreadable folder give 4.
    const std::int64_t passedCount = report.m_nPassedOver + static_cast<std::int64_t>(report.m_specialFiles.size() +
                                                                                     report.m_unreadableDirs.size());
    const std::int64_t bytes = std::max<std::int64_t>(final.m_nBytesCopied, 0);
    std::string work = Plural(t.m_nFoldersToMake, "folder made", "folders made") + ", " +
                       Plural(t.m_nFilesToCopy, "file copied", "files copied") + ", " +
                       Plural(deleted, "entry deleted", "entries deleted");
    // Moves are mentioned only when there were some; the JSON end object gives these counts even
    // when they are 0.
    if (t.m_nMoved > 0) work += ", " + Plural(t.m_nMoved, "entry moved", "entries moved");
    if (t.m_nMovedToBackup > 0) work += ", " + std::to_string(t.m_nMovedToBackup) + " moved to the backup folder";
    work += ", " + std::to_string(passedCount) + " passed over, " + FormatByteCount(bytes) + " copied";

    text += "\n";
    text += Line("Ended", LocalTimeText(end) + " (" + FormatTimeText(final.m_nElapsedSeconds) + ")");
    text += Line("Outcome", OutcomeText(outcome));
    text += Line("Counters", "checked " + std::to_string(report.m_nChecked) + ", to copy " +
                                 std::to_string(report.m_nToCopy) + ", copied " + std::to_string(report.m_nCopied));
    text += Line("Work", work);
    text += "End of record.\n";

    // Added after all the others, so that it becomes the last object of the file.
    json.push_back("{\"type\": \"end\", \"outcome\": " + JsonString(OutcomeWord(outcome)) +
                   ", \"ended\": " + JsonString(UtcTimeText(end)) +
                   ", \"seconds\": " + std::to_string(final.m_nElapsedSeconds) +
                   ", \"checked\": " + std::to_string(report.m_nChecked) +
                   ", \"to_copy\": " + std::to_string(report.m_nToCopy) +
                   ", \"copied\": " + std::to_string(report.m_nCopied) +
                   ", \"bytes_copied\": " + std::to_string(bytes) +
                   ", \"folders_made\": " + std::to_string(t.m_nFoldersToMake) +
                   ", \"files_copied\": " + std::to_string(t.m_nFilesToCopy) +
                   ", \"deleted\": " + std::to_string(deleted) +
                   ", \"moved\": " + std::to_string(t.m_nMoved) +
                   ", \"moved_to_backup\": " + std::to_string(t.m_nMovedToBackup) +
                   ", \"passed_over\": " + std::to_string(passedCount) + "}");

    std::lock_guard lock(m_lock);
    if (m_bFinished) return;
    // Set under the lock that Record checks it under, so no worker's line can land after the
    // closing lines, and a second Finish writes nothing.
    m_bFinished = true;
    AppendText(text);
    for (const std::string& line : json) AppendJson(line);
    // Only now does the header say the record is complete: a run killed
    // before this line keeps "not finished".
    const std::string mended = Padded(OutcomeText(outcome), kOutcomeWidth);
    // The padding wipes out the old words: "finished" alone would leave "finishedshed (running, or
    // cut off)".
    for (auto [file, path] : {std::pair{&m_text, &m_strTextPath}, std::pair{&m_extraText, &m_strExtraPath}}) {
        // A pipe or terminal given to --log-file cannot be mended; its end
        // lines tell the outcome.
        if (file->IsOpen()) (void)file->WriteAt(m_nTextOutcomeAt, mended);
    }
    // "true " has the five characters of "false"; the blank before the brace is allowed in JSON,
    // while a bare "true" would leave "truee}". If an earlier write closed the twin, its header
    // keeps false.
    if (m_json.IsOpen()) {
        if (const SysStatus mendedJson = m_json.WriteAt(m_nJsonFinishedAt, "true "); !mendedJson.ok())
            Fail(m_json, m_strJsonPath, mendedJson.code());
    }
    // Flushing comes after the mending, so that it covers the mended headers too.
    for (auto [file, path] : {std::pair{&m_text, &m_strTextPath}, std::pair{&m_json, &m_strJsonPath},
                              std::pair{&m_extraText, &m_strExtraPath}}) {
        if (file->IsOpen()) {
            if (const SysStatus flushed = file->Flush(); !flushed.ok()) Fail(*file, *path, flushed.code());
        }
        // Also reached for files that were never opened or that Fail has just closed, so Close has
        // to accept being called on those.
        file->Close();
    }
}

std::string CRunRecord::TakeWarning() {
    std::lock_guard lock(m_lock);
    // A call that finds no warning leaves m_bWarned unset, so a failure that comes later can still
    // be told.
    if (m_bWarned) return {};
    std::string warning = std::move(m_strWarning);
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    m_strWarning.clear();
    if (!warning.empty()) m_bWarned = true;
    return warning;
}

}  // namespace tessik
