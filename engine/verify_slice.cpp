// The verify slice: once every job of a run is done, the copy thread
// compares the content of a share of the files the scan found up to date,
// those checked longest ago first, so that the whole mirror is compared
// every 100/PERCENT runs and damage that keeps size and time (bit rot, a
// disk that returns other bytes) comes to light. The dates live in the
// user's state folder (check_dates.h), never in the destination.
#include <algorithm>
#include <ctime>
#include <functional>

#include "check_dates.h"
#include "failure_text.h"
#include "run.h"
#include "up_to_date.h"
#include "platform/sys_status.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/resolved_path.h"

namespace tessik {

namespace {

using NoteFn = std::function<void(const std::string&)>;

// The dates of the last checks from `file`, for the destination `destKey`;
// none, the reason noted, when it cannot be read or was damaged.
CheckDates ReadSliceDates(const std::string& file, const std::string& destKey, const NoteFn& note) {
    std::string text;
    bool missing = false;
    if (const SysStatus read = ReadCheckDatesFile(file, text, missing); !read.ok()) {
        note("The record of content checks " + file + " cannot be read (" + read.text() +
             "); this run starts it afresh.");
        return {};
    }
    if (missing) return {};
    if (std::optional<CheckDates> read = ParseCheckDates(text, destKey)) return std::move(*read);
    note("The record of content checks " + file + " was damaged; this run starts it afresh.");
    return {};
}

// Writes the dates of the files the scan found up to date (`relatives`) to
// `file`: a file gone or copied anew comes back as one never checked.
void KeepSliceDates(const std::string& file, const std::string& destKey, const std::vector<std::string>& relatives,
                    const CheckDates& dates, const NoteFn& note) {
    CheckDates kept;
    for (const std::string& relative : relatives) {
        if (const auto found = dates.find(relative); found != dates.end()) kept.emplace(*found);
    }
    if (const SysStatus written = WriteCheckDatesFile(file, CheckDatesText(destKey, kept)); !written.ok()) {
        note("The record of content checks " + file + " cannot be written (" + written.text() +
             "); the next run checks the same files again.");
    }
}

}  // namespace

bool Run::RunVerifySlice(Worker& worker) {
    std::vector<std::string> relatives;  // below both roots
    {
        std::lock_guard lock(m_sliceLock);
        relatives.swap(m_sliceCandidates);
    }
    const std::string destKey = ResolvedFolderPath(m_strDest).value_or(m_strDest);
    const NoteFn note = [this](const std::string& text) {
        std::lock_guard lock(m_reportLock);
        m_strCheckDatesNote = text;
    };
    CheckDates dates;
    if (!m_strCheckDatesFile.empty()) dates = ReadSliceDates(m_strCheckDatesFile, destKey, note);

    const std::vector<std::string> slice = PickSlice(relatives, dates, m_nSlicePercent);
    // Later than every date the record holds, whatever the clock says: two
    // runs within one second, or a clock set back, still rotate the slice.
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    for (const auto& entry : dates) now = std::max(now, entry.second + 1);

    bool goOn = true;
    for (const std::string& relative : slice) {
        if (m_bStopped != 0) break;
        const SliceStep step = VerifySliceFile(worker, relative, dates, now);
        if (step == SliceStep::Next) continue;
        goOn = step != SliceStep::EndRun;
        break;
    }
    worker.CloseFolders();
    if (!m_strCheckDatesFile.empty()) KeepSliceDates(m_strCheckDatesFile, destKey, relatives, dates, note);
    return goOn;
}

Run::SliceStep Run::VerifySliceFile(Worker& worker, const std::string& relative, CheckDates& dates,
                                    std::int64_t now) {
    const std::string source = JoinPath(m_strSource, relative);
    const std::string dest = JoinPath(m_strDest, relative);
    SetFileText(dest);
    std::string sourceName;
    std::string destName;
    const CFolder* sourceFolder = worker.Source().OpenParent(source, sourceName).value_or(nullptr);
    if (sourceFolder == nullptr) return SliceStep::Next;
    const CFolder* destFolder = worker.Dest().OpenParent(dest, destName).value_or(nullptr);
    if (destFolder == nullptr) return SliceStep::Next;
    FileStatus sourceStatus;
    FileStatus destStatus;
    // A file changed since the scan is no longer up to date: the next run
    // copies it and there is nothing to check.
    if (!GetFileStatus(*sourceFolder, sourceName, sourceStatus) ||
        !GetFileStatus(*destFolder, destName, destStatus) || sourceStatus.m_kind != EntryKind::File ||
        !IsUpToDate(EntryKind::File, sourceStatus.m_size, sourceStatus.m_mtime, destStatus, m_likeness))
        return SliceStep::Next;
    int code = 0;
    const ContentVerdict verdict = CompareEntryContent(*sourceFolder, sourceName, *destFolder, destName, code);
    if (verdict == ContentVerdict::Stopped) return SliceStep::Stop;
    if (verdict == ContentVerdict::Same) {
        dates[relative] = now;
        return SliceStep::Next;
    }
    if (verdict != ContentVerdict::Differs) {
        // An unreadable source is asked about as the copy asks about one; an
        // unreadable copy as one that cannot be read back.
        const bool sourceSide = verdict == ContentVerdict::FirstUnreadable;
        const std::string& path = sourceSide ? source : dest;
        if (Ask(worker, {sourceSide ? QuestionKind::CantReadFile : QuestionKind::CantVerifyFile, path,
                         SystemErrorText(code), PromptButtons::OkCancel, PathAndReason(path, code)}) !=
            PromptAnswer::Ok)
            return SliceStep::EndRun;
        RecordPassedOver(path);
        return SliceStep::Next;
    }
    {
        std::lock_guard lock(m_sliceLock);
        m_damagedFiles.push_back(dest);
    }
    if (Ask(worker, {QuestionKind::PossibleDamage, dest, {}, PromptButtons::OkCancel,
                     dest + " content differs, size and time the same: possible damage. OK copies it again "
                            "from the source; Cancel ends the run."}) != PromptAnswer::Ok)
        return SliceStep::EndRun;
    // The copy compares once more, and copies what differs.
    const std::int32_t copiedBefore = m_nCopied;
    m_bSliceRecopy = true;
    const int copied = CopyOneFile(worker, source, dest);
    m_bSliceRecopy = false;
    if (copied == 0) return SliceStep::EndRun;
    if (m_nCopied != copiedBefore) dates[relative] = now;
    return SliceStep::Next;
}

}  // namespace tessik
