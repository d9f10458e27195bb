// The context menu's "Undo last run": the shared window logic's
// (undo_logic.h) in the window's words. The undo's steps, notes and reasons
// are the engine's own, in English, as its messages are everywhere.
#include <QComboBox>
#include <QFile>

#include "mirror_dlg.h"
#include "ui_logic/undo_logic.h"

namespace tessik {
namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

std::string CMirrorDlg::UndoDest() const { return QFile::encodeName(m_comboDest->currentText()).toStdString(); }

bool CMirrorDlg::CanUndoLastRun() const {
    // The logic only reads here; the view is asked nothing.
    CUndoLogic undo(const_cast<CMirrorDlg&>(*this));
    return !m_logic.IsBusy() && undo.CanUndo(UndoDest());
}

void CMirrorDlg::OnUndoLastRun() {
    if (m_logic.IsBusy()) return;
    CUndoLogic undo(*this);
    UndoPhrases& p = undo.m_phrases;
    p.m_strQuestion = Utf8(tr("Undo the last run into %1?\nIts %2 steps:"));
    p.m_strMore = Utf8(tr("... and %1 more"));
    p.m_strStays = Utf8(tr("What stays as the run left it:"));
    p.m_strDone = Utf8(tr("The last run into %1 was undone."));
    p.m_strNotUndone = Utf8(tr("The last run could not be undone:"));
    p.m_strStoppedPartWay = Utf8(tr("The undo stopped part way; choose “Undo last run” again to go on:"));
    (void)undo.OnUndoLastRun(UndoDest());
}

}  // namespace tessik
