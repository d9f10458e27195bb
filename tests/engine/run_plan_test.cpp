// A planned run against the real run that follows it, through the engine's
// own surface: the same actions with the same totals, and the plan touches
// nothing.
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/deletion_guard.h"
#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;

class CollectingLog : public IActionLog {
public:
    void Record(const RunAction& action) override {
        std::lock_guard lock(m_lock);
        m_actions.push_back(action);
    }
    std::vector<RunAction> Actions() {
        std::lock_guard lock(m_lock);
        return m_actions;
    }

private:
    std::mutex m_lock;
    std::vector<RunAction> m_actions;
};

// Path, kind and folder flag: what a plan and a run must agree on (a plan
// also knows the bytes of what it would delete; a run reports none).
std::vector<std::string> Lines(const std::vector<RunAction>& actions) {
    std::vector<std::string> lines;
    for (const RunAction& a : actions)
        lines.push_back(std::to_string(static_cast<int>(a.m_kind)) + " " + a.m_strPath +
                        (a.m_bFolder ? "/" : ""));
    return lines;
}

class RunPlanTest : public ::testing::Test {
protected:
    RunPlanTest() : m_engine(m_prompt) {}

    RunReport Run(RunMode mode, CollectingLog& log) {
        RunOptions options;
        options.m_strSource = m_tree.Path("src");
        options.m_strDest = m_tree.Path("dst");
        options.m_bDeleteExtra = true;
        options.m_nStartPauseMillis = 0;
        options.m_mode = mode;
        options.m_pActionLog = &log;
        options.m_nJobs = 1;  // the actions in the plan's order
        m_engine.StartRun(options);
        for (int i = 0; i < 600 && !m_engine.WaitForRunEnd(100ms); ++i) {
        }
        EXPECT_TRUE(m_engine.IsRunFinished());
        m_engine.JoinThreads();
        return m_engine.Report();
    }

    test::TempTree m_tree;
    test::ScriptedPrompt m_prompt;
    CMirrorEngine m_engine;
};

TEST_F(RunPlanTest, PlanAndRunAgreeAndThePlanWritesNothing) {
    m_tree.WriteFile("src/keep", "same");
    m_tree.WriteFile("dst/keep", "same");
    m_tree.WriteFile("src/new/file", "twelve bytes");
    m_tree.WriteFile("src/old", "newer and longer");
    m_tree.WriteFile("dst/old", "old");
    m_tree.SetTimes("dst/old", 1'000'000'000);
    m_tree.WriteFile("dst/extra/a", "a");
    m_tree.WriteFile("dst/extra/b", "b");

    CollectingLog plan;
    const RunReport planned = Run(RunMode::Plan, plan);
    EXPECT_EQ(planned.m_end, RunEnd::Completed);
    EXPECT_FALSE(m_tree.Exists("dst/new"));
    EXPECT_EQ(m_tree.ReadFile("dst/old"), "old");
    EXPECT_TRUE(m_tree.Exists("dst/extra/a"));
    EXPECT_EQ(planned.m_nCopied, 0);

    const ActionTotals& t = planned.m_totals;
    EXPECT_EQ(t.m_nFilesToCopy, 2);
    EXPECT_EQ(t.m_nBytesToCopy, 12 + 16);
    EXPECT_EQ(t.m_nFoldersToMake, 1);
    EXPECT_EQ(t.m_nFilesToDelete, 2);
    EXPECT_EQ(t.m_nFoldersToDelete, 1);
    EXPECT_EQ(t.m_nSourceRootEntries, 3);
    EXPECT_EQ(t.m_nDestEntries, 5);  // keep, old, extra, and extra's two
    EXPECT_FALSE(IsLargeDeletion(t));

    CollectingLog run;
    const RunReport carried = Run(RunMode::Carry, run);
    EXPECT_EQ(carried.m_end, RunEnd::Completed);
    EXPECT_EQ(Lines(run.Actions()), Lines(plan.Actions()));
    EXPECT_EQ(m_tree.ReadFile("dst/new/file"), "twelve bytes");
    EXPECT_FALSE(m_tree.Exists("dst/extra"));

    CollectingLog after;
    Run(RunMode::Plan, after);
    EXPECT_TRUE(after.Actions().empty());
}

// The limit on deletions holds in the run itself, whatever a plan said
// before: the entry beyond it is not deleted, the user is told, the run ends.
TEST_F(RunPlanTest, DeletionLimitHoldsDuringTheRun) {
    m_tree.MakeDir("src");
    for (int i = 0; i < 5; ++i) m_tree.WriteFile("dst/extra" + std::to_string(i), "x");
    RunOptions options;
    options.m_strSource = m_tree.Path("src");
    options.m_strDest = m_tree.Path("dst");
    options.m_bDeleteExtra = true;
    options.m_nStartPauseMillis = 0;
    options.m_nJobs = 1;
    options.m_nMaxDelete = 2;
    m_engine.StartRun(options);
    for (int i = 0; i < 600 && !m_engine.WaitForRunEnd(100ms); ++i) {
    }
    ASSERT_TRUE(m_engine.IsRunFinished());
    m_engine.JoinThreads();
    EXPECT_EQ(m_engine.Report().m_end, RunEnd::Stopped);
    int left = 0;
    for (int i = 0; i < 5; ++i) left += m_tree.Exists("dst/extra" + std::to_string(i)) ? 1 : 0;
    EXPECT_EQ(left, 3);
    ASSERT_EQ(m_prompt.Questions().size(), 1u);
    EXPECT_EQ(m_prompt.Questions()[0].buttons, PromptButtons::Ok);
    EXPECT_NE(m_prompt.Questions()[0].text.find("its limit"), std::string::npos);
}

// The guard's rule at its edges: an empty source, more than half and more
// than a handful, and the counts it names.
TEST(DeletionGuardRule, WeighsThePlan) {
    struct Case {
        std::int64_t sourceRoot, destEntries, files, folders;
        bool large;
    };
    const Case cases[] = {
        {0, 3, 3, 0, true},      // an empty source: even a few
        {0, 0, 0, 0, false},     // nothing on either side
        {5, 100, 51, 0, true},   // more than half, more than a handful
        {5, 100, 50, 0, false},  // half
        {1, 12, 10, 0, false},   // most, but only a handful
        {1, 12, 11, 0, true},
    };
    for (const Case& c : cases) {
        ActionTotals plan;
        plan.m_nSourceRootEntries = c.sourceRoot;
        plan.m_nDestEntries = c.destEntries;
        plan.m_nFilesToDelete = c.files;
        plan.m_nFoldersToDelete = c.folders;
        EXPECT_EQ(IsLargeDeletion(plan), c.large)
            << c.sourceRoot << " " << c.destEntries << " " << c.files;
    }
    ActionTotals plan;
    plan.m_nSourceRootEntries = 2;
    plan.m_nDestEntries = 40;
    plan.m_nFilesToDelete = 37;
    plan.m_nFoldersToDelete = 1;
    EXPECT_EQ(DeletionCountsText(plan, "/backup"),
              "The run would delete 38 of the 40 entries of the destination folder /backup "
              "(37 files, 1 folder).");
}

}  // namespace
}  // namespace tessik
