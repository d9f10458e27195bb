// The backup folder: what a run deletes or replaces is found there with its
// bytes and times, on the destination's volume and on another one, a taken
// name gets a number, and the folder is kept out of the mirror.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// Collects the lines up to the first that begins with "checked ", where the closing counts start;
// rfind with position 0 matches at the line's start only. If no such line comes, all of the output
// is returned.
std::vector<std::string> ActionLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("checked ", 0) == 0) break;
        lines.push_back(line);
    }
    return lines;
}

// A replaced file, a purged tree (a link in it), a file in the way of a
// folder, and a backup folder that holds "gone" from an earlier run.
class BackupDirTest : public ::testing::TestWithParam<bool> {
protected:
    // Each entry under dst meets a different reason to be moved: a/changed is replaced, gone has
    // no counterpart in src, and was-file must make room for a folder. The fixed times and the
    // 0600 mode give the test values that a freshly made copy would not have by chance.
    void SetUp() override {
        TempTree& t = m_tree;
        t.WriteFile("src/a/changed", "the new text\n");
        t.WriteFile("dst/a/changed", "old\n", 0600);
        t.SetTimes("dst/a/changed", 1'000'000'000);
        t.WriteFile("dst/gone/sub/file", "purged\n");
        t.SetTimes("dst/gone/sub/file", 1'100'000'000);
        // The target is relative to the link's own folder, so the test can expect the same target
        // text after the move.
        t.MakeLink("file", "dst/gone/sub/link");
        t.WriteFile("src/was-file/inside", "x");
        t.WriteFile("dst/was-file", "a file in the way\n");
        t.MakeDir("bak");
        if (GetParam()) {  // the backup folder on a volume of its own
            // A skip here returns from SetUp and the test body does not run, but TearDown still
            // does; m_mounted is then still false, so nothing is unmounted.
            if (!test::RunningAsRoot()) GTEST_SKIP() << "needs root to mount a tmpfs";
            if (mount("tessik-backup", t.Path("bak").c_str(), "tmpfs", 0, "size=4m") != 0)
                GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
            m_mounted = true;
        }
        // Written after the mount: a file put into bak earlier would be hidden beneath the tmpfs,
        // and the name "gone" would not be taken.
        t.WriteFile("bak/gone", "from an earlier run\n");
    }
    void TearDown() override {
        // Runs before m_tree is destroyed, so the mount is gone from the tree by then. MNT_DETACH
        // takes it out of the tree even if something still holds it open.
        if (m_mounted) umount2(m_tree.Path("bak").c_str(), MNT_DETACH);
    }
    // Puts the common options before the caller's and the two folders last, source before
    // destination.
    RunResult Mirror(std::vector<std::string> args) {
        args.insert(args.begin(), {"--delete", "--backup-dir=" + m_tree.Path("bak")});
        args.push_back(m_tree.Path("src"));
        args.push_back(m_tree.Path("dst"));
        return RunMirrorProgram(args);
    }

    TempTree m_tree;
    bool m_mounted = false;
};

TEST_P(BackupDirTest, KeepsWhatTheRunDeletesOrReplaces) {
    const auto dstBefore = SnapshotTree(m_tree.Path("dst"));
    // "gone" is taken in bak, so the whole purged folder goes to gone.~1~ and its contents are not
    // listed one by one; the other two keep their relative paths.
    const std::vector<std::string> expected = {
        "backup was-file -> was-file", "mkdir was-file/", "copy was-file/inside",
        "backup gone/ -> gone.~1~/", "backup a/changed -> a/changed", "update a/changed"};

    RunResult preview = Mirror({"-n"});
    ASSERT_EQ(preview.exitCode, 0) << preview.Describe();
    std::vector<std::string> planned = ActionLines(preview.out);
    // Sorted copies are compared, because the order of the actions is not part of what is checked.
    std::vector<std::string> sortedPlan = planned, sortedExpected = expected;
    std::sort(sortedPlan.begin(), sortedPlan.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedPlan, sortedExpected) << preview.Describe();
    EXPECT_EQ(SnapshotTree(m_tree.Path("dst")).size(), dstBefore.size());
    // The one entry is the "gone" file that SetUp wrote.
    EXPECT_EQ(SnapshotTree(m_tree.Path("bak")).size(), 1u) << "a preview wrote into the backup folder";

    // The run does what the preview listed: the preview lists by path, the
    // run as it goes.
    RunResult run = Mirror({"--itemize", "--jobs=1"});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    std::vector<std::string> done = ActionLines(run.out);
    std::sort(done.begin(), done.end());
    EXPECT_EQ(done, sortedPlan);

    const auto bak = SnapshotTree(m_tree.Path("bak"));
    // Pairs each path in the destination before the run with its place in the backup folder after
    // it, so gone/sub/file is looked up as gone.~1~/sub/file.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"a/changed", "a/changed"}, {"gone/sub/file", "gone.~1~/sub/file"},
             {"gone/sub/link", "gone.~1~/sub/link"}, {"was-file", "was-file"}}) {
        // Must stop the test on failure, since at() below would throw for a missing path.
        ASSERT_EQ(bak.count(to), 1u) << to;
        const EntryInfo& was = dstBefore.at(from);
        const EntryInfo& kept = bak.at(to);
        EXPECT_EQ(kept.type, was.type) << to;
        EXPECT_EQ(kept.content, was.content) << to;
        EXPECT_EQ(kept.target, was.target) << to;
        EXPECT_EQ(kept.mtime, was.mtime) << to;
        EXPECT_EQ(kept.mode, was.mode) << to;
    }
    EXPECT_EQ(m_tree.ReadFile("bak/gone"), "from an earlier run\n");
    EXPECT_EQ(m_tree.ReadFile("dst/a/changed"), "the new text\n");
    EXPECT_FALSE(m_tree.Exists("dst/gone"));
}

