// The copy worker and whole runs: start, end, stop and a second run.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/mirror_engine.h"
#include "support/routine_run.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;

// Waits for the run as a front end would: polling, never blocking on a
// prompt. Gives up after a minute so a hang fails instead of stalling.
template <class Engine>
bool WaitForRun(Engine& engine) {
    for (int i = 0; i < 600 && !engine.WaitForRunEnd(100ms); ++i) {
    }
    if (!engine.IsRunFinished()) return false;
    engine.JoinThreads();
    return true;
}

class CopyWorkerTest : public ::testing::Test {
protected:
    CopyWorkerTest() : m_run(m_prompt), m_engine(m_prompt) {}

    // A run of `source` onto `dest` without the pauses after the thread starts.
    void StartRun(const std::string& source, const std::string& dest) {
        RunOptions options;
        options.m_strSource = source;
        options.m_strDest = dest;
        options.m_nStartPauseMillis = 0;
        m_engine.StartRun(options);
    }

    test::ScriptedPrompt m_prompt;
    test::RoutineRun m_run;  // for one worker's loop on this thread
    CMirrorEngine m_engine;  // for whole runs
};

TEST_F(CopyWorkerTest, WaitsWhileTheScanRunsAndTakesEveryJob) {
    m_run->BeginScanning();
    // The worker meets an empty queue first, and again once it has taken
    // the first three.
    bool idle[2] = {false, false};
    std::thread scanner([&] {
        idle[0] = m_run->Jobs().AwaitIdleConsumer(60s);
        for (int i = 0; i < 3; ++i) m_run.AppendJob({JobEnterDir, "s", "dir" + std::to_string(i)});
        idle[1] = m_run->Jobs().AwaitIdleConsumer(60s);
        m_run.AppendJob({JobEnterDir, "s", "last"});
        m_run->EndScanning();
    });
    EXPECT_EQ(m_run.RunCopyQueue(), 1);
    scanner.join();
    EXPECT_TRUE(idle[0]);
    EXPECT_TRUE(idle[1]);
    EXPECT_EQ(m_run.DirText(), "last");
    EXPECT_EQ(m_run.Report().m_end, RunEnd::Completed);
    CopyJob job;
    EXPECT_FALSE(m_run.TakeJob(job));
}

TEST_F(CopyWorkerTest, UnknownJobTypeIsDroppedAndStopEndsTheWorker) {
    m_run.AppendJob({static_cast<CopyJobType>(7), "x", "y"});
    m_run.AppendJob({JobEnterDir, "s", "shown"});
    m_run->EndScanning();
    EXPECT_EQ(m_run.RunCopyQueue(), 1);
    EXPECT_EQ(m_run.DirText(), "shown");

    m_run.Reset({});
    m_run.AppendJob({JobEnterDir, "s", "never"});
    m_run.RequestStop();
    EXPECT_EQ(m_run.RunCopyQueue(), 1);
    EXPECT_EQ(m_run.DirText(), "");
    EXPECT_EQ(m_run.Report().m_end, RunEnd::Stopped);
}

TEST_F(CopyWorkerTest, RunOnMissingSourceEndsWithNothingDone) {
    test::TempTree tree;
    StartRun(tree.Path("missing"), tree.Path("dst"));
    ASSERT_TRUE(WaitForRun(m_engine));
    EXPECT_TRUE(m_engine.IsStopped());
    EXPECT_EQ(m_engine.Report().m_nChecked, 0);
    EXPECT_EQ(m_engine.Report().m_nToCopy, 0);
    EXPECT_EQ(m_engine.Report().m_end, RunEnd::Completed);
    ASSERT_EQ(m_engine.Report().m_unreadableDirs.size(), 1u);
    EXPECT_FALSE(tree.Exists("dst"));
}

