// The window's context menu (right mouse button, Shift+F10 and the menu
// key): the About box and the preview of a run. The preview plans the run
// with the engine's own decisions, writes nothing, and tells the totals and
// every action, sorted by path, in a box that scrolls; "Start the run"
// starts it as planned.
#include <string>
#include <vector>

#include "about_box.h"
#include "message_box.h"
#include "mirror_dlg.h"
#include "preview_box.h"
#include "string_ids.h"
#include "ui_logic/action_list.h"
#include "ui_logic/control_ids.h"
#include "ui_logic/plan_list.h"

namespace tessik::win {

void CMirrorDlg::OnContextMenu(POINT at) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    const std::wstring about = m_resources.String(kIdsAboutBox);
    const std::wstring preview = m_resources.String(kIdsPreviewEntry);
    AppendMenuW(menu, MF_STRING, kIdmAboutBox, about.c_str());
    AppendMenuW(menu, MF_STRING | (m_logic.IsBusy() ? MF_GRAYED : 0u), kIdmPreview, preview.c_str());
    const std::wstring filters = m_resources.String(kIdsFiltersEntry);
    AppendMenuW(menu, MF_STRING | (m_logic.IsBusy() ? MF_GRAYED : 0u), kIdmFilters, filters.c_str());
    AddLastRunsMenu(menu);
    if (CanUndoLastRun()) {
        const std::wstring undo = m_resources.String(kIdsUndoEntry);
        AppendMenuW(menu, MF_STRING, kIdmUndoLastRun, undo.c_str());
    }
    if (at.x == -1 && at.y == -1) {
        // From the keyboard: below the control that has the focus.
        RECT rect{};
        HWND focus = GetFocus();
        GetWindowRect(focus && IsChild(m_hWnd, focus) ? focus : m_hWnd, &rect);
        at = {rect.left, rect.bottom};
    }
    const auto chosen = static_cast<int>(
        TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, m_hWnd, nullptr));
    DestroyMenu(menu);
    if (OnLastRunChosen(chosen)) return;
    if (chosen == kIdmAboutBox)
        ShowAboutBox(m_resources, m_hWnd);
    else if (chosen == kIdmPreview)
        OnPreview();
    else if (chosen == kIdmFilters)
        OnFilters();
    else if (chosen == kIdmUndoLastRun)
        OnUndoLastRun();
}

void CMirrorDlg::OnPreview() {
    if (m_logic.IsBusy()) return;
    CopyRequest request;
    ReadRequest(request);
    CActionList actions;
    const std::optional<RunReport> plan = m_logic.PlanRun(request, &actions);
    if (!plan || plan->m_end != RunEnd::Completed) return;
    const ActionTotals& t = plan->m_totals;
    const auto passedOver = plan->m_specialFiles.size() + plan->m_unreadableDirs.size();
    std::vector<std::string> lines{
        request.m_strDest,
        {},
        m_resources.Format(kIdsPreviewFiles, {std::to_string(t.m_nFilesToCopy), std::to_string(t.m_nBytesToCopy)}),
        m_resources.Format(kIdsPreviewFolders, {std::to_string(t.m_nFoldersToMake)}),
        m_resources.Format(kIdsPreviewDeletions,
                           {std::to_string(t.m_nFilesToDelete + t.m_nFoldersToDelete),
                            std::to_string(t.m_nFilesToDelete), std::to_string(t.m_nFoldersToDelete)}),
        m_resources.Format(kIdsPreviewPassedOver, {std::to_string(passedOver)}),
    };
    if (t.m_nMovedToBackup > 0)
        lines.push_back(m_resources.Format(kIdsPreviewBackup, {std::to_string(t.m_nMovedToBackup)}));
    lines.emplace_back();
    lines.push_back(m_resources.Format(kIdsPreviewButtons));
    std::string text;
    for (const std::string& line : lines) text.append(text.empty() ? "" : "\n").append(line);
    // Then every action, sorted by path, as the Qt window lists them.
    PlanListWords words;
    words.m_fnKind = [this](ActionKind kind) {
        return m_resources.Format(kIdsActionMakeFolder + static_cast<unsigned>(kind));
    };
    words.m_fnNotListed = [this](std::int64_t count) {
        return m_resources.Format(kIdsPreviewNotListed, {std::to_string(count)});
    };
    words.m_strFolderMark = "\\";
    const std::string list = PlanListText(*plan, actions.Actions(), actions.NotKept(), request.m_strSource, words);
    if (!list.empty()) text += "\n\n" + list;
    // The run as planned: the user has seen what it deletes, so the guard
    // does not ask again. Cancel is the default, as nothing has been asked
    // for yet.
    if (ShowPreviewBox(m_resources, m_hWnd, m_strApplication, text, m_resources.Format(kIdsPreviewStart),
                       m_resources.Format(kIdsPreviewCancel)))
        m_logic.StartPlanned(request);
}

}  // namespace tessik::win
