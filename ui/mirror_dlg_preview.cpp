// The window's preview and its guard before large deletions: both plan the
// run first, with the engine's own decisions, and write nothing until the
// user lets the run start.
#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include "engine/deletion_guard.h"
#include "mirror_dlg.h"
#include "preview_dlg.h"
#include "run_plan.h"

namespace tessik {

bool CMirrorDlg::ConfirmDeletions(const RunOptions& options) {
    m_bPlanning = true;
    m_buttonCopy->setEnabled(false);
    const RunReport plan = PlanAndWait(m_engine, options, nullptr);
    m_bPlanning = false;
    m_buttonCopy->setEnabled(true);
    if (plan.m_end != RunEnd::Completed) return false;  // stopped: nothing was written
    const ActionTotals& t = plan.m_totals;
    if (!IsLargeDeletion(t)) return true;

    QString text = t.m_nSourceRootEntries == 0 ? tr("The source folder %1 is empty.").arg(m_strSource) + QLatin1Char('\n')
                                               : QString();
    text += tr("The run would delete %1 of the %2 entries of the destination folder %3 (%4 files, %5 folders).")
                .arg(t.EntriesToDelete())
                .arg(t.m_nDestEntries)
                .arg(m_strDest)
                .arg(t.m_nFilesToDelete)
                .arg(t.m_nFoldersToDelete);
    text += QLatin1Char('\n') + tr("Delete them? Cancel ends the run with nothing written.");
    return MessageBox(text, PromptButtons::OkCancel) == PromptAnswer::Ok;
}

void CMirrorDlg::OnPreview() {
    if (!m_engine.IsStopped() || m_bRunOpen || m_bPlanning) return;
    RunOptions options;
    if (!ReadRunOptions(options)) return;

    m_bPlanning = true;
    m_buttonCopy->setEnabled(false);
    CActionList actions;
    const RunReport plan = PlanAndWait(m_engine, options, &actions);
    m_bPlanning = false;
    m_buttonCopy->setEnabled(true);
    if (plan.m_end != RunEnd::Completed) return;

    CPreviewDlg preview(plan, actions.Actions(), actions.NotKept(), options.m_strSource, m_strDest, this);
    // The run as planned: the user has seen what it deletes, so the guard
    // does not ask again.
    if (m_fnPreview(preview)) StartRunNow(options);
}

}  // namespace tessik
