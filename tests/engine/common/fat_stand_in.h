#pragma once
// A FAT volume's answers given to a local folder, and a whole run against
// it: the engine's rules for such a destination tested where no FAT volume
// can be mounted.
#include <chrono>
#include <string>
#include <vector>

#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "platform/volume_caps.h"

namespace tessik::test {

inline VolumeCaps FatStandIn() {
    VolumeCaps caps;
    caps.m_strFileSystem = "vfat (stand-in)";
    caps.m_bFoldsCase = true;
    caps.m_nTimeGrain = 2;
    caps.m_nLargestFile = 0xFFFFFFFFull;
    caps.m_bKeepsModes = false;
    caps.m_bKeepsHoles = false;
    caps.m_bHardLinks = false;
    caps.m_bWindowsNames = true;
    caps.m_bLocalTime = true;
    return caps;
}

struct StandInOutcome {
    RunReport report;
    std::vector<ScriptedPrompt::Question> questions;
};

// Mirrors `source` onto `dest` as a destination with `caps`, every question
// answered OK, with a purge where `deleteExtra`; a minute at most.
inline StandInOutcome RunAgainst(const std::string& source, const std::string& dest, const VolumeCaps& caps,
                                 bool deleteExtra = false) {
    ScriptedPrompt prompt({}, PromptAnswer::Ok);
    CMirrorEngine engine(prompt);
    RunOptions options;
    options.m_strSource = source;
    options.m_strDest = dest;
    options.m_nStartPauseMillis = 0;
    options.m_bDeleteExtra = deleteExtra;
    options.m_destCaps = caps;
    engine.StartRun(options);
    for (int i = 0; i < 600 && !engine.WaitForRunEnd(std::chrono::milliseconds(100)); ++i) {
    }
    engine.RequestStop();
    engine.JoinThreads();
    return {engine.Report(), prompt.Questions()};
}

}  // namespace tessik::test
