#include "mirror_logic.h"

#include "engine/deletion_guard.h"
#include "engine/undo_index.h"
#include "engine/overwrite_guard.h"

namespace tessik {

CMirrorLogic::CMirrorLogic(IMirrorView& view, IRecentStore& store, IPrompt& prompt, SamePathFn samePath)
    : m_view(view), m_store(store), m_fnSamePath(std::move(samePath)), m_prompt(prompt), m_engine(m_prompt) {
    // The waits for a run's end (Plan, StopAndWait) look again as each of
    // its threads ends.
    m_engine.SetEndObserver([this] { m_view.WakeWait(); });
}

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

std::string LargeDeletionQuestion(const ActionTotals& plan, const CopyRequest& request) {
    std::string text;
    if (plan.m_nSourceRootEntries == 0) text = "The source folder " + request.m_strSource + " is empty.\n";
    // The counts of what makes the run large, and why so much changed where
    // the plan tells it (a shift of whole hours, a source that looks
    // encrypted): the same words as tessik-mirror's.
    text += GuardText(plan, request.m_strDest);
    text += IsLargeDeletion(plan) ? "\nDelete them? Cancel ends the run with nothing written."
                                  : "\nOverwrite them? Cancel ends the run with nothing written.";
    return text;
}

std::optional<RunOptions> CMirrorLogic::Options(const CopyRequest& request, CopyOutcome& outcome) {
    outcome = CopyOutcome::Ignored;
    if (IsBusy()) return std::nullopt;
    m_request = request;
    outcome = CopyOutcome::EmptyField;
    if (request.m_strSource.empty() || request.m_strDest.empty()) return std::nullopt;

    // Whatever this "COPY" comes to, the line of the run before no longer
    // tells how it ended.
    m_view.ClearRunEnd();
    RunOptions options;
    options.m_strSource = request.m_strSource;
    options.m_strDest = request.m_strDest;
    options.m_bDeleteExtra = request.m_bDeleteExtra;
    options.m_bCopySecurity = request.m_bCopySecurity;
    options.m_nStartPauseMillis = m_nStartPauseMillis;
    options.m_nJobs = m_nJobs;
    if (!TakePairFilters(options)) {
        outcome = CopyOutcome::Refused;
        return std::nullopt;
    }
    return options;
}

std::optional<CPreparedRun> CMirrorLogic::Prepare(const RunOptions& options, const CopyRequest& request,
                                                  bool askAboutDeletions, CopyOutcome& outcome) {
    PreparationSteps steps;
    steps.m_bWeighDeletions = askAboutDeletions;
    // A run that would overwrite most of the destination is asked about
    // as tessik-mirror asks, with the delete box ticked or not.
    steps.m_bWeighOverwrites = true;
    steps.m_fnPlan = [this](const RunOptions& plan) -> std::optional<RunReport> {
        RunReport report = Plan(plan, nullptr);
        if (m_bEndAfterPlan) return std::nullopt;  // the window is closing
        return report;
    };
    steps.m_fnAskDeletion = [this, &request](const ActionTotals& plan) {
        return m_view.AskOkCancel(m_fnDeletionQuestion(plan, request));
    };
    Preparation prepared = PrepareRun(options, steps);
    if (CPreparedRun* ready = std::get_if<CPreparedRun>(&prepared)) return std::move(*ready);
    const RunRefusal& refusal = std::get<RunRefusal>(prepared);
    switch (refusal.m_kind) {
        case RefusalKind::FolderPair:
        case RefusalKind::BackupFolder:
        case RefusalKind::DestinationBusy:
        case RefusalKind::DestinationUnreachable:
        case RefusalKind::DestinationReplaced:
            m_view.ShowMessage(refusal.m_strMessage);
            outcome = CopyOutcome::Refused;
            break;
        case RefusalKind::PlanEnded:
        case RefusalKind::TooManyDeletions:
        case RefusalKind::TooManyOverwrites:
        case RefusalKind::DeletionNotAsked:
        case RefusalKind::DeletionDeclined:
            outcome = CopyOutcome::Declined;
            break;
    }
    return std::nullopt;
}

CopyOutcome CMirrorLogic::OnCopyClicked(const CopyRequest& request) { return Start(request, true); }

CopyOutcome CMirrorLogic::StartPlanned(const CopyRequest& request) { return Start(request, false); }

CopyOutcome CMirrorLogic::Start(const CopyRequest& request, bool askAboutDeletions) {
    CopyOutcome outcome;
    const std::optional<RunOptions> options = Options(request, outcome);
    if (!options) return outcome;
    // Held until the run has finished, so that no second run, of a window
    // or of tessik-mirror, writes into the same folder meanwhile.
    m_run = Prepare(*options, request, askAboutDeletions, outcome);
    if (!m_run) return outcome;
    m_view.ShowProgress(StartView(request.m_strDest));

    m_bUserStop = false;
    m_lastShown.reset();
    m_prompt.Clear();  // an answer for the rest of a run lasts that run
    m_bRunOpen = true;
    RunOptions run = m_run->Options();
    run.m_pActionLog = m_record.Begin(run);  // the run's record, written as it goes
    // A window's run has no backup folder and keeps no journal: it is now
    // the destination's last run, and the undo of an earlier one is gone.
    ForgetJournalFolder(run.m_strDest);
    m_engine.StartRun(run);  // resets the run state, then starts both threads
    SaveRecentPaths(request.m_strSource, request.m_strDest);
    m_view.StartProgressTimer();
    m_view.SetCopyEnabled(false);
    return CopyOutcome::Started;
}

std::optional<RunReport> CMirrorLogic::PlanRun(const CopyRequest& request, IActionLog* log) {
    CopyOutcome outcome;
    std::optional<RunOptions> options = Options(request, outcome);
    if (!options) return std::nullopt;
    options->m_mode = RunMode::Plan;  // a preview writes nothing and takes no lock
    const std::optional<CPreparedRun> preview = Prepare(*options, request, false, outcome);
    if (!preview) return std::nullopt;
    RunReport plan = Plan(preview->Options(), log);
    if (m_bEndAfterPlan) return std::nullopt;
    return plan;
}

RunReport CMirrorLogic::Plan(RunOptions options, IActionLog* log) {
    options.m_mode = RunMode::Plan;
    options.m_pActionLog = log;
    options.m_nStartPauseMillis = 0;
    m_bPlanning = true;
    m_view.SetCopyEnabled(false);
    m_engine.StartRun(options);
    m_view.WaitUntil([this] { return m_engine.IsRunFinished(); });
    m_engine.JoinThreads();
    m_bPlanning = false;
    m_view.SetCopyEnabled(true);
    if (m_bEndAfterPlan) m_view.EndDialog();
    return m_engine.Report();
}

void CMirrorLogic::OnExitClicked() {
    if (m_bPlanning) {
        m_engine.RequestStop();  // the plan ends early and nothing is written
        return;
    }
    if (m_bWaiting) return;
    if (m_bRunOpen && !m_engine.IsStopped()) m_bUserStop = true;
    if (m_engine.IsStopped()) {
        // The flag is also set in the short time between a stop request and
        // the tick that finishes the run; the threads may still be going.
        if (m_bRunOpen) StopAndWait();
        m_view.EndDialog();
    }
    m_engine.RequestStop();
}

void CMirrorLogic::OnCloseRequested() {
    if (m_bPlanning) {
        // The plan's wait ends the dialog once the plan has stopped.
        m_engine.RequestStop();
        m_bEndAfterPlan = true;
        return;
    }
    if (m_bWaiting) return;
    if (m_bRunOpen) StopAndWait();
    m_engine.RequestStop();
    m_view.EndDialog();
}

void CMirrorLogic::OnProgressTimer() {
    const ProgressSnapshot progress = m_engine.Progress();
    if (!progress.m_bStopped) {
        m_view.ShowProgress(RunningView(progress, m_fnSpeedText));
        if (m_bRunOpen) m_lastShown = progress;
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
    m_run.reset();  // lets the destination's lock go
    m_bRunOpen = false;
    const RunReport result = m_engine.Report();
    m_view.ShowEnd(FinishedView(result, m_bUserStop, m_engine.Progress(),
                                m_lastShown ? &*m_lastShown : nullptr, m_runEndPhrases));
    m_view.SetCopyEnabled(true);
    m_view.RunFinished(result, m_bUserStop);
    EndRecord(result);
    if (report) ReportRun(result);
}

void CMirrorLogic::ReportRun(const RunReport& result) {
    if (!result.m_strThreadError.empty()) m_view.ShowMessage(result.m_strThreadError);
    const std::string text = RunReportText(result, m_phrases);
    if (!text.empty()) m_view.ShowReport(text, WholeRunReportText(result, m_phrases));
}

}  // namespace tessik