TEST_F(CopyWorkerTest, WholeRunMirrorsATreeAndASecondRunCopiesNothing) {
    test::TempTree tree;
    tree.WriteFile("src/a.txt", "alpha");
    tree.WriteFile("src/sub/b.txt", "beta", 0600);
    tree.MakeDir("dst");

    StartRun(tree.Path("src"), tree.Path("dst"));
    ASSERT_TRUE(WaitForRun(m_engine));
    EXPECT_EQ(m_engine.Report().m_end, RunEnd::Completed);
    EXPECT_EQ(m_engine.Report().m_nChecked, 2);
    EXPECT_EQ(m_engine.Report().m_nToCopy, 2);
    EXPECT_EQ(m_engine.Report().m_nCopied, 2);
    EXPECT_EQ(m_engine.Progress().m_nBytesCopied, 9);
    EXPECT_EQ(tree.ReadFile("dst/a.txt"), "alpha");
    EXPECT_EQ(tree.ReadFile("dst/sub/b.txt"), "beta");
    EXPECT_TRUE(m_prompt.Questions().empty());

    // The same events, buffer and queue serve the next run.
    StartRun(tree.Path("src"), tree.Path("dst"));
    ASSERT_TRUE(WaitForRun(m_engine));
    EXPECT_EQ(m_engine.Report().m_nChecked, 2);
    EXPECT_EQ(m_engine.Report().m_nToCopy, 0);
    EXPECT_EQ(m_engine.Report().m_nCopied, 0);
}

TEST_F(CopyWorkerTest, MissingDestinationFolderIsMadeButAFileThereIsKept) {
    test::TempTree tree;
    tree.WriteFile("src/a", "alpha");
    tree.WriteFile("file-dest", "keep me");
    tree.MakeLink("src", "link-to-src");
    struct Case {
        const char* source;
        const char* dest;
        bool mirrored;
    };
    const Case cases[] = {
        {"src", "new-dest", true},
        {"src", "file-dest", false},
        {"link-to-src", "new-dest-through-link", true},  // made with the folder's mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dest);
        StartRun(tree.Path(c.source), tree.Path(c.dest));
        ASSERT_TRUE(WaitForRun(m_engine));
        if (c.mirrored) {
            EXPECT_EQ(tree.ReadFile(std::string(c.dest) + "/a"), "alpha");
            EXPECT_EQ(test::ModeOf(tree.Path(c.dest)), test::ModeOf(tree.Path("src")));
        } else {
            EXPECT_EQ(tree.ReadFile(c.dest), "keep me");
        }
    }
}

TEST_F(CopyWorkerTest, StopDuringARunEndsBothThreadsAndTheNextRunStartsClean) {
    test::TempTree tree;
    for (int d = 0; d < 40; ++d)
        for (int f = 0; f < 25; ++f) tree.WriteFile("src/d" + std::to_string(d) + "/f" + std::to_string(f), "x");

    StartRun(tree.Path("src"), tree.Path("dst"));
    m_engine.RequestStop();
    ASSERT_TRUE(WaitForRun(m_engine));
    EXPECT_EQ(m_engine.Report().m_end, RunEnd::Stopped);
    EXPECT_EQ(m_engine.Progress().m_bScanning, 0);

    // The stopped run may have asked about the file it cut short; the next
    // run must ask nothing.
    const std::size_t askedBefore = m_prompt.Questions().size();
    StartRun(tree.Path("src"), tree.Path("dst"));
    ASSERT_TRUE(WaitForRun(m_engine));
    const auto questions = m_prompt.Questions();
    for (std::size_t i = askedBefore; i < questions.size(); ++i) ADD_FAILURE() << questions[i].text;
    EXPECT_EQ(m_engine.Report().m_end, RunEnd::Completed);
    EXPECT_EQ(m_engine.Report().m_nChecked, 1000);
    EXPECT_EQ(m_engine.Report().m_nCopied, m_engine.Report().m_nToCopy);
}

TEST_F(CopyWorkerTest, DestroyingTheEngineDuringARunWaitsForItsThreads) {
    test::TempTree tree;
    for (int f = 0; f < 200; ++f) tree.WriteFile("src/f" + std::to_string(f), "x");
    auto engine = std::make_unique<CMirrorEngine>(m_prompt);
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_nStartPauseMillis = 0;
    engine->StartRun(options);
    engine.reset();  // must neither crash nor leave a thread behind (the sanitizers watch)
    // Whatever was copied before the stop is whole.
    for (int f = 0; f < 200; ++f) {
        const std::string name = "dst/f" + std::to_string(f);
        if (tree.Exists(name)) {
            EXPECT_EQ(tree.ReadFile(name), "x") << name;
        }
    }
}

}  // namespace
}  // namespace tessik
