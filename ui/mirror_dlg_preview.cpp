// The window's preview: the shared window logic plans the run with the
// engine's own decisions and writes nothing until the user lets the run
// start. (The guard before large deletions is the logic's too.)
#include <QFile>
#include <QLabel>

#include "mirror_dlg.h"
#include "preview_dlg.h"
#include "ui_logic/action_list.h"

namespace tessik {

void CMirrorDlg::OnPreview() {
    if (m_logic.IsBusy()) return;
    const std::optional<CopyRequest> request = ReadRequest();
    if (!request) return;
    CActionList actions;
    const std::optional<RunReport> plan = m_logic.PlanRun(*request, &actions);
    if (!plan || plan->m_end != RunEnd::Completed) return;

    CPreviewDlg preview(*plan, actions.Actions(), actions.NotKept(), request->m_strSource,
                        QFile::decodeName(QByteArray::fromStdString(request->m_strDest)), this);
    // The run as planned: the user has seen what it deletes, so the guard
    // does not ask again.
    if (m_fnPreview(preview)) m_logic.StartPlanned(*request);
}

}  // namespace tessik
