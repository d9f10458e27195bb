#pragma once
// The main window's decisions, written once for both windows: the steps of
// "COPY", "EXIT" and the close box, the progress tick with its running and
// finishing states, the recent lists, the end-of-run report. A window reads
// its fields and check boxes into a CopyRequest, forwards its commands and
// timer ticks here, and shows what it is told through IMirrorView.
//
// States: idle (stop flag set, no run open), running (flag clear), stopping
// (flag set, the run not yet finished by a tick). Threads: GUI thread only;
// the engine's threads reach the window only through the prompt.
#include <functional>
#include <optional>
#include <string>

#include "engine/mirror_engine.h"
#include "engine/progress_text.h"
#include "engine/run_preparation.h"
#include "mirror_view.h"
#include "pair_filters.h"
#include "recent_list.h"
#include "rest_of_run.h"
#include "run_end.h"
#include "report_text.h"

namespace tessik {

// The two folder texts exactly as the fields show them (no trimming) and the
// two check boxes.
struct CopyRequest {
    std::string m_strSource;
    std::string m_strDest;
    bool m_bDeleteExtra = false;
    bool m_bCopySecurity = false;
};

enum class CopyOutcome {
    Ignored,     // a run or a plan is active (a disabled "COPY" delivers nothing anyway)
    EmptyField,  // a folder text is empty: nothing changes, nothing is shown
    Refused,     // the pair may not be mirrored; the reason was shown
    Declined,    // the plan's deletions were asked about and not allowed, or the plan was stopped
    Started,
};

// The question before a purge that would take most of the destination away.
std::string LargeDeletionQuestion(const ActionTotals& plan, const CopyRequest& request);

class CMirrorLogic {
public:
    // `prompt` answers the engine's questions (each with the choice "Do the
    // same for the rest of this run", see rest_of_run.h); `samePath` is the platform's
    // comparison of recent folders. All four must outlive the logic.
    CMirrorLogic(IMirrorView& view, IRecentStore& store, IPrompt& prompt, SamePathFn samePath);
    // A window whose run may still be open calls StopAndWait() first, while
    // it can still answer prompts; the engine's threads are joined here.
    ~CMirrorLogic() = default;

    // At the end of the window's initialisation: both lists from the store,
    // both combo boxes filled, both fields empty.
    void LoadRecentPaths();
    // The pair moves to the front of its lists, both lists are stored and
    // shown again with the pair in the fields.
    void SaveRecentPaths(const std::string& source, const std::string& dest);

    // "COPY": with the purge option, the run is planned first and a large
    // deletion asked about (OK/Cancel) before anything is written.
    CopyOutcome OnCopyClicked(const CopyRequest& request);
    // The run as a preview planned it: the user has seen what it deletes,
    // so it is not asked about again.
    CopyOutcome StartPlanned(const CopyRequest& request);
    // Plans the run of `request` with the engine's own decisions and writes
    // nothing; the window's event loop runs meanwhile, and "EXIT" stops the
    // plan. `log` (may be null) is told every planned action. Nothing when
    // the request is not runnable (the reason, if any, was shown).
    std::optional<RunReport> PlanRun(const CopyRequest& request, IActionLog* log);
    // Idle or stopping: ends the dialog (waiting for a run's threads first).
    // Running: asks the run to stop; the next tick finishes it.
    void OnExitClicked();
    // The close box ends the program even during a run: the run is stopped
    // and waited for first.
    void OnCloseRequested();
    // A running tick shows the progress; the first tick that finds the stop
    // flag set finishes the run once both threads have ended, and until then
    // returns at once, so a prompt of the copy thread can still be answered.
    void OnProgressTimer();
    // Asks a running run to stop and returns; the next tick finishes it.
    void RequestStop() { m_engine.RequestStop(); }
    // Whether "EXIT" or the close box would now wait for the run's threads.
    bool WouldWait() const { return m_bRunOpen && !m_bWaiting; }
    // Asks a run to stop and waits, through the window's event loop, until
    // both threads have ended; then finishes the run without a report.
    void StopAndWait();

