// The verify slice: once every job of a run is done, the copy thread
// compares the content of a share of the files the scan found up to date,
// those checked longest ago first, so that the whole mirror is compared
// every 100/PERCENT runs and damage that keeps size and time (bit rot, a
// disk that returns other bytes) comes to light. The dates live in the
// user's state folder (check_dates.h), never in the destination.
#include <algorithm>
#include <ctime>

#include "check_dates.h"
#include "failure_text.h"
#include "run.h"
#include "up_to_date.h"
#include "platform/file_exception.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/resolved_path.h"

namespace tessik {

bool Run::RunVerifySlice(Worker& worker) {
    std::vector<std::string> relatives;  // below both roots
    {
        std::lock_guard lock(m_sliceLock);
        relatives.swap(m_sliceCandidates);
    }
    const std::string destKey = ResolvedFolderPath(m_strDest).value_or(m_strDest);

    CheckDates dates;
    auto note = [this](const std::string& text) {
        std::lock_guard lock(m_reportLock);
        m_strCheckDatesNote = text;
    };
    if (!m_strCheckDatesFile.empty()) {
        std::string text;
        bool missing = false;
        if (!ReadCheckDatesFile(m_strCheckDatesFile, text, missing)) {
            note("The record of content checks " + m_strCheckDatesFile +
                 " cannot be read (" + SystemErrorText(LastSystemError()) + "); this run starts it afresh.");
        } else if (!missing) {
            if (std::optional<CheckDates> read = ParseCheckDates(text, destKey)) {
                dates = std::move(*read);
            } else {
                note("The record of content checks " + m_strCheckDatesFile +
                     " was damaged; this run starts it afresh.");
            }
        }
    }

    const std::vector<std::string> slice = PickSlice(relatives, dates, m_nSlicePercent);
    // Later than every date the record holds, whatever the clock says: two
    // runs within one second, or a clock set back, still rotate the slice.
    std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    for (const auto& entry : dates) now = std::max(now, entry.second + 1);

    bool goOn = true;
    for (const std::string& relative : slice) {
        if (m_bStopped != 0) break;
        const std::string source = JoinPath(m_strSource, relative);
        const std::string dest = JoinPath(m_strDest, relative);
        SetFileText(dest);
        std::string sourceName;
        std::string destName;
        const CFolder* sourceFolder = worker.Source().OpenParent(source, sourceName);
        if (sourceFolder == nullptr) continue;
        const CFolder* destFolder = worker.Dest().OpenParent(dest, destName);
        if (destFolder == nullptr) continue;
        FileStatus sourceStatus;
        FileStatus destStatus;
        // A file changed since the scan is no longer up to date: the next
        // run copies it and there is nothing to check.
        if (!GetFileStatus(*sourceFolder, sourceName, sourceStatus) ||
            !GetFileStatus(*destFolder, destName, destStatus) || sourceStatus.m_kind != EntryKind::File ||
            !IsUpToDate(EntryKind::File, sourceStatus.m_size, sourceStatus.m_mtime, destStatus, m_likeness))
            continue;
        int code = 0;
        const ContentVerdict verdict = CompareEntryContent(*sourceFolder, sourceName, *destFolder, destName, code);
        if (verdict == ContentVerdict::Stopped) break;
        if (verdict == ContentVerdict::Same) {
            dates[relative] = now;
            continue;
        }
        if (verdict != ContentVerdict::Differs) {
            // An unreadable source is asked about as the copy asks about one;
            // an unreadable copy as one that cannot be read back.
            const bool sourceSide = verdict == ContentVerdict::FirstUnreadable;
            const std::string& path = sourceSide ? source : dest;
            if (Ask(worker, {sourceSide ? QuestionKind::CantReadFile : QuestionKind::CantVerifyFile, path,
                             SystemErrorText(code), PromptButtons::OkCancel, PathAndReason(path, code)}) !=
                PromptAnswer::Ok) {
                goOn = false;
                break;
            }
            RecordPassedOver(path);
            continue;
        }
        {
            std::lock_guard lock(m_sliceLock);
            m_damagedFiles.push_back(dest);
        }
        if (Ask(worker, {QuestionKind::PossibleDamage, dest, {}, PromptButtons::OkCancel,
                         dest + " content differs, size and time the same: possible damage. OK copies it again "
                                "from the source; Cancel ends the run."}) != PromptAnswer::Ok) {
            goOn = false;
            break;
        }
        // The copy compares once more, and copies what differs.
        const std::int32_t copiedBefore = m_nCopied;
        m_bSliceRecopy = true;
        const int copied = CopyOneFile(worker, source, dest);
        m_bSliceRecopy = false;
        if (copied == 0) {
            goOn = false;
            break;
        }
        if (m_nCopied != copiedBefore) dates[relative] = now;
    }
    worker.CloseFolders();

    // The record keeps the files the scan found up to date; a file gone or
    // copied anew comes back as one never checked.
    if (!m_strCheckDatesFile.empty()) {
        CheckDates kept;
        for (const std::string& relative : relatives) {
            if (const auto found = dates.find(relative); found != dates.end()) kept.emplace(*found);
        }
        if (!WriteCheckDatesFile(m_strCheckDatesFile, CheckDatesText(destKey, kept))) {
            note("The record of content checks " + m_strCheckDatesFile + " cannot be written (" +
                 SystemErrorText(LastSystemError()) + "); the next run checks the same files again.");
        }
    }
    return goOn;
}

}  // namespace tessik
