// A run after the plan of a purge lists again only the folders the plan
// found work in, and any folder written since the plan began: the plan
// notes the right folders, and what changed after it is still mirrored
// where a folder's time tells of it.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;
using test::ScriptedPrompt;
using test::TempTree;
using Folders = std::unordered_set<std::string>;

constexpr std::int64_t kOld = 1'000'000;  // long before any plan
const char* const kFolders[] = {"a", "a/b", "c", "d", "e"};

// Every folder's time old again, as if nothing had been written in it.
void KeepFolderTimes(const TempTree& tree) {
    for (const char* side : {"src", "dst"}) {
        for (const char* folder : kFolders) tree.SetTimes(std::string(side) + "/" + folder, kOld);
        tree.SetTimes(side, kOld);
    }
}

// src and dst mirrored: two files in each folder, every time old and the same.
void MakeMirror(const TempTree& tree) {
    for (const char* side : {"src", "dst"}) {
        for (const char* folder : kFolders) {
            for (const char* name : {"f", "g"}) {
                const std::string file = std::string(side) + "/" + folder + "/" + name;
                tree.WriteFile(file, std::string("old ") + folder);
                tree.SetTimes(file, kOld);
            }
        }
    }
    KeepFolderTimes(tree);
}

RunOptions Options(const TempTree& tree, RunMode mode, bool purge) {
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_bDeleteExtra = purge;
    options.m_nStartPauseMillis = 0;
    options.m_nJobs = 2;
    options.m_mode = mode;
    return options;
}

RunReport RunToEnd(CMirrorEngine& engine, const RunOptions& options) {
    engine.StartRun(options);
    bool ended = false;
    for (int i = 0; i < 600 && !ended; ++i) ended = engine.WaitForRunEnd(100ms);
    if (!ended) engine.RequestStop();
    engine.JoinThreads();
    EXPECT_TRUE(ended);
    return engine.Report();
}

TEST(IdleFoldersTest, ThePlanNotesTheFoldersThatGaveItWork) {
    struct Case {
        const char* what;
        void (*change)(const TempTree&);
        Folders busy;
    };
    const Case cases[] = {
        {"nothing to do", [](const TempTree&) {}, {}},
        {"a file updated deep down", [](const TempTree& t) { t.WriteFile("src/a/b/f", "new content"); },
         {".", "a", "a/b"}},
        {"an entry only the destination has", [](const TempTree& t) { t.WriteFile("dst/c/extra", "purged"); },
         {".", "c"}},
        {"a file's mode alone", [](const TempTree& t) { ASSERT_EQ(::chmod(t.Path("src/c/f").c_str(), 0640), 0); },
         {".", "c"}},
        {"a FIFO, named at the end", [](const TempTree& t) { t.MakeFifo("src/e/pipe"); }, {".", "e"}},
        {"a new folder", [](const TempTree& t) { t.WriteFile("src/n/x", "new"); }, {".", "n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        MakeMirror(tree);
        c.change(tree);
        KeepFolderTimes(tree);
        ScriptedPrompt prompt;
        CMirrorEngine engine(prompt);
        const RunReport planned = RunToEnd(engine, Options(tree, RunMode::Plan, true));
        ASSERT_EQ(planned.m_end, RunEnd::Completed);
        ASSERT_NE(planned.m_pPlan, nullptr);
        EXPECT_TRUE(planned.m_pPlan->m_bKnowsBusyFolders);
        EXPECT_EQ(planned.m_pPlan->m_busyFolders, c.busy);
    }
    {
        SCOPED_TRACE("a folder whose time alone differs");
        TempTree tree;
        MakeMirror(tree);
        tree.SetTimes("dst/d", kOld + 7200);
        ScriptedPrompt prompt;
        CMirrorEngine engine(prompt);
        const RunReport planned = RunToEnd(engine, Options(tree, RunMode::Plan, true));
        ASSERT_NE(planned.m_pPlan, nullptr);
        EXPECT_EQ(planned.m_pPlan->m_busyFolders, (Folders{".", "d"}));
    }
}

// What the run finds after its plan, each case changed between the two.
TEST(IdleFoldersTest, TheRunMirrorsWhatAFolderTimeTellsChangedSinceThePlan) {
    struct Case {
        const char* what;
        bool purge;
        void (*change)(const TempTree&);
        void (*expect)(const TempTree&);
    };
    const Case cases[] = {
        {"a file added to a folder the plan found idle", true,
         [](const TempTree& t) { t.WriteFile("src/c/added", "added"); },
         [](const TempTree& t) { EXPECT_EQ(t.ReadFile("dst/c/added"), "added"); }},
        {"a file removed from a folder the plan found idle", true,
         [](const TempTree& t) { ASSERT_EQ(::unlink(t.Path("src/d/f").c_str()), 0); },
         [](const TempTree& t) { EXPECT_FALSE(t.Exists("dst/d/f")); }},
        {"an entry added at the destination of a folder the plan found idle", true,
         [](const TempTree& t) { t.WriteFile("dst/e/stray", "stray"); },
         [](const TempTree& t) { EXPECT_FALSE(t.Exists("dst/e/stray")); }},
        // Rewritten in place, no folder's time changes: the run leaves the
        // folder unlisted and the next run mirrors the file.
        {"a file rewritten in place in a folder the plan found idle", true,
         [](const TempTree& t) { t.WriteFile("src/c/f", "rewritten"); },
         [](const TempTree& t) { EXPECT_EQ(t.ReadFile("dst/c/f"), "old c"); }},
        // A plan without a purge never looked at the destination's folders:
        // the run lists them all.
        {"the same after a plan without a purge", false,
         [](const TempTree& t) { t.WriteFile("src/c/f", "rewritten"); },
         [](const TempTree& t) { EXPECT_EQ(t.ReadFile("dst/c/f"), "rewritten"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        MakeMirror(tree);
        tree.WriteFile("src/a/b/f", "new a/b");  // the plan's own work
        KeepFolderTimes(tree);
        ScriptedPrompt prompt;
        CMirrorEngine engine(prompt);
        const RunReport planned = RunToEnd(engine, Options(tree, RunMode::Plan, c.purge));
        ASSERT_EQ(planned.m_end, RunEnd::Completed);
        c.change(tree);

        RunOptions options = Options(tree, RunMode::Carry, c.purge);
        options.m_pPlan = planned.m_pPlan;
        const RunReport report = RunToEnd(engine, options);
        EXPECT_EQ(report.m_end, RunEnd::Completed);
        EXPECT_EQ(tree.ReadFile("dst/a/b/f"), "new a/b");
        // The counter line tells the entries checked, by the plan where the
        // run did not look again.
        EXPECT_GE(report.m_nChecked, planned.m_nChecked);
        c.expect(tree);
        EXPECT_TRUE(prompt.Questions().empty());
    }
}

}  // namespace
}  // namespace tessik
