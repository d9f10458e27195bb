// The shared window logic's sentences in the window's language, from the
// string table.
#include "engine/deletion_guard.h"
#include "engine/overwrite_guard.h"
#include "engine/progress_text.h"
#include "mirror_dlg.h"
#include "string_ids.h"
#include "window_language.h"

namespace tessik::win {

// Runs in the constructor, before there is a window. Plain strings are looked up once here, the
// functions' texts at each call. The functions refer to m_resources itself, not to the local name;
// it is declared before m_logic and so outlives them.
void CMirrorDlg::SetPhrases() {
    const CLanguageResources& res = m_resources;
    ReportPhrases& report = m_logic.m_phrases;
    report.m_strUnreadable = res.Format(kIdsReportUnreadable);
    report.m_strSpecial = res.Format(kIdsReportSpecial);
    report.m_strPassedOver = res.Format(kIdsReportPassedOver);
    report.m_strRefused = res.Format(kIdsReportRefused);
    report.m_strDestNotes = res.Format(kIdsReportDestNotes);
    report.m_fnMore = [&res](std::size_t count) { return res.Format(kIdsReportMore, {std::to_string(count)}); };

    RunEndPhrases& end = m_logic.m_runEndPhrases;
    // The heading strings must have consecutive ids in the order of RunEndKind: the kind with
    // value 2 takes kIdsRunEndFinished + 2.
    end.m_fnHeading = [&res](RunEndKind kind) { return res.Format(kIdsRunEndFinished + static_cast<UINT>(kind)); };
    end.m_fnCounts = [&res](const RunEndFacts& f) {
        return res.Format(kIdsRunEndCounts,
                          {std::to_string(f.m_nChecked), std::to_string(f.m_nToCopy), std::to_string(f.m_nCopied)});
    };
    // Each count above zero brings its own separator after it, and the copied part always comes
    // last without one. With 3 deleted and 2 passed over the line reads deleted, separator, passed
    // over, separator, copied; with neither, only the copied part.
    end.m_fnWork = [&res](const RunEndFacts& f) {
        const std::string separator = res.Format(kIdsRunEndSeparator);
        std::string text;
        if (f.m_nDeleted > 0) text += res.Format(kIdsRunEndDeleted, {std::to_string(f.m_nDeleted)}) + separator;
        if (f.m_nMoved > 0) text += res.Format(kIdsRunEndMovedInPlace, {std::to_string(f.m_nMoved)}) + separator;
        if (f.m_nMovedToBackup > 0)
            text += res.Format(kIdsRunEndMoved, {std::to_string(f.m_nMovedToBackup)}) + separator;
        if (f.m_nPassedOver > 0) text += res.Format(kIdsRunEndPassedOver, {std::to_string(f.m_nPassedOver)}) + separator;
        return text + res.Format(kIdsRunEndCopiedIn, {FormatByteCount(f.m_nBytesCopied), FormatTimeText(f.m_nElapsedSeconds)});
    };
    m_logic.m_fnDeletionQuestion = [&res](const ActionTotals& t, const CopyRequest& request) {
        std::string text;
        if (t.m_nSourceRootEntries == 0) text = res.Format(kIdsDeletionSourceEmpty, {request.m_strSource}) + "\n";
        const bool deletes = IsLargeDeletion(t);
        const bool overwrites = IsLargeOverwrite(t);
        // The deletion counts also stand in when neither limit is reached, so the question always
        // gives figures. When both are reached, the overwrite counts follow after a space.
        if (deletes || !overwrites)
            text += res.Format(kIdsDeletionCounts,
                               {std::to_string(t.EntriesToDelete()), std::to_string(t.m_nDestEntries), request.m_strDest,
                                std::to_string(t.m_nFilesToDelete), std::to_string(t.m_nFoldersToDelete)});
        if (overwrites) {
            if (deletes) text += ' ';
            text += res.Format(kIdsOverwriteCounts,
                               {std::to_string(t.m_nFilesToUpdate), std::to_string(t.m_nDestFiles), request.m_strDest});
        }
        // Why so much changed, in the words tessik-mirror uses too.
        switch (CauseOfChanges(t)) {
            case ChangeCause::HourShift:
                text += ' ';
                text += res.Format(kIdsChangeHourShift);
                break;
            case ChangeCause::LooksEncrypted:
                text += ' ';
                // The new extension is named only when it covers more than half of the files
                // updated and created. With 30 updated and 70 created, 51 give 102 > 100 and name
                // it; 50 give 100, which is not enough, and the other sentence is used.
                text += res.Format(t.m_nNewExtension * 2 > t.m_nFilesToUpdate + t.m_nFilesToCreate ? kIdsChangeNewExtension
                                                                                                    : kIdsChangeRandom);
                break;
            case ChangeCause::None: break;
        }
        // The same test as for the deletion counts, so the closing question fits the figures above
        // it: the overwrite question is put only when overwriting alone is large.
        return text + "\n" + res.Format(deletes || !overwrites ? kIdsDeletionAsk : kIdsOverwriteAsk);
    };
    // The English speed box says its unit; the Japanese one keeps the
    // template's figure, its label telling what it is.
    m_logic.m_fnSpeedText = res.Language() == kLanguageJapanese ? FormatSpeedText : FormatSpeedWithUnit;
}

}  // namespace tessik::win
