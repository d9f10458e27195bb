#include "mirror_engine.h"

#include <ctime>

#include "run.h"

namespace tessik {

CMirrorEngine::CMirrorEngine(IPrompt& prompt) : m_prompt(prompt) {}

// The run's own destructor stops it and waits for its threads.
CMirrorEngine::~CMirrorEngine() = default;

void CMirrorEngine::StartRun(const RunOptions& options) {
    // The previous run goes first: its threads end before the next begins.
    m_pRun.reset();
    m_pRun = std::make_unique<Run>(m_prompt, options, m_fnEndObserver);
    m_pRun->Start();
}

void CMirrorEngine::RequestStop() noexcept {
    if (m_pRun) m_pRun->RequestStop();
}

bool CMirrorEngine::IsStopped() const noexcept { return !m_pRun || m_pRun->IsStopped(); }

bool CMirrorEngine::IsRunFinished() const { return !m_pRun || m_pRun->IsRunFinished(); }

bool CMirrorEngine::WaitForRunEnd(std::chrono::milliseconds timeout) const {
    return !m_pRun || m_pRun->WaitForRunEnd(timeout);
}

void CMirrorEngine::JoinThreads() {
    if (m_pRun) m_pRun->JoinThreads();
}

ProgressSnapshot CMirrorEngine::Progress() const {
    if (m_pRun) return m_pRun->Progress();
    // Before the first run: both bars empty, nothing counted.
    ProgressReading r;
    r.m_bStopped = true;
    r.m_nFileRange = kBarRangeBeforeFirstRun;
    r.m_tNow = static_cast<TimeValue>(std::time(nullptr));
    return ComposeProgress(r);
}

RunReport CMirrorEngine::Report() const {
    if (m_pRun) return m_pRun->Report();
    RunReport report;
    report.m_nWorkers = 1;
    return report;
}

}  // namespace tessik
