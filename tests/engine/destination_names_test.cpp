// Names a FAT destination cannot hold, in a whole run against a stand-in
// (a local folder given the answers a FAT volume's probe gives): names
// Windows refuses, and two names that differ in case alone, which a POSIX
// source can hold and Windows cannot.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/common/fat_stand_in.h"
#include "engine/destination_rules.h"
#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"
#include "platform/volume_caps.h"

namespace tessik {
namespace {

using test::FatStandIn;
using test::RunAgainst;
using Outcome = test::StandInOutcome;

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
