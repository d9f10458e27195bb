// The context menu's "Undo last run": the shared window logic's
// (undo_logic.h) in the window's words. The undo's steps, notes and reasons
// are the engine's own, in English, as its messages are everywhere.
#include "mirror_dlg.h"
#include "string_ids.h"
#include "ui_logic/undo_logic.h"

namespace tessik::win {

bool CMirrorDlg::CanUndoLastRun() {
    if (m_logic.IsBusy()) return false;
    CopyRequest request;
    if (!ReadRequest(request)) return false;
    return CUndoLogic(*this).CanUndo(request.m_strDest);
}

void CMirrorDlg::OnUndoLastRun() {
    if (m_logic.IsBusy()) return;
    CopyRequest request;
    if (!ReadRequest(request)) return;
    CUndoLogic undo(*this);
    UndoPhrases& p = undo.m_phrases;
    p.m_strQuestion = m_resources.Format(kIdsUndoQuestion, {"%1", "%2"});
    p.m_strMore = m_resources.Format(kIdsUndoMore, {"%1"});
    p.m_strStays = m_resources.Format(kIdsUndoStays);
    p.m_strDone = m_resources.Format(kIdsUndoDone, {"%1"});
    p.m_strNotUndone = m_resources.Format(kIdsUndoNotUndone);
    p.m_strStoppedPartWay = m_resources.Format(kIdsUndoStoppedPartWay);
    (void)undo.OnUndoLastRun(request.m_strDest);
}

}  // namespace tessik::win
