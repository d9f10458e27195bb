#include "mirror_logic.h"

#include "engine/deletion_guard.h"
#include "engine/folder_check.h"

namespace tessik {

CMirrorLogic::CMirrorLogic(IMirrorView& view, IRecentStore& store, IPrompt& prompt, SamePathFn samePath)
    : m_view(view), m_store(store), m_fnSamePath(std::move(samePath)), m_engine(prompt) {}

void CMirrorLogic::LoadRecentPaths() {
    m_recentSource = ReadRecentList(m_store, kSourceSection);
    m_recentDest = ReadRecentList(m_store, kDestSection);
    m_view.ShowRecentLists(m_recentSource, m_recentDest, false);
}

void CMirrorLogic::SaveRecentPaths(const std::string& source, const std::string& dest) {
    MoveToFront(m_recentSource, source, m_fnSamePath);
    MoveToFront(m_recentDest, dest, m_fnSamePath);
    WriteRecentList(m_store, kSourceSection, m_recentSource);
    WriteRecentList(m_store, kDestSection, m_recentDest);
    m_view.ShowRecentLists(m_recentSource, m_recentDest, true);
}

CopyOutcome CMirrorLogic::OnCopyClicked(const CopyRequest& request) {
    if (!m_engine.IsStopped() || m_bRunOpen || m_bWaiting) return CopyOutcome::Ignored;
    m_request = request;
    if (request.m_strSource.empty() || request.m_strDest.empty()) return CopyOutcome::EmptyField;

    // A folder mirrored into itself grows without end, and a purge of a
    // destination that holds the source deletes the source: refuse both
    // before anything is touched.
    const std::string refusal = CheckFolderPair(request.m_strSource, request.m_strDest);
    if (!refusal.empty()) {
        m_view.ShowMessage(refusal);
        return CopyOutcome::Refused;
    }

    RunOptions options;
    options.m_strSource = request.m_strSource;
    options.m_strDest = request.m_strDest;
    options.m_bDeleteExtra = request.m_bDeleteExtra;
    options.m_bCopySecurity = request.m_bCopySecurity;
    options.m_nStartPauseMillis = m_nStartPauseMillis;
    if (options.m_bDeleteExtra && !ConfirmDeletions(options)) return CopyOutcome::Declined;
    m_view.ShowProgress(StartView(request.m_strDest));

    m_bRunOpen = true;
    m_engine.StartRun(options);  // resets the run state, then starts both threads
    SaveRecentPaths(request.m_strSource, request.m_strDest);
    m_view.StartProgressTimer();
    m_view.SetCopyEnabled(false);
    return CopyOutcome::Started;
}

bool CMirrorLogic::ConfirmDeletions(const RunOptions& options) {
    RunOptions plan = options;
    plan.m_mode = RunMode::Plan;
    m_view.SetCopyEnabled(false);
    m_engine.StartRun(plan);
    // "EXIT" or the close box meanwhile stops the plan, and so the run.
    m_view.WaitUntil([this] { return m_engine.IsRunFinished(); });
    m_engine.JoinThreads();
    m_view.SetCopyEnabled(true);
    const RunReport planned = m_engine.Report();
    if (planned.m_end != RunEnd::Completed) return false;
    if (!IsLargeDeletion(planned.m_totals)) return true;
    return m_view.AskOkCancel(DeletionCountsText(planned.m_totals, options.m_strDest) + m_phrases.m_strAskDelete);
}

void CMirrorLogic::OnExitClicked() {
    if (m_bWaiting) return;
    if (m_engine.IsStopped()) {
        // The flag is also set in the short time between a stop request and
        // the tick that finishes the run; the threads may still be going.
        if (m_bRunOpen) StopAndWait();
        m_view.EndDialog();
    }
    m_engine.RequestStop();
}

void CMirrorLogic::OnCloseRequested() {
    if (m_bWaiting) return;
    if (m_bRunOpen) StopAndWait();
    m_engine.RequestStop();
    m_view.EndDialog();
}

void CMirrorLogic::OnProgressTimer() {
    const ProgressSnapshot progress = m_engine.Progress();
    if (!progress.m_bStopped) {
        m_view.ShowProgress(RunningView(progress));
        return;
    }
    // Waiting here for the threads would keep a prompt of the copy thread
    // from being answered; the tick looks again 300 ms later instead.
    if (m_engine.IsRunFinished()) FinishRun(true);
}

void CMirrorLogic::StopAndWait() {
    if (m_bWaiting) return;
    m_engine.RequestStop();
    m_view.StopProgressTimer();
    if (!m_engine.IsRunFinished()) {
        m_bWaiting = true;
        m_view.WaitUntil([this] { return m_engine.IsRunFinished(); });
        m_bWaiting = false;
    }
    FinishRun(false);
}

void CMirrorLogic::FinishRun(bool report) {
    if (!m_bRunOpen) return;
    m_view.StopProgressTimer();
    m_engine.JoinThreads();
    m_bRunOpen = false;
    const RunReport result = m_engine.Report();
    m_view.ShowEnd(FinishedView(result));
    m_view.SetCopyEnabled(true);
    if (report) ReportRun(result);
}

void CMirrorLogic::ReportRun(const RunReport& result) {
    if (!result.m_strThreadError.empty()) m_view.ShowMessage(result.m_strThreadError);
    const std::string text = RunReportText(result, m_phrases);
    if (!text.empty()) m_view.ShowMessage(text);
}

}  // namespace tessik
