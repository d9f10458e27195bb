// Runs with several copy workers: everything a user sees is as with one.
// Folders stand and are purged before anything goes into them, questions
// come one at a time and a stop ends every worker, a stop leaves no partial
// file, the counters end exact, and folder times are kept.
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/manual_reset_event.h"
#include "engine/mirror_engine.h"
#include "engine/run.h"
#include "platform/machine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;

constexpr int kWorkers = 8;

template <class Engine>
bool WaitForRun(Engine& engine) {
    for (int i = 0; i < 1200 && !engine.WaitForRunEnd(100ms); ++i) {
    }
    if (!engine.IsRunFinished()) return false;
    engine.JoinThreads();
    return true;
}

RunOptions Options(const test::TempTree& tree, bool deleteExtra = false, int jobs = kWorkers) {
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_bDeleteExtra = deleteExtra;
    options.m_nStartPauseMillis = 0;
    options.m_nJobs = jobs;
    return options;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const std::uint64_t word = rng();
        std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

// A prompt that answers from a script like ScriptedPrompt, and notes how
// many questions were open at once; each answer takes a moment, so workers
// failing together would overlap if nothing kept them apart.
class OverlapPrompt : public IPrompt {
public:
    OverlapPrompt(std::vector<PromptAnswer> answers, PromptAnswer fallback) : m_script(answers, fallback) {}
    PromptAnswer Ask(const Question& question) override {
        const int open = ++m_nOpen;
        int seen = m_nMostOpen;
        while (open > seen && !m_nMostOpen.compare_exchange_weak(seen, open)) {
        }
        std::this_thread::sleep_for(20ms);
        const PromptAnswer answer = m_script.Ask(question);
        --m_nOpen;
        return answer;
    }
    int MostOpen() const { return m_nMostOpen; }
    std::vector<test::ScriptedPrompt::Question> Questions() const { return m_script.Questions(); }

private:
    test::ScriptedPrompt m_script;
    std::atomic<int> m_nOpen{0};
    std::atomic<int> m_nMostOpen{0};
};

TEST(ParallelWorkersTest, WorkerCountFollowsTheRequestWithinItsLimits) {
    EXPECT_EQ(Run::WorkerCount(1, "/"), 1);
    EXPECT_EQ(Run::WorkerCount(8, "/"), 8);
    EXPECT_EQ(Run::WorkerCount(1000, "/"), Run::kMaxWorkers);
    // An automatic count may climb to the usable processors on a local disk.
    const int automatic = Run::WorkerCount(0, "/");
    EXPECT_EQ(automatic, std::min<int>(static_cast<int>(UsableProcessorCount()), Run::kMaxWorkers));
    const int first = Run::FirstAutomaticCount("/", automatic);
    EXPECT_GE(first, 1);
    EXPECT_LE(first, automatic);
}

// Many small folders, most new and some standing with entries the source
// lacks: with eight workers nothing is copied into a folder before it stands
// (the copy would fail and ask), and a purge never meets the copies of its
// own folder's files half-made.
TEST(ParallelWorkersTest, FoldersStandAndArePurgedBeforeTheirContent) {
    test::TempTree tree;
    constexpr int kTop = 12, kSub = 8, kFiles = 3;
    int files = 0;
    std::int64_t bytes = 0;
    for (int i = 0; i < kTop; ++i) {
        for (int j = 0; j < kSub; ++j) {
            const std::string folder = "src/t" + std::to_string(i) + "/s" + std::to_string(j) + "/leaf";
            for (int k = 0; k < kFiles; ++k) {
                const std::string content(static_cast<std::size_t>(10 + i + j + k), 'a' + static_cast<char>(k));
                tree.WriteFile(folder + "/f" + std::to_string(k), content);
                ++files;
                bytes += static_cast<std::int64_t>(content.size());
            }
            // Every other folder stands already, with a file and a whole
            // tree that the source lacks.
            if ((i + j) % 2 == 0) {
                const std::string there = "dst/t" + std::to_string(i) + "/s" + std::to_string(j);
                tree.WriteFile(there + "/stale", "old");
                tree.WriteFile(there + "/gone/deeper/x", "old");
            }
        }
    }
    test::ScriptedPrompt prompt;
    tessik::Run engine(prompt, Options(tree, true));
    engine.Start();
    ASSERT_TRUE(WaitForRun(engine));
    EXPECT_EQ(engine.Workers(), kWorkers);

    EXPECT_TRUE(prompt.Questions().empty()) << prompt.Questions().front().text;
    const RunReport report = engine.Report();
    EXPECT_EQ(report.m_end, RunEnd::Completed);
    EXPECT_EQ(report.m_nChecked, files);
    EXPECT_EQ(report.m_nToCopy, files);
    EXPECT_EQ(report.m_nCopied, files);
    EXPECT_EQ(report.m_nPassedOver, 0);
    EXPECT_EQ(engine.Progress().m_nBytesCopied, bytes);
    EXPECT_EQ(engine.Progress().m_nBytesTotal, bytes);
    EXPECT_EQ(engine.m_nFilesDone, files);
    for (int i = 0; i < kTop; ++i) {
        for (int j = 0; j < kSub; ++j) {
            const std::string rel = "t" + std::to_string(i) + "/s" + std::to_string(j);
            EXPECT_FALSE(tree.Exists("dst/" + rel + "/stale")) << rel;
            EXPECT_FALSE(tree.Exists("dst/" + rel + "/gone")) << rel;
            for (int k = 0; k < kFiles; ++k) {
                const std::string f = rel + "/leaf/f" + std::to_string(k);
                EXPECT_EQ(tree.ReadFile("dst/" + f), tree.ReadFile("src/" + f)) << f;
            }
        }
    }
}

// Every worker meets a file that cannot be read at the same time: the
// questions come one after another, each counted once; the answer that
// stops ends every worker, and no question follows it.
TEST(ParallelWorkersTest, QuestionsComeOneAtATimeAndStopEndsEveryWorker) {
    test::TempTree tree;
    tree.MakeDir("src");
    tree.MakeDir("dst");
    OverlapPrompt prompt({PromptAnswer::Ignore, PromptAnswer::Ignore, PromptAnswer::Ignore, PromptAnswer::Abort},
                         PromptAnswer::Ignore);
    tessik::Run engine(prompt, Options(tree));
    // Jobs for sources that are not there: each asks "Can't Get Status".
    constexpr int kMissing = 40;
    for (int i = 0; i < kMissing; ++i)
        engine.AppendJob({JobCopyFile, tree.Path("src/missing" + std::to_string(i)),
                          tree.Path("dst/missing" + std::to_string(i))});
    engine.EndScanning();
    engine.StartCopyThread();
    ASSERT_TRUE(WaitForRun(engine));

    EXPECT_EQ(prompt.MostOpen(), 1);
    const auto questions = prompt.Questions();
    ASSERT_EQ(questions.size(), 4u);
    for (const auto& q : questions) {
        EXPECT_EQ(q.text.rfind("Can't Get Status " + tree.Path("src/missing"), 0), 0u) << q.text;
        EXPECT_EQ(q.buttons, PromptButtons::AbortRetryIgnore);
    }
    const RunReport report = engine.Report();
    EXPECT_EQ(report.m_end, RunEnd::Stopped);
    EXPECT_EQ(report.m_nPassedOver, 3);
    EXPECT_EQ(report.m_nCopied, 0);
    // A worker that was about to ask when the stop came asked nothing, and
    // the jobs after it were never taken.
    EXPECT_LT(engine.m_nFilesDone, kMissing);
}

// Told of each action on the workers' threads; opens when the first file
// has been copied.
class FirstCopyLatch : public IActionLog {
public:
    void Record(const RunAction& action) override {
        if (action.m_kind == ActionKind::Copy && !action.m_bFolder) m_copied.Set();
    }
    // False when no file was copied within a minute.
    bool Wait() const { return m_copied.WaitFor(std::chrono::minutes(1)); }

private:
    ManualResetEvent m_copied;
};

// A stop while eight workers copy: every destination file is either the
// whole source or not there, and the user hears of the stop once.
TEST(ParallelWorkersTest, StopLeavesNoPartialFile) {
    test::TempTree tree;
    constexpr int kFiles = 16;
    for (int i = 0; i < kFiles; ++i)
        tree.WriteFile("src/d" + std::to_string(i % 4) + "/big" + std::to_string(i),
                       RandomBytes(12u << 20, static_cast<unsigned>(i)));
    tree.MakeDir("dst");
    test::ScriptedPrompt prompt({}, PromptAnswer::Ok);
    CMirrorEngine engine(prompt);
    // The stop comes as the first file is whole, while the other workers
    // are part way through theirs.
    FirstCopyLatch firstCopy;
    RunOptions options = Options(tree);
    options.m_pActionLog = &firstCopy;
    engine.StartRun(options);
    ASSERT_TRUE(firstCopy.Wait());
    engine.RequestStop();
    ASSERT_TRUE(WaitForRun(engine));

    EXPECT_LE(prompt.Questions().size(), 1u);
    for (const auto& q : prompt.Questions())
        EXPECT_NE(q.text.find("The run was stopped before this file was complete"), std::string::npos) << q.text;
    int whole = 0;
    for (int i = 0; i < kFiles; ++i) {
        const std::string rel = "d" + std::to_string(i % 4) + "/big" + std::to_string(i);
        if (!tree.Exists("dst/" + rel)) continue;
        EXPECT_EQ(tree.ReadFile("dst/" + rel), tree.ReadFile("src/" + rel)) << rel;
        ++whole;
    }
    EXPECT_EQ(engine.Report().m_nCopied, whole);
    EXPECT_EQ(engine.Report().m_end, RunEnd::Stopped);
}

// Folders get their source's last-write time once their content is
// complete; on a later run only a folder whose time differs is written.
TEST(ParallelWorkersTest, FolderTimesAreKeptAndWrittenOnlyWhereTheyDiffer) {
    test::TempTree tree;
    const char* kFolders[] = {"src/a/b/c", "src/a/b", "src/a/e", "src/a", "src"};
    for (int i = 0; i < 20; ++i) tree.WriteFile(std::string(kFolders[i % 3]) + "/f" + std::to_string(i), "x");
    tree.MakeDir("src/empty");
    tree.MakeDir("dst");
    std::int64_t when = 1'000'000'000;
    for (const char* folder : {"src/empty", "src/a/b/c", "src/a/b", "src/a/e", "src/a", "src"})
        tree.SetTimes(folder, when += 1000);

    for (const int jobs : {kWorkers, 1}) {
        SCOPED_TRACE(jobs);
        test::RemoveTreeForce(tree.Path("dst"));
        test::ScriptedPrompt prompt;
        CMirrorEngine engine(prompt);
        engine.StartRun(Options(tree, false, jobs));
        ASSERT_TRUE(WaitForRun(engine));
        EXPECT_TRUE(prompt.Questions().empty());
        for (const char* folder : {"src/empty", "src/a/b/c", "src/a/b", "src/a/e", "src/a", "src"}) {
            const std::string dest = "dst" + std::string(folder).substr(3);
            EXPECT_EQ(test::Lstat(tree.Path(dest)).st_mtime, test::Lstat(tree.Path(folder)).st_mtime) << dest;
        }
    }

    // One folder's time is put wrong; the next run mends it and leaves the
    // others alone (writing a time would move their change time).
    tree.SetTimes("dst/a/e", 5);
    const struct stat keptBefore = test::Lstat(tree.Path("dst/a/b"));
    // A time that must pass: a write of the folder's time now would give it
    // a change time of its own, not one equal to the last run's.
    std::this_thread::sleep_for(10ms);
    test::ScriptedPrompt prompt;
    CMirrorEngine engine(prompt);
    engine.StartRun(Options(tree));
    ASSERT_TRUE(WaitForRun(engine));
    EXPECT_EQ(engine.Report().m_nToCopy, 0);
    EXPECT_EQ(test::Lstat(tree.Path("dst/a/e")).st_mtime, test::Lstat(tree.Path("src/a/e")).st_mtime);
    const struct stat keptAfter = test::Lstat(tree.Path("dst/a/b"));
    EXPECT_EQ(keptAfter.st_ctim.tv_sec, keptBefore.st_ctim.tv_sec);
    EXPECT_EQ(keptAfter.st_ctim.tv_nsec, keptBefore.st_ctim.tv_nsec);
}

}  // namespace
}  // namespace tessik
