#pragma once
// "Undo last run" of both windows: offered in the context menu when the last
// run into the destination field's folder kept a journal that has not been
// undone (undo_index.h, undo_run.h); chosen, it shows the undo's steps as a
// dry run lists them in an OK/Cancel question, and OK undoes the run while
// the window's event loop goes on, then tells how it ended.
//
// Threads: GUI thread only; the undo itself runs on a thread of its own.
#include <optional>
#include <string>
#include <vector>

#include "engine/undo_run.h"
#include "mirror_view.h"

namespace tessik {

// The window's own words; %1, %2 stand for what each names.
struct UndoPhrases {
    std::string m_strQuestion = "Undo the last run into %1?\nIts %2 steps:";  // the folder, the count
    std::string m_strMore = "... and %1 more";                                // steps not listed
    std::string m_strStays = "What stays as the run left it:";               // before the notes
    std::string m_strDone = "The last run into %1 was undone.";               // the folder
    std::string m_strNotUndone = "The last run could not be undone:";         // before the engine's reason
    std::string m_strStoppedPartWay = "The undo stopped part way; choose “Undo last run” again to go on:";
};

// `text` with %1, %2 ... replaced by `values` in turn.
std::string FillIn(std::string text, const std::vector<std::string>& values);

// The question's text: the steps as lines (the first `shown` of them), the
// notes after them.
std::string UndoQuestion(const UndoPhrases& phrases, const std::string& dest, const UndoReport& dryRun,
                         std::size_t shown = 30);

class CUndoLogic {
public:
    explicit CUndoLogic(IMirrorView& view) : m_view(view) {}

    // Whether the entry is offered for the destination `dest` (the field's
    // text as it stands).
    bool CanUndo(const std::string& dest) const;
    // The entry chosen: the question, then the undo. Returns whether the
    // run was undone.
    bool OnUndoLastRun(const std::string& dest);

    UndoPhrases m_phrases;
    // The state folder where the last run's backup folder is noted; empty:
    // the user's (tests give their own).
    std::string m_strStateFolder;

private:
    std::optional<std::string> BackupFolderOf(const std::string& dest) const;

    IMirrorView& m_view;
};

}  // namespace tessik
