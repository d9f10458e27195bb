// Names a FAT destination cannot hold, in a whole run against a stand-in
// (a local folder given the answers a FAT volume's probe gives): names
// Windows refuses, and two names that differ in case alone, which a POSIX
// source can hold and Windows cannot.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/destination_rules.h"
#include "engine/mirror_engine.h"
#include "engine/support/scripted_prompt.h"
#include "engine/support/temp_tree.h"
#include "platform/volume_caps.h"

namespace tessik {
namespace {

VolumeCaps FatStandIn() {
    VolumeCaps caps;
    caps.m_strFileSystem = "vfat (stand-in)";
    caps.m_bFoldsCase = true;
    caps.m_nTimeGrain = 2;
    caps.m_nLargestFile = 0xFFFFFFFFull;
    caps.m_bKeepsModes = false;
    caps.m_bKeepsHoles = false;
    caps.m_bHardLinks = false;
    caps.m_bWindowsNames = true;
    return caps;
}

struct Outcome {
    RunReport report;
    std::vector<test::ScriptedPrompt::Question> questions;
};

Outcome RunAgainst(const std::string& source, const std::string& dest, const VolumeCaps& caps) {
    test::ScriptedPrompt prompt({}, PromptAnswer::Ok);
    CMirrorEngine engine(prompt);
    RunOptions options;
    options.m_strSource = source;
    options.m_strDest = dest;
    options.m_nStartPauseMillis = 0;
    options.m_destCaps = caps;
    engine.StartRun(options);
    for (int i = 0; i < 600 && !engine.WaitForRunEnd(std::chrono::milliseconds(100)); ++i) {
    }
    engine.RequestStop();
    engine.JoinThreads();
    return {engine.Report(), prompt.Questions()};
}

TEST(DestinationRulesRun, NamesTheStandInCannotHoldArePassedOverWithTheReason) {
    test::TempTree tree;
    tree.WriteFile("src/Readme.txt", "one");
    tree.WriteFile("src/README.txt", "other");
    tree.WriteFile("src/bad:name/inside.txt", "never");
    tree.WriteFile("src/good/inside.txt", "kept");
    const Outcome run = RunAgainst(tree.Path("src"), tree.Path("dst"), FatStandIn());
    EXPECT_EQ(run.report.m_end, RunEnd::Completed);
    EXPECT_TRUE(run.questions.empty());
    ASSERT_EQ(run.report.m_refusedEntries.size(), 2u);
    EXPECT_TRUE(run.report.LeftSomethingOut());
    EXPECT_TRUE(tree.Exists("dst/good/inside.txt"));
    EXPECT_FALSE(tree.Exists("dst/bad:name"));
    EXPECT_NE(tree.Exists("dst/Readme.txt"), tree.Exists("dst/README.txt"));
    for (const RefusedEntry& refused : run.report.m_refusedEntries) {
        SCOPED_TRACE(refused.m_strPath);
        if (refused.m_strPath == tree.Path("src/bad:name")) {
            EXPECT_EQ(refused.m_strReason, kWindowsNameReason);
        } else {
            const bool readmeKept = tree.Exists("dst/Readme.txt");
            EXPECT_EQ(refused.m_strPath, tree.Path(readmeKept ? "src/README.txt" : "src/Readme.txt"));
            EXPECT_EQ(refused.m_strReason, readmeKept ? "the destination does not tell README.txt from Readme.txt"
                                                      : "the destination does not tell Readme.txt from README.txt");
        }
    }
    ASSERT_EQ(run.report.m_destNotes.size(), 1u);
    EXPECT_NE(run.report.m_destNotes[0].find("permission bits"), std::string::npos);
}

}  // namespace
}  // namespace tessik
