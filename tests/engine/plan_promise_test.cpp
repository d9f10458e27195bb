// A run that carries out a plan judges the source the plan judged: the
// source folder is held from before the plan, so one renamed or unmounted
// away meanwhile is still the one read; and the run deletes no more than
// the plan said (with a small margin), nor purges a folder whose source the
// plan found full and the run finds empty.
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/folder_check.h"
#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;
using test::ScriptedPrompt;
using test::TempTree;

// A source and a destination in a fresh tree, with the engine's run set up
// as a front end sets it: the source held, the plan made first.
class Bench {
public:
    // src and dst with the same `files` files in `folder`, dst up to date.
    void MakeMirror(const std::string& folder, int files) {
        for (int i = 0; i < files; ++i) {
            const std::string name = folder + "/f" + std::to_string(i);
            m_tree.WriteFile("src/" + name, "content " + std::to_string(i));
            m_tree.WriteFile("dst/" + name, "content " + std::to_string(i));
            m_tree.SetTimes("src/" + name, 1000);
            m_tree.SetTimes("dst/" + name, 1000);
        }
    }

    RunOptions Options(RunMode mode) const {
        RunOptions options;
        options.m_strSource = m_tree.Path("src");
        options.m_strDest = m_tree.Path("dst");
        options.m_bDeleteExtra = true;
        options.m_nStartPauseMillis = 0;
        options.m_nJobs = 4;
        options.m_mode = mode;
        options.m_pSourceRoot = m_root;
        options.m_strBackupDir = m_strBackup;
        return options;
    }

    // Runs `options` to its end; false when it did not end within a minute.
    static bool RunToEnd(CMirrorEngine& engine, const RunOptions& options) {
        engine.StartRun(options);
        bool ended = false;
        for (int i = 0; i < 600 && !ended; ++i) ended = engine.WaitForRunEnd(100ms);
        if (!ended) engine.RequestStop();
        engine.JoinThreads();
        return ended;
    }

    // The plan of the run, made with the source held; asserts it completed.
    std::shared_ptr<const PlanPromise> Plan(CMirrorEngine& engine) {
        m_root = OpenRootOnce(m_tree.Path("src")).value_or(nullptr);
        EXPECT_NE(m_root, nullptr);
        EXPECT_TRUE(RunToEnd(engine, Options(RunMode::Plan)));
        const RunReport planned = engine.Report();
        EXPECT_EQ(planned.m_end, RunEnd::Completed);
        EXPECT_NE(planned.m_pPlan, nullptr);
        return planned.m_pPlan;
    }

    int FilesIn(const std::string& relative, int files) const {
        int there = 0;
        for (int i = 0; i < files; ++i) there += m_tree.Exists(relative + "/f" + std::to_string(i)) ? 1 : 0;
        return there;
    }

    TempTree m_tree;
    std::shared_ptr<const CFolder> m_root;
    std::string m_strBackup;
};

class PlanPromiseTest : public ::testing::Test, protected Bench {};

// The source renamed away between the plan and the run, an empty folder
// made in its place: the run reads the folder it planned, and deletes
// nothing.
TEST_F(PlanPromiseTest, ASourceRenamedAwayIsStillTheOnePlanned) {
    MakeMirror("sub", 40);
    m_tree.WriteFile("src/sub/new", "new file");
    ScriptedPrompt prompt;
    CMirrorEngine engine(prompt);
    RunOptions run = Options(RunMode::Carry);
    run.m_pPlan = Plan(engine);
    run.m_pSourceRoot = m_root;
    ASSERT_NE(run.m_pPlan, nullptr);
    EXPECT_EQ(run.m_pPlan->m_nDeletions, 0);

    ASSERT_EQ(::rename(m_tree.Path("src").c_str(), m_tree.Path("away").c_str()), 0);
    m_tree.MakeDir("src");
    ASSERT_TRUE(RunToEnd(engine, run));
    EXPECT_EQ(engine.Report().m_end, RunEnd::Completed);
    EXPECT_EQ(FilesIn("dst/sub", 40), 40);
    EXPECT_EQ(m_tree.ReadFile("dst/sub/new"), "new file");
    EXPECT_TRUE(prompt.Questions().empty());
}

// Files removed from the source after the plan: the run deletes what the
// plan showed and a margin more, then stops and says why.
TEST_F(PlanPromiseTest, TheRunDeletesNoMoreThanItsPlanShowed) {
    struct Case {
        const char* what;
        bool backup;
    };
    for (const Case& c : {Case{"deleted", false}, Case{"moved into the backup folder", true}}) {
        SCOPED_TRACE(c.what);
        Bench b;
        b.MakeMirror("sub", 60);
        b.m_strBackup = c.backup ? b.m_tree.Path("bak") : std::string();
        ScriptedPrompt prompt({}, PromptAnswer::Ok);
        CMirrorEngine engine(prompt);
        RunOptions run = b.Options(RunMode::Carry);
        run.m_pPlan = b.Plan(engine);
        run.m_pSourceRoot = b.m_root;
        ASSERT_NE(run.m_pPlan, nullptr);
        for (int i = 0; i < 50; ++i) ::remove(b.m_tree.Path("src/sub/f" + std::to_string(i)).c_str());

        ASSERT_TRUE(RunToEnd(engine, run));
        EXPECT_EQ(engine.Report().m_end, RunEnd::Stopped);
        EXPECT_EQ(b.FilesIn("dst/sub", 60), 60 - PlanPromise::kMargin);
        const auto questions = prompt.Questions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_NE(questions[0].text.find("more than the 0 entries its plan showed"), std::string::npos)
            << questions[0].text;
    }
}

// A source folder emptied after the plan, which found it full: its
// destination folder keeps everything; the rest of the run goes on.
TEST_F(PlanPromiseTest, AFolderFoundFullAndNowEmptyIsNotPurged) {
    MakeMirror("emptied", 5);
    MakeMirror("kept", 3);
    m_tree.WriteFile("dst/kept/extra", "purged");
    ScriptedPrompt prompt({}, PromptAnswer::Ok);
    CMirrorEngine engine(prompt);
    RunOptions run = Options(RunMode::Carry);
    run.m_pPlan = Plan(engine);
    run.m_pSourceRoot = m_root;
    ASSERT_NE(run.m_pPlan, nullptr);
    for (int i = 0; i < 5; ++i) ::remove(m_tree.Path("src/emptied/f" + std::to_string(i)).c_str());

    ASSERT_TRUE(RunToEnd(engine, run));
    const RunReport report = engine.Report();
    EXPECT_EQ(report.m_end, RunEnd::Completed);
    EXPECT_EQ(FilesIn("dst/emptied", 5), 5);
    EXPECT_FALSE(m_tree.Exists("dst/kept/extra"));
    const auto questions = prompt.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].text.find("is empty, but it was not when the run was planned"), std::string::npos)
        << questions[0].text;
    ASSERT_EQ(report.m_passedOverItems.size(), 1u);
    EXPECT_EQ(report.m_passedOverItems[0], m_tree.Path("dst/emptied"));
}

}  // namespace
}  // namespace tessik
