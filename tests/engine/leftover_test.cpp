// What an interrupted run leaves (temporaries of files, links and folders)
// goes in every destination folder a run visits, with or without the purge;
// a name that only looks like one is a user's entry and stays; a temporary
// in the source is never mirrored.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/mirror_engine.h"
#include "engine/temporary_name.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

bool RunToEnd(CMirrorEngine& engine, const test::TempTree& tree, bool purge) {
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_bDeleteExtra = purge;
    options.m_nStartPauseMillis = 0;
    engine.StartRun(options);
    for (int i = 0; i < 3000 && !engine.IsRunFinished(); ++i) engine.WaitForRunEnd(std::chrono::milliseconds(10));
    if (!engine.IsRunFinished()) return false;
    engine.JoinThreads();
    return true;
}

TEST(LeftoverTest, InterruptedRunsLeftoversGoAndLookalikesStay) {
    const std::string ours = MakeTemporaryName(1);
    const std::string oursToo = MakeTemporaryName(2);
    ASSERT_TRUE(IsTemporaryName(ours));
    const std::string lookalikes[] = {
        ".tessik~notours.part",
        ours + "x",
        ours.substr(0, ours.size() - 1),
        "tessik~" + ours.substr(8),
    };
    for (const bool purge : {false, true}) {
        SCOPED_TRACE(purge ? "with purge" : "without purge");
        test::TempTree tree;
        tree.WriteFile("src/keep", "k");
        tree.WriteFile("src/sub/keep", "k");
        tree.WriteFile("src/" + oursToo, "a leftover in the source");
        for (const std::string& name : lookalikes) {
            tree.WriteFile("src/" + name, "user's");
            tree.WriteFile("dst/" + name, "user's");
        }
        tree.WriteFile("dst/" + ours, "half a file");
        tree.WriteFile("dst/sub/" + ours + "/inner", "a folder half made");
        tree.MakeLink("somewhere", "dst/sub/" + oursToo);

        test::ScriptedPrompt prompt;
        CMirrorEngine engine(prompt);
        ASSERT_TRUE(RunToEnd(engine, tree, purge));
        EXPECT_TRUE(prompt.Questions().empty());
        EXPECT_FALSE(tree.Exists("dst/" + ours));
        EXPECT_FALSE(tree.Exists("dst/sub/" + ours));
        EXPECT_FALSE(tree.Exists("dst/sub/" + oursToo));
        EXPECT_FALSE(tree.Exists("dst/" + oursToo)) << "a temporary of the source is mirrored";
        for (const std::string& name : lookalikes) EXPECT_EQ(tree.ReadFile("dst/" + name), "user's") << name;
        EXPECT_EQ(tree.ReadFile("dst/sub/keep"), "k");
        EXPECT_EQ(engine.Report().m_nCopied, 2);  // the lookalikes stood up to date
    }
}

}  // namespace
}  // namespace tessik
