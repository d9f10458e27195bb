// A plan's file and folder jobs, one at a time, on real trees: the jobs'
// own routines with the plan's executor. What the run would ask about is
// counted as undecided and planned no further; a destination folder that
// is not there yet is one the folder job before it would make; and the
// plan writes nothing.
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/run.h"
#include "support/routine_run.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::TempTree;

// Every entry below `root` with its kind, mode and size: what a plan must leave as it was.
std::vector<std::string> Entries(const std::string& root) {
    // Two listings are compared with ==, so each entry becomes one text line and the result is
    // sorted: directory iteration has no fixed order, and unsorted listings of an unchanged tree
    // could differ.
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // The link's own status is taken, not its target's, so replacing a link by what it points
        // to changes the line.
        const auto status = entry.symlink_status();
        entries.push_back(entry.path().string() + " " + std::to_string(static_cast<int>(status.type())) + " " +
                          std::to_string(static_cast<int>(status.permissions())) + " " +
                          (entry.is_regular_file() ? std::to_string(entry.file_size()) : ""));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Keeps each recorded action as "kind path", in the order of arrival, so comparing with an
// expected list checks the order of actions too. The lock lets Record be called from several
// threads.
class Lines : public IActionLog {
public:
    void Record(const RunAction& action) override {
        std::lock_guard lock(m_lock);
        // Indexed by the numeric value of the action's kind: the words must stay in that enum's
        // order, and a kind added there needs its word here or the read runs past the array.
        static const char* const kKinds[] = {"mkdir", "copy", "update", "status", "delete", "backup", "pass", "move"};
        m_lines.push_back(std::string(kKinds[static_cast<int>(action.m_kind)]) + " " + action.m_strPath);
    }
    // Returns a copy and leaves the lines in place, so a second call gives them again.
    std::vector<std::string> Take() {
        std::lock_guard lock(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

TEST(PlannedJobsTest, TheRunsDecisionsRecordedOrUndecided) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below capture nothing and get the tree as their
        // argument.
        void (*make)(const TempTree&);
        CopyJobType type;
        const char* path;  // below both roots
        std::vector<std::string> lines;
        std::int64_t undecided;
    };
    const Case cases[] = {
        {"a file gone from the source since the scan", [](const TempTree&) {}, JobCopyFile, "f", {}, 1},
        {"a FIFO where the scan saw a file", [](const TempTree& t) { t.MakeFifo("src/f"); }, JobCopyFile, "f", {}, 1},
        {"a folder gone from the source since the scan", [](const TempTree&) {}, JobMakeDir, "d", {}, 1},
        {"a file where the scan saw a folder", [](const TempTree& t) { t.WriteFile("src/d", "a file now"); },
         JobMakeDir, "d", {}, 1},
        {"a file whose destination folder is not made yet",
         [](const TempTree& t) { t.WriteFile("src/new/f", "new"); }, JobCopyFile, "new/f", {"copy new/f"}, 0},
        {"a file whose destination folder is a file yet",
         [](const TempTree& t) {
             // Only the copy is expected: the file at dst/new is left to the folder job, which is
             // not queued here.
             t.WriteFile("src/new/f", "new");
             t.WriteFile("dst/new", "in the way");
         },
         JobCopyFile, "new/f", {"copy new/f"}, 0},
        {"a file over a folder",
         [](const TempTree& t) {
             // Contents go before their folder, and both before the copy. The plan removes
             // nothing, so the copy must be planned while dst/f still stands.
             t.WriteFile("src/f", "a file");
             t.WriteFile("dst/f/inner", "in the way");
         },
         JobCopyFile, "f", {"delete f/inner", "delete f", "copy f"}, 0},
        {"a folder over a file",
         [](const TempTree& t) {
             t.MakeDir("src/d");
             t.WriteFile("dst/d", "in the way");
         },
         JobMakeDir, "d", {"delete d", "mkdir d"}, 0},
        {"a folder whose mode is not the source's",
         [](const TempTree& t) {
             // The folder exists on both sides and only 0700 against 0755 differs, so one status
             // line is expected and no mkdir.
             t.MakeDir("src/d", 0700);
             t.MakeDir("dst/d", 0755);
         },
         JobMakeDir, "d", {"status d"}, 0},
        {"a folder that stands as it should",
         [](const TempTree& t) {
             t.MakeDir("src/d");
             t.MakeDir("dst/d");
         },
         JobMakeDir, "d", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        tree.MakeDir("src");
        tree.MakeDir("dst");
        c.make(tree);
        // Listed after the case has built its tree, so only what the plan does can make a
        // difference.
        const std::vector<std::string> before = Entries(tree.Path("dst"));
        test::ScriptedPrompt prompt;
        // Declared before the plan, which is given a raw pointer to it, so that it is destroyed
        // after the plan.
        Lines log;
        RunOptions options;
        options.m_strSource = tree.Path("src");
        options.m_strDest = tree.Path("dst");
        options.m_mode = RunMode::Plan;
        options.m_pActionLog = &log;
        test::RoutineRun plan(prompt, options);
        // The job is queued by hand in place of a scan, which lets its type disagree with what the
        // source really holds. Its paths are full ones, while the logged lines are relative to the
        // roots.
        ASSERT_TRUE(plan.AppendJob({c.type, tree.Path(std::string("src/") + c.path),
                                    tree.Path(std::string("dst/") + c.path)}));
        // Nonzero is expected in the undecided cases too: a job left undecided does not make the
        // queue fail.
        EXPECT_NE(plan.RunCopyQueue(), 0);
        EXPECT_EQ(log.Take(), c.lines);
        EXPECT_EQ(plan.Report().m_totals.m_nUndecided, c.undecided);
        EXPECT_TRUE(prompt.Questions().empty());
        EXPECT_EQ(Entries(tree.Path("dst")), before);
    }
}

}  // namespace
}  // namespace tessik
