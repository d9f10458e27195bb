// tessik-mirror's filter rules on real trees: what is left out of the copy,
// the count and the listing; what the purge spares and what
// --delete-excluded takes; the deletion guard weighing the latter; and the
// refusal of rules that cannot be read, before anything is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

std::set<std::string> PathsOf(const std::string& root) {
    std::set<std::string> paths;
    for (const auto& [path, entry] : SnapshotTree(root)) paths.insert(entry.type == 'd' ? path + "/" : path);
    return paths;
}

// The action lines of a run's standard output, sorted: everything before the counter line.
std::vector<std::string> ActionLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("checked ", 0) == 0) break;
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The N of "checked N" in the counter line.
int CheckedCount(const std::string& out) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("checked ", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// A mixed tree: a name left out at the top and deep down, a folder left
// out by a folders-only rule beside a file of that name that is not, a
// name taken back in, and rules from a file (anchored at the top, and a
// folder at any depth).
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        TempTree& t = m_tree;
        t.WriteFile("src/keep.txt", "k");
        t.WriteFile("src/top.tmp", "t");
        t.WriteFile("src/a/b/c/deep.tmp", "d");
        t.WriteFile("src/a/b/c/fine.txt", "f");
        t.WriteFile("src/cache/x", "x");
        t.WriteFile("src/d/cache", "a file, not a folder");
        t.WriteFile("src/logs/important.log", "i");
        t.WriteFile("src/logs/other.log", "o");
        t.WriteFile("src/build/out.o", "b");
        t.WriteFile("src/sub/build/kept.o", "s");
        t.WriteFile("src/sub/node_modules/m.js", "m");
        t.WriteFile("rules", "# made by hand\n\n/build\nnode_modules/\n");
        m_rules = {"--exclude=*.tmp", "--exclude", "cache/", "--exclude=*.log", "--include=important.log",
                   "--exclude-from=" + t.Path("rules")};
    }

    RunResult Mirror(std::vector<std::string> extra) const {
        std::vector<std::string> args = m_rules;
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(m_tree.Path("src"));
        args.push_back(m_tree.Path("dst"));
        return RunMirrorProgram(args);
    }

    // What the source holds that the rules let through.
    static std::set<std::string> Mirrored() {
        return {"a/", "a/b/", "a/b/c/", "a/b/c/fine.txt", "d/", "d/cache", "keep.txt", "logs/",
                "logs/important.log", "sub/", "sub/build/", "sub/build/kept.o"};
    }

    TempTree m_tree;
    std::vector<std::string> m_rules;
};