    bool IsRunOpen() const { return m_bRunOpen; }
    // A run is open, a plan is being made, or the window waits for a run.
    bool IsBusy() const { return m_bRunOpen || m_bPlanning || m_bWaiting || !m_engine.IsStopped(); }
    // Whether "EXIT" stopped the current or last run while it went.
    bool StopAskedByUser() const { return m_bUserStop; }
    const CMirrorEngine& Engine() const { return m_engine; }
    // The pause after each thread start of the next runs (tests set 0).
    void SetStartPauseMillis(int millis) { m_nStartPauseMillis = millis; }
    // The copy workers of the runs it starts (RunOptions::m_nJobs); 0, the
    // windows' own, lets each run find its count.
    void SetJobs(int jobs) { m_nJobs = jobs; }
    // Where the folder pairs' filter rules are kept (pair_filters.h); a run
    // and a preview of a pair leave out what its rules name. None: no rules.
    void SetFilterStore(IFilterStore* store) { m_pFilterStore = store; }
    IFilterStore* FilterStore() const { return m_pFilterStore; }
    // How many rules the pair's list holds (for the line that says so).
    int FilterCount(const std::string& source, const std::string& dest) const;
    const RecentList& RecentSource() const { return m_recentSource; }
    const RecentList& RecentDest() const { return m_recentDest; }
    // The folders and options of the current or last run.
    const CopyRequest& LastRequest() const { return m_request; }

    // The report's sentences in the window's own words.
    ReportPhrases m_phrases;
    // The end-of-run line's sentences in the window's own words.
    RunEndPhrases m_runEndPhrases;
    // The speed box's text of a speed in bytes per second ("9.988M"; a
    // window without a label that says what it is adds the unit).
    std::function<std::string(std::uint32_t)> m_fnSpeedText = FormatSpeedText;
    // The large-deletion question in the window's own words.
    std::function<std::string(const ActionTotals&, const CopyRequest&)> m_fnDeletionQuestion = LargeDeletionQuestion;
    // The record of each real run (run_records.h): its runs folder stays
    // empty, keeping none, until the window sets the user's. A run that
    // ends after more than m_nNoticeAfterSeconds, or troubled, is told by a
    // notice while the window is not active.
    CWindowRecord m_record;
    int m_nNoticeAfterSeconds = 30;
    // The records of a folder pair, newest first, for "Last runs...".
    std::vector<RecordListing> LastRuns(const std::string& source, const std::string& dest) const;

private:
    // Joins the threads, shows the end display, enables "COPY" and, with
    // `report`, tells what the run could not do.
    void FinishRun(bool report);
    void ReportRun(const RunReport& result);
    // Ends the run's record, shows its link and, where wanted, the notice
    // (mirror_logic_record.cpp).
    void EndRecord(const RunReport& result);
    // The run's options as the request asks for them; nothing when the
    // request is not runnable (busy, an empty field), with `outcome` saying why.
    std::optional<RunOptions> Options(const CopyRequest& request, CopyOutcome& outcome);
    // Prepares the run of `options` (run_preparation.h); nothing when it was
    // refused, with `outcome` saying why and the reason shown.
    std::optional<CPreparedRun> Prepare(const RunOptions& options, const CopyRequest& request,
                                        bool askAboutDeletions, CopyOutcome& outcome);
    CopyOutcome Start(const CopyRequest& request, bool askAboutDeletions);
    // Gives `options` its pair's filter rules (mirror_logic_filters.cpp);
    // false, the user told why, when the stored list cannot be understood.
    bool TakePairFilters(RunOptions& options);
    // Plans `options` and waits for the plan; Stopped when it was stopped.
    RunReport Plan(RunOptions options, IActionLog* log);

    IMirrorView& m_view;
    IRecentStore& m_store;
    SamePathFn m_fnSamePath;
    // The window's prompt, with the answers given for the rest of a run.
    CRestOfRunPrompt m_prompt;
    CMirrorEngine m_engine;  // after the prompt it asks through
    // The run that is open, holding the destination's lock, until it is finished.
    std::optional<CPreparedRun> m_run;
    bool m_bRunOpen = false;  // a run was started and no tick has finished it yet
    int m_nStartPauseMillis = RunOptions::kDefaultStartPauseMillis;
    int m_nJobs = 0;
    IFilterStore* m_pFilterStore = nullptr;
    // StopAndWait runs the window's event loop: a command that arrives
    // meanwhile (a second "EXIT", the close box) must not start a second wait
    // or end the dialog under the first.
    bool m_bWaiting = false;
    bool m_bPlanning = false;      // a plan is being made
    bool m_bEndAfterPlan = false;  // the close box came while planning
    bool m_bUserStop = false;      // "EXIT" while the current or last run went
    CopyRequest m_request;
    // What the last running tick of the current run showed, if any.
    std::optional<ProgressSnapshot> m_lastShown;
    RecentList m_recentSource;
    RecentList m_recentDest;
};

}  // namespace tessik
