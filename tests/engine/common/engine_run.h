#pragma once
// One whole run of the engine over real trees, for the tests that run on
// both systems: the run's result in one value, so that the tests do not
// each depend on how a run is started and read.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/mirror_engine.h"
#include "engine/support/scripted_prompt.h"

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
};

inline RunOutcome RunEngine(const std::string& source, const std::string& dest, RunSettings settings = {}) {
    ScriptedPrompt prompt;
    CMirrorEngine engine(prompt);
    engine.m_nStartPauseMillis = 0;
    engine.m_strSource = source;
    engine.m_strDest = dest;
    engine.m_bDeleteExtra = settings.purge ? 1 : 0;
    engine.m_bCopySecurity = settings.security ? 1 : 0;
    engine.StartRun();
    RunOutcome outcome;
    for (int i = 0; i < 6000 && !engine.IsRunFinished(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    outcome.finished = engine.IsRunFinished();
    if (!outcome.finished) engine.m_bStopped = 1;
    engine.JoinThreads();
    outcome.ranToEnd = engine.RanToEnd();
    outcome.checked = engine.m_nChecked;
    outcome.toCopy = engine.m_nToCopy;
    outcome.copied = engine.m_nCopied;
    outcome.passedOver = engine.SpecialFiles();
    outcome.questions = prompt.Questions();
    return outcome;
}

}  // namespace tessik::test
