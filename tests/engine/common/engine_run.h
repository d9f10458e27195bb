#pragma once
// One whole run of the engine over real trees, for the tests that run on
// both systems: the run's result in one value, so that the tests do not
// each depend on how a run is started and read.
#include <chrono>
#include <string>
#include <vector>

#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"

namespace tessik::test {

struct RunOutcome {
    bool finished = false;  // false: the run did not end within a minute
    bool ranToEnd = false;
    int checked = 0;
    int toCopy = 0;
    int copied = 0;
    std::vector<std::string> passedOver;  // entries that are neither file nor folder
    std::vector<ScriptedPrompt::Question> questions;
};

struct RunSettings {
    bool purge = false;
    bool security = false;
    int jobs = 0;  // 0: the run finds its count
    // The backup folder (RunOptions::m_strBackupDir) and its path below the
    // destination when it lies inside it; none when empty.
    std::string backupDir{};
    std::string backupBelowDest{};
    PromptAnswer answer = PromptAnswer::Cancel;  // to every question
};

inline RunOutcome RunEngine(const std::string& source, const std::string& dest, RunSettings settings = {}) {
    ScriptedPrompt prompt({}, settings.answer);
    CMirrorEngine engine(prompt);
    RunOptions options;
    options.m_strSource = source;
    options.m_strDest = dest;
    options.m_bDeleteExtra = settings.purge;
    options.m_bCopySecurity = settings.security;
    options.m_nJobs = settings.jobs;
    options.m_strBackupDir = settings.backupDir;
    options.m_strBackupBelowDest = settings.backupBelowDest;
    options.m_nStartPauseMillis = 0;
    engine.StartRun(options);
    RunOutcome outcome;
    // Each wait covers one of the two threads; a minute in all.
    for (int i = 0; i < 600 && !outcome.finished; ++i)
        outcome.finished = engine.WaitForRunEnd(std::chrono::milliseconds(100));
    if (!outcome.finished) engine.RequestStop();
    engine.JoinThreads();
    const RunReport report = engine.Report();
    outcome.ranToEnd = report.m_end == RunEnd::Completed;
    outcome.checked = report.m_nChecked;
    outcome.toCopy = report.m_nToCopy;
    outcome.copied = report.m_nCopied;
    outcome.passedOver = report.m_specialFiles;
    outcome.questions = prompt.Questions();
    return outcome;
}

}  // namespace tessik::test