TEST_F(FilterTest, LeftOutEntriesAreNotCopiedCountedOrListed) {
    const RunResult run = Mirror({"--itemize"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(PathsOf(m_tree.Path("dst")), Mirrored());
    EXPECT_EQ(CheckedCount(run.out), 5) << run.Describe();  // the five files let through
    for (const std::string& line : ActionLines(run.out)) {
        for (const char* leftOut : {"tmp", "cache/", "other.log", "build/out", "node_modules"})
            EXPECT_EQ(line.find(leftOut), std::string::npos) << line;
    }
    // A second run finds everything up to date and still looks at nothing left out.
    const RunResult again = Mirror({});
    ASSERT_EQ(again.exitCode, 0) << again.Describe();
    EXPECT_EQ(again.LastOutLine().rfind("checked 5, to copy 0, copied 0", 0), 0u) << again.Describe();
}

TEST_F(FilterTest, PreviewListsWhatTheRunDoes) {
    m_tree.WriteFile("dst/gone.txt", "g");
    m_tree.WriteFile("dst/user.tmp", "the user's own");
    m_tree.WriteFile("dst/old/x.txt", "x");
    m_tree.WriteFile("dst/old/y.tmp", "y");
    const auto before = SnapshotTree(m_tree.Path("dst"));
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--delete"}, std::vector<std::string>{"--delete-excluded"}}) {
        SCOPED_TRACE(options.front());
        std::vector<std::string> dry = options;
        dry.push_back("--dry-run");
        const RunResult preview = Mirror(dry);
        ASSERT_EQ(preview.exitCode, 0) << preview.Describe();
        EXPECT_EQ(SnapshotTree(m_tree.Path("dst")).size(), before.size()) << "the preview wrote";
        std::vector<std::string> run = options;
        run.push_back("--itemize");
        run.push_back("--force");
        // Each pass runs on a destination as it was before the first.
        TempTree copy;
        ASSERT_EQ(RunProgram({"cp", "-a", m_tree.Path("dst"), copy.Path("dst")}).exitCode, 0);
        const RunResult carried = Mirror(run);
        ASSERT_EQ(carried.exitCode, 0) << carried.Describe();
        EXPECT_EQ(ActionLines(preview.out), ActionLines(carried.out));
        EXPECT_EQ(CheckedCount(preview.out), CheckedCount(carried.out));
        test::RemoveTreeForce(m_tree.Path("dst"));
        ASSERT_EQ(RunProgram({"cp", "-a", copy.Path("dst"), m_tree.Path("dst")}).exitCode, 0);
    }
}

TEST_F(FilterTest, PurgeSparesWhatTheRulesLeaveOut) {
    // Beside the mirror: entries the source lacks, some of them left out by
    // the rules (at the top, in a folder the source lacks, a whole folder),
    // and a copy of a source entry the rules leave out.
    m_tree.WriteFile("dst/gone.txt", "g");
    m_tree.WriteFile("dst/user.tmp", "the user's own");
    m_tree.WriteFile("dst/old/x.txt", "x");
    m_tree.WriteFile("dst/old/y.tmp", "y");
    m_tree.WriteFile("dst/old/deeper/z.txt", "z");
    m_tree.WriteFile("dst/cache/mine", "m");
    m_tree.WriteFile("dst/top.tmp", "an older copy");
    m_tree.WriteFile("dst/logs/other.log", "o");

    const RunResult run = Mirror({"--delete", "--itemize"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    std::set<std::string> expected = Mirrored();
    expected.insert({"user.tmp", "old/", "old/y.tmp", "cache/", "cache/mine", "top.tmp", "logs/other.log"});
    EXPECT_EQ(PathsOf(m_tree.Path("dst")), expected);
    EXPECT_EQ(m_tree.ReadFile("dst/top.tmp"), "an older copy");
    const std::vector<std::string> lines = ActionLines(run.out);
    for (const char* deleted : {"delete gone.txt", "delete old/x.txt", "delete old/deeper/z.txt", "delete old/deeper/"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), deleted), lines.end()) << deleted << "\n" << run.Describe();

    const RunResult excluded = Mirror({"--delete-excluded", "--itemize"});
    ASSERT_EQ(excluded.exitCode, 0) << excluded.Describe();
    EXPECT_EQ(PathsOf(m_tree.Path("dst")), Mirrored());
}

TEST_F(FilterTest, GuardCountsWhatDeleteExcludedTakes) {
    // Everything the source has is up to date at the destination; thirteen
    // entries beside them are left out by a rule.
    const RunResult first = Mirror({});
    ASSERT_EQ(first.exitCode, 0) << first.Describe();
    for (int i = 0; i < 13; ++i) m_tree.WriteFile("dst/user" + std::to_string(i) + ".tmp", "u");
    const auto before = SnapshotTree(m_tree.Path("dst"));

    const RunResult spared = Mirror({"--delete"});
    EXPECT_EQ(spared.exitCode, 0) << spared.Describe();
    EXPECT_EQ(SnapshotTree(m_tree.Path("dst")).size(), before.size());

    const RunResult refused = Mirror({"--delete-excluded"});
    EXPECT_EQ(refused.exitCode, 2) << refused.Describe();
    EXPECT_NE(refused.err.find("would delete 13 of the 25 entries"), std::string::npos) << refused.Describe();
    EXPECT_EQ(SnapshotTree(m_tree.Path("dst")).size(), before.size());

    const RunResult limited = Mirror({"--delete-excluded", "--force", "--max-delete=12"});
    EXPECT_EQ(limited.exitCode, 2) << limited.Describe();
    EXPECT_EQ(SnapshotTree(m_tree.Path("dst")).size(), before.size());

    const RunResult forced = Mirror({"--delete-excluded", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.Describe();
    EXPECT_EQ(PathsOf(m_tree.Path("dst")), Mirrored());
}

TEST(FilterMoveTest, ASparedEntryIsNeverMovedAway) {
    // The source gains a file that the destination holds, same name, size
    // and time, in a folder the source lacks and that a rule spares: a
    // purge that would turn a deletion and a copy into a move leaves the
    // spared one where it is and copies the new one.
    TempTree tree;
    tree.WriteFile("src/new/keep.txt", "same bytes");
    tree.SetTimes("src/new/keep.txt", 1'200'000'000);
    tree.WriteFile("dst/old/keep.txt", "same bytes");
    tree.SetTimes("dst/old/keep.txt", 1'200'000'000);
    tree.WriteFile("dst/old/x.txt", "x");
    const RunResult run = RunMirrorProgram({"--exclude=/old/keep.txt", "--delete", "--itemize", "--force",
                                     tree.Path("src"), tree.Path("dst")});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(PathsOf(tree.Path("dst")),
              (std::set<std::string>{"new/", "new/keep.txt", "old/", "old/keep.txt"}));
    EXPECT_EQ(run.out.find("move "), std::string::npos) << run.Describe();
}

TEST(FilterRefusalTest, RulesThatCannotBeReadWriteNothing) {
    struct Row {
        const char* name;
        const char* fileText;     // the filter file's; null: none is made
        bool fileIsFolder;
        const char* inlineRule;   // given with --exclude, when not null
        std::vector<std::string> said;  // in standard error, "FILE" standing for the file's path
        bool fileIsFifo = false;
    };
    const Row rows[] = {
        {"MissingFile", nullptr, false, nullptr, {"FILE", "No such file or directory"}},
        {"FolderAsFile", nullptr, true, nullptr, {"FILE: a folder, not a file"}},
        {"UnclosedBracketOnLineThree", "# c\nok\nfile[12\nlater\n", false, nullptr, {"FILE:3:", "never closed", "file[12"}},
        {"LoneBackslash", "a\\\n", false, nullptr, {"FILE:1:", "lone \\"}},
        {"BadInlinePattern", "ok\n", false, "[[:nope:]]", {"--exclude=[[:nope:]]", "unknown class"}},
        {"FifoAsFile", nullptr, false, nullptr, {"FILE: a FIFO, socket or device, not a file"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempTree tree;
        tree.WriteFile("src/a.txt", "a");
        const std::string file = tree.Path("rules");
        if (row.fileText != nullptr) tree.WriteFile("rules", row.fileText);
        if (row.fileIsFolder) tree.MakeDir("rules");
        if (row.fileIsFifo) ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        std::vector<std::string> args = {"--delete", "--exclude-from=" + file};
        if (row.inlineRule != nullptr) args.push_back(std::string("--exclude=") + row.inlineRule);
        args.push_back(tree.Path("src"));
        args.push_back(tree.Path("dst"));
        const RunResult run = RunMirrorProgram(args);
        EXPECT_EQ(run.exitCode, 2) << run.Describe();
        for (std::string said : row.said) {
            if (said.rfind("FILE", 0) == 0) said.replace(0, 4, file);
            EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.Describe();
        }
        EXPECT_FALSE(tree.Exists("dst")) << "the destination was made";
    }
}

TEST(FilterRefusalTest, UnreadableFileIsRefused) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << "needs root to run the program as another user";
    TempTree tree;
    tree.WriteFile("src/a.txt", "a");
    tree.WriteFile("rules", "*.tmp\n", 0600);
    ::chmod(tree.Root().c_str(), 0755);
    ProcessOptions asNobody;
    asNobody.uid = 65534;
    asNobody.gid = 65534;
    tree.MakeDir("dst");
    ::chmod(tree.Path("dst").c_str(), 0777);
    if (const std::string why = WhyUserCannotRun(65534, 65534, tree.Path("dst")); !why.empty()) GTEST_SKIP() << why;
    const RunResult run =
        RunMirrorProgram({"--exclude-from=" + tree.Path("rules"), tree.Path("src"), tree.Path("dst")}, asNobody);
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err.find(tree.Path("rules") + ": Permission denied"), std::string::npos) << run.Describe();
    EXPECT_TRUE(SnapshotTree(tree.Path("dst")).empty());
}

}  // namespace
}  // namespace tessik::e2e
