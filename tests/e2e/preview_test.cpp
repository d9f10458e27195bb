// The preview (--dry-run) and the record of a real run (--itemize) as each
// other's oracle on a tree that holds every case a run decides, and the
// destination left exactly as it was by a preview.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "support/temp_tree.h"
#include "support/leftover_name.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

constexpr uid_t kNobody = 65534;

// The action lines of a run's standard output: everything before the
// counter line.
std::vector<std::string> ActionLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("checked ", 0) == 0) break;
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Two snapshots as lines that differ wherever an entry's kind, bytes, mode,
// time or target differ.
std::vector<std::string> Described(const std::map<std::string, EntryInfo>& tree) {
    std::vector<std::string> lines;
    for (const auto& [path, e] : tree) {
        std::ostringstream line;
        line << path << " " << e.type << " " << std::oct << e.mode << std::dec << " " << e.size
             << " " << e.mtime << " " << e.target << " " << std::hash<std::string>{}(e.content);
        lines.push_back(line.str());
    }
    return lines;
}

// Every case a run decides: new, changed, up to date, attributes changed
// only, links new and changed, a FIFO, a folder that cannot be listed, a
// folder whose entries cannot be queried (its purge candidates stay), a
// file where the source has a folder and a folder where it has a file,
// missing folders several deep, and purge candidates, a whole tree among
// them. Run as user 65534 when the tests run as root, so that the
// permission bits hold.
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        TempTree& t = m_tree;
        t.WriteFile("src/new.txt", "new\n");
        t.WriteFile("src/changed.txt", "changed, longer\n");
        t.WriteFile("dst/changed.txt", "old\n");
        t.SetTimes("dst/changed.txt", 1'000'000'000);
        t.WriteFile("src/same.txt", "same\n");
        t.WriteFile("dst/same.txt", "same\n");
        t.WriteFile("src/mode.txt", "mode\n", 0600);
        t.WriteFile("dst/mode.txt", "mode\n", 0644);
        t.SetTimes("src/same.txt", 1'100'000'000);
        t.SetTimes("dst/same.txt", 1'100'000'000);
        t.SetTimes("src/mode.txt", 1'100'000'000);
        t.SetTimes("dst/mode.txt", 1'100'000'000);
        t.MakeLink("new.txt", "src/link");
        t.MakeLink("same.txt", "src/changed-link");
        t.MakeLink("elsewhere", "dst/changed-link");
        t.MakeFifo("src/fifo");
        t.WriteFile("src/unreadable/inside", "x");
        t.WriteFile("src/noquery/kept-a", "a");
        t.WriteFile("dst/noquery/kept-a", "an older a");
        t.WriteFile("dst/noquery/kept-b", "no source counterpart can be seen");
        t.WriteFile("src/was-file/inside", "in a folder now\n");
        t.WriteFile("dst/was-file", "a file in the way of a folder\n");
        t.WriteFile("src/was-dir", "a file now\n");
        t.WriteFile("dst/was-dir/old", "a folder in the way of a file\n");
        t.WriteFile("src/deep/er/file", "deep\n");
        t.WriteFile("dst/gone.txt", "gone\n");
        t.WriteFile("dst/gone-dir/a", "a");
        t.WriteFile("dst/gone-dir/sub/b", "b");
        t.MakeLink("x", "dst/gone-dir/sub/link");
        // What an interrupted run left: the run removes it, as no action.
        m_strLeftover = LeftoverName(t.Path("dst"), 1);
        t.WriteFile("dst/" + m_strLeftover, "half a copy");

        if (test::RunningAsRoot()) {
            RunResult chown = RunProgram({"chown", "-R", "65534:65534", t.Root()});
            ASSERT_EQ(chown.exitCode, 0) << chown.Describe();
            const std::string why = WhyUserCannotRun(kNobody, kNobody, t.Path("dst"));
            if (!why.empty()) GTEST_SKIP() << why;
            m_options.uid = kNobody;
            m_options.gid = kNobody;
        }
        ASSERT_EQ(chmod(t.Path("src/unreadable").c_str(), 0311), 0);  // entered, not listed
        ASSERT_EQ(chmod(t.Path("src/noquery").c_str(), 0644), 0);     // listed, not entered
    }
    void TearDown() override {
        chmod(m_tree.Path("src/unreadable").c_str(), 0755);
        chmod(m_tree.Path("src/noquery").c_str(), 0755);
    }
    RunResult Mirror(std::vector<std::string> args) {
        args.push_back(m_tree.Path("src"));
        args.push_back(m_tree.Path("dst"));
        return RunMirrorProgram(args, m_options);
    }

    TempTree m_tree;
    ProcessOptions m_options;
    std::string m_strLeftover;
};

TEST_F(PreviewTest, PreviewListsWhatTheRunThenDoesAndWritesNothing) {
    const auto before = Described(SnapshotTree(m_tree.Path("dst")));
    RunResult preview = Mirror({"--dry-run", "--delete", "--force"});
    ASSERT_EQ(preview.exitCode, 0) << preview.Describe();
    EXPECT_EQ(Described(SnapshotTree(m_tree.Path("dst"))), before) << "a preview changed the destination";

    const std::vector<std::string> planned = ActionLines(preview.out);
    for (const char* line : {"copy new.txt", "update changed.txt", "copy link", "update changed-link",
                             "skip fifo", "skip unreadable/", "mkdir unreadable/", "delete was-file",
                             "mkdir was-file/", "copy was-file/inside", "delete was-dir/old",
                             "delete was-dir/", "copy was-dir", "mkdir deep/", "mkdir deep/er/",
                             "copy deep/er/file", "attrs mode.txt", "delete gone.txt", "delete gone-dir/sub/b",
                             "delete gone-dir/sub/link", "delete gone-dir/sub/", "delete gone-dir/"})
        EXPECT_TRUE(Contains(planned, line)) << line << "\n" << preview.Describe();
    for (const char* path : {"same.txt", "noquery/kept-a", "noquery/kept-b", ".tessik~"}) {
        for (const std::string& line : planned)
            EXPECT_EQ(line.find(path), std::string::npos) << line;
    }
    // A tree is deleted from the bottom up.
    const auto at = [&](const char* line) { return std::find(planned.begin(), planned.end(), line); };
    EXPECT_LT(at("delete gone-dir/sub/b"), at("delete gone-dir/sub/"));
    EXPECT_LT(at("delete gone-dir/sub/"), at("delete gone-dir/"));
    EXPECT_NE(preview.out.find("entries to delete: 9 (6 files, 3 folders)\n"), std::string::npos)
        << preview.out;

    // Several workers may finish the actions of different entries in
    // another order; the same actions they are.
    RunResult run = Mirror({"--itemize", "--delete", "--force", "--on-error=skip"});
    ASSERT_EQ(run.exitCode, 1) << run.Describe();  // the FIFO, the unreadable folder, noquery/kept-a
    EXPECT_EQ(Sorted(ActionLines(run.out)), Sorted(planned)) << run.Describe();
    EXPECT_TRUE(m_tree.Exists("dst/noquery/kept-b"));
    EXPECT_FALSE(m_tree.Exists("dst/gone-dir"));
    EXPECT_FALSE(m_tree.Exists("dst/" + m_strLeftover));

    // What is left to do is only what the run could not do.
    RunResult again = Mirror({"--dry-run", "--delete"});
    ASSERT_EQ(again.exitCode, 0) << again.Describe();
    EXPECT_EQ(ActionLines(again.out),
              (std::vector<std::string>{"skip fifo", "skip unreadable/"}))
        << again.Describe();
}

TEST(PreviewMissingDestination, IsPlannedButNotMade) {
    TempTree tree;
    tree.WriteFile("src/a/file", "x");
    RunResult preview = RunMirrorProgram({"-n", tree.Path("src"), tree.Path("dst")});
    ASSERT_EQ(preview.exitCode, 0) << preview.Describe();
    EXPECT_EQ(ActionLines(preview.out),
              (std::vector<std::string>{"mkdir ./", "mkdir a/", "copy a/file"}));
    EXPECT_FALSE(tree.Exists("dst"));
    EXPECT_EQ(preview.LastOutLine(), "entries passed over: 0");
}

// A purge run whose plan finds nothing to change ends with the plan, and
// still writes a folder time that differs: the plan counts those too.
TEST(PreviewNothingToDo, PurgeRunStillSetsAFolderTime) {
    TempTree tree;
    tree.WriteFile("src/a/file", "x");
    tree.SetTimes("src/a", 1'200'000'000);
    tree.MakeDir("dst");
    ASSERT_EQ(RunMirrorProgram({"--delete", tree.Path("src"), tree.Path("dst")}).exitCode, 0);
    ASSERT_EQ(test::Lstat(tree.Path("dst/a")).st_mtim.tv_sec, 1'200'000'000);

    RunResult idle = RunMirrorProgram({"--delete", "--itemize", tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(idle.exitCode, 0) << idle.Describe();
    EXPECT_EQ(idle.out, "checked 1, to copy 0, copied 0\n");

    tree.SetTimes("dst/a", 1'300'000'000);
    RunResult run = RunMirrorProgram({"--delete", tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(test::Lstat(tree.Path("dst/a")).st_mtim.tv_sec, 1'200'000'000);
}

TEST(PreviewNames, ControlBytesAreEscaped) {
    TempTree tree;
    tree.WriteFile("src/line\nbreak", "x");
    tree.MakeDir("dst");
    RunResult preview = RunMirrorProgram({"-n", tree.Path("src"), tree.Path("dst")});
    ASSERT_EQ(preview.exitCode, 0) << preview.Describe();
    EXPECT_EQ(ActionLines(preview.out), (std::vector<std::string>{"copy line\\x0Abreak"}));
}

}  // namespace
}  // namespace tessik::e2e
