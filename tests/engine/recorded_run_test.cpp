// The preview is the run with its actions recorded instead of done: for a
// table of trees and options, the actions a plan records are the actions
// the real run that carries it out does, and a plan after the run finds
// nothing left to do. Every folder's time is made old and the same on both
// sides first, so that the run also leaves unlisted what its plan found idle.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mirror_engine.h"
#include "engine/path_filter.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;
using test::TempTree;

constexpr std::int64_t kOld = 1'000'000;

class CollectingLog : public IActionLog {
public:
    void Record(const RunAction& action) override {
        std::lock_guard lock(m_lock);
        m_lines.push_back(std::to_string(static_cast<int>(action.m_kind)) + " " + action.m_strPath +
                          (action.m_bFolder ? "/" : "") +
                          (action.m_strMovedFrom.empty() ? "" : " from " + action.m_strMovedFrom));
    }
    // In path order: several workers take the run's jobs side by side.
    std::vector<std::string> Lines() {
        std::lock_guard lock(m_lock);
        std::vector<std::string> lines = m_lines;
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// Both sides' folders old and alike, as a mirror left them.
void AgeFolders(const TempTree& tree) {
    for (const char* side : {"src", "dst"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.Path(side))) {
            if (entry.is_directory() && !entry.is_symlink())
                tree.SetTimes(std::filesystem::relative(entry.path(), tree.Root()).string(), kOld);
        }
        tree.SetTimes(side, kOld);
    }
}

// A file on both sides, the same.
void Same(const TempTree& tree, const std::string& path, const std::string& content) {
    for (const char* side : {"src/", "dst/"}) {
        tree.WriteFile(side + path, content);
        tree.SetTimes(side + path, kOld);
    }
}

struct Case {
    const char* what;
    void (*make)(const TempTree&);
    bool purge;
    bool backup;
    int jobs;
    void (*tune)(RunOptions&) = nullptr;  // options beside these, for both runs
};

void NewUpdatedAndExtra(const TempTree& t) {
    Same(t, "keep", "same");
    Same(t, "idle/one/a", "a");
    Same(t, "idle/two/b", "b");
    t.WriteFile("src/new/deeper/file", "twelve bytes");
    Same(t, "busy/old", "old");
    t.WriteFile("src/busy/old", "newer and longer");
    t.WriteFile("dst/extra/a", "a");
    t.WriteFile("dst/extra/inner/b", "b");
    Same(t, "idle/three/c", "c");
    t.WriteFile("dst/idle/three/stray", "stray");
}

void KindChanges(const TempTree& t) {
    Same(t, "idle/a", "a");
    t.WriteFile("src/was_folder", "now a file");
    t.WriteFile("dst/was_folder/inside/x", "x");
    t.WriteFile("src/was_file/inner", "now a folder");
    t.WriteFile("dst/was_file", "a file");
    Same(t, "deep/down/here/y", "y");
    t.WriteFile("src/deep/down/here/z", "new");
}

void LinksAndModes(const TempTree& t) {
    Same(t, "idle/a", "a");
    Same(t, "modes/script", "#!/bin/sh\n");
    ASSERT_EQ(::chmod(t.Path("src/modes/script").c_str(), 0755), 0);
    t.MakeLink("target-new", "src/links/changed");
    t.MakeLink("target-old", "dst/links/changed");
    t.MakeLink("idle/a", "src/links/added");
    t.MakeLink("gone", "dst/links/extra");
}

void ARenamedFolder(const TempTree& t) {
    Same(t, "idle/a", "a");
    for (const char* name : {"one", "two", "three"}) {
        t.WriteFile(std::string("src/renamed/") + name, std::string("content of ") + name);
        t.SetTimes(std::string("src/renamed/") + name, kOld);
        t.WriteFile(std::string("dst/before/") + name, std::string("content of ") + name);
        t.SetTimes(std::string("dst/before/") + name, kOld);
    }
}

// Each kind of entry where another kind stands: file, link, link to a
// folder, folder and FIFO, both ways; a folder made over a file, with a new
// tree below it.
void KindChangesBothWays(const TempTree& t) {
    Same(t, "idle/a", "a");
    t.WriteFile("src/link_to_file", "now a file");
    t.MakeLink("idle/a", "dst/link_to_file");
    t.MakeLink("idle/a", "src/file_to_link");
    t.WriteFile("dst/file_to_link", "was a file");
    t.WriteFile("src/link_to_folder/inner", "now a folder");
    t.MakeLink("idle", "dst/link_to_folder");
    t.MakeLink("idle", "src/folder_to_link");
    t.WriteFile("dst/folder_to_link/inner", "was a folder");
    t.WriteFile("src/fifo_to_file", "now a file");
    t.MakeFifo("dst/fifo_to_file");
    t.WriteFile("src/fifo_to_folder/inner", "now a folder");
    t.MakeFifo("dst/fifo_to_folder");
    t.MakeFifo("src/a_fifo");
    t.WriteFile("src/made_over/a_file/deeper/x", "a new tree");
    t.WriteFile("dst/made_over/a_file", "in the way");
}

// A file moved to another folder and a folder renamed, beside a file
// changed in place and one renamed (copied again, not moved).
void MovedEntries(const TempTree& t) {
    Same(t, "idle/a", "a");
    const std::string content(4096, 'm');
    for (const char* side : {"src/moved/same.bin", "dst/same.bin", "src/renamed.bin", "dst/before.bin"}) {
        t.WriteFile(side, content);
        t.SetTimes(side, kOld);
    }
    for (const char* side : {"src/later/tree/x", "dst/earlier/tree/x"}) {
        t.WriteFile(side, "a folder's content");
        t.SetTimes(side, kOld);
    }
    Same(t, "changed", "old");
    t.WriteFile("src/changed", "new content");
}

// A new file with three names, and one whose second name is new: the run
// makes the further names names of the first one's copy.
void HardLinks(const TempTree& t) {
    Same(t, "idle/a", "a");
    t.WriteFile("src/linked/first", "one file, three names");
    ASSERT_EQ(::link(t.Path("src/linked/first").c_str(), t.Path("src/linked/second").c_str()), 0);
    t.MakeDir("src/other");
    ASSERT_EQ(::link(t.Path("src/linked/first").c_str(), t.Path("src/other/third").c_str()), 0);
    Same(t, "kept/old", "copied before");
    ASSERT_EQ(::link(t.Path("src/kept/old").c_str(), t.Path("src/kept/new").c_str()), 0);
}

// What filter rules leave out: never copied, never purged unless the purge
// takes what they leave out too.
void LeftOutEntries(const TempTree& t) {
    Same(t, "idle/a", "a");
    t.WriteFile("src/kept.txt", "copied");
    t.WriteFile("src/skipped.log", "left out");
    t.WriteFile("src/build/out.o", "left out");
    t.WriteFile("dst/extra.txt", "purged");
    t.WriteFile("dst/extra.log", "spared, or taken with --delete-excluded");
    t.WriteFile("dst/build/old.o", "spared, or taken with --delete-excluded");
    t.WriteFile("dst/gone/inner.log", "spared, or taken with --delete-excluded");
    t.WriteFile("dst/gone/inner.txt", "purged");
}

void FilterLogsAndBuild(RunOptions& options) {
    auto filter = std::make_shared<CPathFilter>();
    EXPECT_EQ(filter->AddLine("*.log"), "");
    EXPECT_EQ(filter->AddLine("build/"), "");
    options.m_pFilter = std::move(filter);
}

void FilterAndDeleteExcluded(RunOptions& options) {
    FilterLogsAndBuild(options);
    options.m_bDeleteExcluded = true;
}

// Folders and files whose data is there but whose modes are not the
// source's; with the security option their status is written.
void ModesOnly(const TempTree& t) {
    Same(t, "idle/a", "a");
    Same(t, "private/file", "data");
    ASSERT_EQ(::chmod(t.Path("src/private/file").c_str(), 0600), 0);
    ASSERT_EQ(::chmod(t.Path("src/private").c_str(), 0700), 0);
    Same(t, "open/file", "data");
    ASSERT_EQ(::chmod(t.Path("dst/open/file").c_str(), 0600), 0);
}

void WithSecurity(RunOptions& options) { options.m_bCopySecurity = true; }

// Same size and time, other content: only a content check finds it.
void ChangedInPlace(const TempTree& t) {
    Same(t, "idle/a", "a");
    Same(t, "same/file", "aaaa");
    Same(t, "quietly/changed", "bbbb");
    t.WriteFile("dst/quietly/changed", "cccc");
    t.SetTimes("dst/quietly/changed", kOld);
}

void WithChecksum(RunOptions& options) { options.m_bChecksum = true; }

TEST(RecordedRunTest, ThePlanRecordsTheActionsTheRunDoes) {
    const Case cases[] = {
        {"new, updated and extra entries, one worker", NewUpdatedAndExtra, true, false, 1},
        {"new, updated and extra entries, four workers", NewUpdatedAndExtra, true, false, 4},
        {"new, updated and extra entries, no purge", NewUpdatedAndExtra, false, false, 4},
        {"new, updated and extra entries, into a backup folder", NewUpdatedAndExtra, true, true, 4},
        {"a file where a folder stands and a folder where a file stands", KindChanges, true, false, 4},
        {"kind changes into a backup folder", KindChanges, true, true, 1},
        {"kind changes, no purge", KindChanges, false, false, 4},
        {"links and modes", LinksAndModes, true, false, 4},
        {"a folder renamed in the source", ARenamedFolder, true, false, 4},
        {"every kind over every other", KindChangesBothWays, true, false, 4},
        {"every kind over every other, no purge", KindChangesBothWays, false, false, 1},
        {"every kind over every other, into a backup folder", KindChangesBothWays, true, true, 4},
        {"a file and a folder moved", MovedEntries, true, false, 4},
        {"a file and a folder moved, into a backup folder", MovedEntries, true, true, 1},
        {"hard links", HardLinks, true, false, 4},
        {"filter rules", LeftOutEntries, true, false, 4, FilterLogsAndBuild},
        {"filter rules, no purge", LeftOutEntries, false, false, 4, FilterLogsAndBuild},
        {"filter rules with --delete-excluded", LeftOutEntries, true, false, 4, FilterAndDeleteExcluded},
        {"modes alone differ", ModesOnly, true, false, 4},
        {"modes alone differ, with the security option", ModesOnly, true, false, 4, WithSecurity},
        {"a change the content check finds", ChangedInPlace, true, false, 4, WithChecksum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        tree.MakeDir("src");
        tree.MakeDir("dst");
        c.make(tree);
        AgeFolders(tree);
        test::ScriptedPrompt prompt;
        CMirrorEngine engine(prompt);
        auto run = [&](RunMode mode, CollectingLog& log, std::shared_ptr<const PlanPromise> plan) {
            RunOptions options;
            options.m_strSource = tree.Path("src");
            options.m_strDest = tree.Path("dst");
            options.m_bDeleteExtra = c.purge;
            if (c.backup) options.m_strBackupDir = tree.Path("backup");
            options.m_nStartPauseMillis = 0;
            options.m_nJobs = c.jobs;
            options.m_mode = mode;
            options.m_pActionLog = &log;
            options.m_pPlan = std::move(plan);
            if (c.tune != nullptr) c.tune(options);
            engine.StartRun(options);
            for (int i = 0; i < 600 && !engine.WaitForRunEnd(100ms); ++i) {
            }
            EXPECT_TRUE(engine.IsRunFinished());
            engine.JoinThreads();
            return engine.Report();
        };
        CollectingLog recorded;
        const RunReport planned = run(RunMode::Plan, recorded, nullptr);
        ASSERT_EQ(planned.m_end, RunEnd::Completed);
        ASSERT_FALSE(recorded.Lines().empty());

        CollectingLog done;
        const RunReport carried = run(RunMode::Carry, done, planned.m_pPlan);
        EXPECT_EQ(carried.m_end, RunEnd::Completed);
        EXPECT_EQ(done.Lines(), recorded.Lines());
        EXPECT_TRUE(prompt.Questions().empty());

        CollectingLog after;
        run(RunMode::Plan, after, nullptr);
        EXPECT_EQ(after.Lines(), std::vector<std::string>{});
    }
}

// A backup folder that holds an entry's name and every numbered name the
// run would try for it: the plan still ends (the search for a free name
// once escaped it and ended the program) and names the entry as it is.
TEST(RecordedRunTest, APlanWhoseBackupNamesAreAllTakenStillEnds) {
    TempTree tree;
    tree.MakeDir("src");
    tree.WriteFile("dst/extra", "purged");
    tree.WriteFile("backup/extra", "kept before");
    for (int number = 1; number < 1000; ++number) tree.WriteFile("backup/extra.~" + std::to_string(number) + "~", "");
    struct BackupLog : IActionLog {
        void Record(const RunAction& action) override {
            std::lock_guard lock(m_lock);
            if (action.m_kind == ActionKind::Backup) m_paths.push_back(action.m_strBackupPath);
        }
        std::mutex m_lock;
        std::vector<std::string> m_paths;
    } log;
    test::ScriptedPrompt prompt;
    CMirrorEngine engine(prompt);
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_bDeleteExtra = true;
    options.m_strBackupDir = tree.Path("backup");
    options.m_nStartPauseMillis = 0;
    options.m_mode = RunMode::Plan;
    options.m_pActionLog = &log;
    engine.StartRun(options);
    for (int i = 0; i < 600 && !engine.WaitForRunEnd(100ms); ++i) {
    }
    ASSERT_TRUE(engine.IsRunFinished());
    engine.JoinThreads();
    EXPECT_EQ(engine.Report().m_end, RunEnd::Completed);
    EXPECT_EQ(log.m_paths, std::vector<std::string>{"extra"});
    EXPECT_EQ(tree.ReadFile("dst/extra"), "purged");
}

}  // namespace
}  // namespace tessik