INSTANTIATE_TEST_SUITE_P(Volumes, BackupDirTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "OtherVolume" : "SameVolume"; });

TEST(BackupDirPlace, InsideTheSourceIsRefused) {
    TempTree tree;
    tree.WriteFile("src/file", "x");
    tree.WriteFile("dst/extra", "stays");
    RunResult run = RunMirrorProgram({"--delete", "--backup-dir=" + tree.Path("src/keep"),
                               tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err.find("lies inside the source folder"), std::string::npos) << run.Describe();
    // The refusal comes before any change: the extra file is not purged and the source's file is
    // not copied.
    EXPECT_TRUE(tree.Exists("dst/extra"));
    EXPECT_FALSE(tree.Exists("dst/file"));
}

TEST(BackupDirPlace, InsideTheDestinationIsNeitherPurgedNorMirroredInto) {
    TempTree tree;
    tree.WriteFile("src/keep/file", "x");
    // Has the same relative path as the backup folder, keep/.old, so a plain mirror would copy
    // into it.
    tree.WriteFile("src/keep/.old/from-source", "never mirrored over the backup folder");
    tree.WriteFile("dst/keep/.old/earlier", "kept from before");
    tree.WriteFile("dst/extra", "moved");
    RunResult run = RunMirrorProgram({"--delete", "--itemize", "--jobs=1", "--backup-dir=" + tree.Path("dst/keep/.old"),
                               tree.Path("src"), tree.Path("dst")});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    // Compared unsorted, so the move must come before the copy. There is no "mkdir keep/" because
    // dst/keep already exists as the parent of .old.
    EXPECT_EQ(ActionLines(run.out),
              (std::vector<std::string>{"backup extra -> extra", "copy keep/file"}));
    EXPECT_EQ(tree.ReadFile("dst/keep/.old/earlier"), "kept from before");
    EXPECT_EQ(tree.ReadFile("dst/keep/.old/extra"), "moved");
    EXPECT_FALSE(tree.Exists("dst/keep/.old/from-source"));
}

}  // namespace
}  // namespace tessik::e2e
