#pragma once
// The mirror engine as a front end sees it: it starts a run with its
// options, asks for a stop, takes a progress snapshot whenever it draws, and
// once the run has finished joins its threads and reads the report. Each
// StartRun makes a fresh Run (run.h), which does the work on threads of its
// own; nothing of one run carries over into the next.
//
// Used by one thread, the owner (a window's or tessik-mirror's main thread);
// RequestStop may come from any ordinary thread while a run goes on. It
// knows nothing of any user interface; the run asks the user through the
// IPrompt given here.
#include <chrono>
#include <functional>
#include <memory>

#include "progress_snapshot.h"
#include "run_options.h"
#include "run_report.h"
#include "platform/prompt.h"

namespace tessik {

class Run;

class CMirrorEngine {
public:
    explicit CMirrorEngine(IPrompt& prompt);
    // Asks a running run to stop and waits for its threads.
    ~CMirrorEngine();
    CMirrorEngine(const CMirrorEngine&) = delete;
    CMirrorEngine& operator=(const CMirrorEngine&) = delete;

    // Starts a run of `options`, once the previous run's threads have ended
    // (IsStopped() and IsRunFinished() hold). The folder pair should have
    // passed CheckFolderPair (folder_check.h).
    void StartRun(const RunOptions& options);
    // Asks the run to stop: every wait of its threads is woken. Any
    // ordinary thread (not a signal handler: it takes the waits' locks).
    void RequestStop() noexcept;
    // True when no run goes on or a stop was asked for.
    bool IsStopped() const noexcept;
    // True once both threads of the run have ended (or no run started).
    bool IsRunFinished() const;
    // Waits at most `timeout` for the run's threads to end; returns
    // IsRunFinished(). Never call it while a prompt needs the calling thread.
    bool WaitForRunEnd(std::chrono::milliseconds timeout) const;
    // `observer` is told, on the thread that ends (the owner's, for one that
    // could not start), each time a thread of a run started from now on
    // ends; once the last has ended IsRunFinished()
    // holds. A front end that waits in an event loop wakes through it; it
    // must not call back into the engine, and it outlives the engine's runs.
    void SetEndObserver(std::function<void()> observer) { m_fnEndObserver = std::move(observer); }
    // Joins the run's threads; call once IsRunFinished() holds.
    void JoinThreads();
    // The progress as a display shows it.
    ProgressSnapshot Progress() const;
    // What the run left for the user; final once the run has finished.
    RunReport Report() const;

private:
    IPrompt& m_prompt;
    std::function<void()> m_fnEndObserver;
    std::unique_ptr<Run> m_pRun;  // the last run started; null before the first
};

}  // namespace tessik
