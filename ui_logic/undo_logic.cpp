/*
 * Offers and carries out the undo of the last run into a folder. The noted backup folder decides
 * whether there is anything to undo; a dry run then supplies the steps for the question, and after
 * OK the same options run for real on a worker thread while the view keeps waiting. The
 * destination lock is held from the user's OK until the worker has ended. Each way out after the
 * dry run except a cancelled question shows a message.
 */
#include "undo_logic.h"

#include <atomic>
#include <thread>

#include "engine/destination_lock.h"
#include "engine/undo_index.h"
#include "platform/record_file.h"

namespace tessik {

std::string FillIn(std::string text, const std::vector<std::string>& values) {
    // Highest number first, so that "%1" is not found inside "%10".
    for (std::size_t i = values.size(); i-- > 0;) {
        const std::string mark = "%" + std::to_string(i + 1);
        // The search goes on behind the inserted value: a folder named "a%1" would otherwise be
        // filled into itself without end.
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + values[i].size()))
            text.replace(at, mark.size(), values[i]);
    }
    return text;
}

std::string UndoQuestion(const UndoPhrases& phrases, const std::string& dest, const UndoReport& dryRun,
                         std::size_t shown) {
    // The count covers all steps, also those the list below cuts off: 35 steps with `shown` 30
    // give 30 lines and a line for the other 5.
    std::string text = FillIn(phrases.m_strQuestion, {dest, std::to_string(dryRun.m_steps.size())});
    for (std::size_t i = 0; i < dryRun.m_steps.size() && i < shown; ++i) text += "\n" + UndoStepLine(dryRun.m_steps[i]);
    if (dryRun.m_steps.size() > shown)
        text += "\n" + FillIn(phrases.m_strMore, {std::to_string(dryRun.m_steps.size() - shown)});
    if (!dryRun.m_notes.empty()) {
        text += "\n\n" + phrases.m_strStays;
        for (const std::string& note : dryRun.m_notes) text += "\n" + note;
    }
    return text;
}

std::optional<std::string> CUndoLogic::BackupFolderOf(const std::string& dest) const {
    if (dest.empty()) return std::nullopt;
    const std::optional<std::string> noted =
        NotedJournalFolderIn(m_strStateFolder.empty() ? ProgramStateFolder() : m_strStateFolder, dest);
    // A noted folder is not enough; its journal must also still be one that can be undone for this
    // destination.
    if (!noted || !UndoableJournal(dest, *noted)) return std::nullopt;
    return noted;
}

bool CUndoLogic::CanUndo(const std::string& dest) const { return BackupFolderOf(dest).has_value(); }

bool CUndoLogic::OnUndoLastRun(const std::string& dest) {
    // Looked up again instead of relying on an earlier CanUndo, as the folder's state may have
    // changed since.
    const std::optional<std::string> backup = BackupFolderOf(dest);
    if (!backup) return false;
    UndoOptions options;
    options.m_strDest = dest;
    options.m_strBackupDir = *backup;
    options.m_bDryRun = true;
    // Run before the question, so that a refusal is told with its reason and the user is not asked
    // in vain.
    const UndoReport dryRun = UndoLastRun(options);
    if (dryRun.m_end != UndoEnd::Undone) {
        m_view.ShowMessage(m_phrases.m_strNotUndone + "\n" + dryRun.m_strMessage);
        return false;
    }
    if (!m_view.AskOkCancel(UndoQuestion(m_phrases, dest, dryRun))) return false;

    // As a run does: no run writes into the folder meanwhile.
    CDestinationLock lock;
    // Taken after the answer, so the folder is not locked while the question stands open. Busy and
    // Unreachable end the undo here; Held and NotHeld both go on.
    switch (lock.Take(dest)) {
        case CDestinationLock::State::Held: break;
        case CDestinationLock::State::Busy:
        case CDestinationLock::State::Unreachable:
            m_view.ShowMessage(m_phrases.m_strNotUndone + "\n" + lock.Message());
            return false;
        case CDestinationLock::State::NotHeld: break;
    }
    options.m_bDryRun = false;
    UndoReport report;
    std::atomic<bool> done{false};
    // Off the GUI thread: a large undo, or one that copies back from another
    // volume, never holds the window.
    std::thread worker([&] {
        report = UndoLastRun(options);
        // Set after the report is complete and before the wake-up, so that the woken wait finds
        // its condition true.
        done = true;
        m_view.WakeWait();
    });
    m_view.WaitUntil([&] { return done.load(); });
    // The wait can end while the worker is still inside WakeWait. The join sees it out before
    // `report` is read and before the locals it refers to go away.
    worker.join();
    // Released before the closing message, which may stay open for long.
    lock.Release();

    switch (report.m_end) {
        case UndoEnd::Undone: {
            std::string text = FillIn(m_phrases.m_strDone, {dest});
            if (!report.m_notes.empty()) {
                text += "\n\n" + m_phrases.m_strStays;
                for (const std::string& note : report.m_notes) text += "\n" + note;
            }
            m_view.ShowMessage(text);
            return true;
        }
        case UndoEnd::Failed:
        // These two endings can leave some steps already undone, hence a different wording from
        // the endings below.
        case UndoEnd::Stopped: m_view.ShowMessage(m_phrases.m_strStoppedPartWay + "\n" + report.m_strMessage); break;
        case UndoEnd::NothingToUndo:
        case UndoEnd::Refused: m_view.ShowMessage(m_phrases.m_strNotUndone + "\n" + report.m_strMessage); break;
    }
    return false;
}

}  // namespace tessik
