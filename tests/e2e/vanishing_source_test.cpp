// A source that goes away while a guarded purge is planned (a USB disk
// pulled, a share gone, a folder renamed and an empty one made in its
// place) never empties the destination: the plan and the run read the one
// folder that was opened first. Each trial takes the source away a little
// later in the run, so that some fall within the plan and some after it.
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

constexpr int kFiles = 6000;

// src and dst with the same kFiles files, in 60 folders, dst up to date.
void MakeMirror(const TempTree& tree, const std::string& source) {
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = "d" + std::to_string(i % 60) + "/f" + std::to_string(i);
        tree.WriteFile(source + "/" + name, "x");
        tree.WriteFile("dst/" + name, "x");
        tree.SetTimes(source + "/" + name, 1'000'000'000);
        tree.SetTimes("dst/" + name, 1'000'000'000);
    }
}

int FilesLeft(const TempTree& tree) {
    int left = 0;
    for (int i = 0; i < kFiles; ++i)
        left += tree.Exists("dst/d" + std::to_string(i % 60) + "/f" + std::to_string(i)) ? 1 : 0;
    return left;
}

// The ticks (of about 10 ms) after which the source goes away.
constexpr int kTicks[] = {1, 2, 3, 4, 6, 9};

TEST(VanishingSourceTest, ASourceRenamedAwayDuringThePlanDeletesNothing) {
    TempTree tree;
    MakeMirror(tree, "src");
    for (const int at : kTicks) {
        SCOPED_TRACE("taken away after tick " + std::to_string(at));
        int ticks = 0;
        bool gone = false;
        ProcessOptions options;
        options.onTick = [&](pid_t, const std::string&) {
            if (gone || ++ticks < at) return;
            gone = ::rename(tree.Path("src").c_str(), tree.Path("away").c_str()) == 0 &&
                   ::mkdir(tree.Path("src").c_str(), 0755) == 0;
        };
        const RunResult result = RunMirrorProgram({"--delete", tree.Path("src"), tree.Path("dst")}, options);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(FilesLeft(tree), kFiles) << result.Describe();
        if (gone) {
            ASSERT_EQ(::rmdir(tree.Path("src").c_str()), 0);
            ASSERT_EQ(::rename(tree.Path("away").c_str(), tree.Path("src").c_str()), 0);
        }
    }
}

// The source a bind mount that is unmounted lazily during the run, as a
// drive that drops away; needs the right to mount.
TEST(VanishingSourceTest, ASourceUnmountedDuringThePlanDeletesNothing) {
    TempTree tree;
    MakeMirror(tree, "real");
    tree.MakeDir("src");
    if (::mount(tree.Path("real").c_str(), tree.Path("src").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount can be made here (it needs root in a mount namespace that allows it)";
    for (const int at : kTicks) {
        SCOPED_TRACE("unmounted after tick " + std::to_string(at));
        int ticks = 0;
        bool gone = false;
        ProcessOptions options;
        options.onTick = [&](pid_t, const std::string&) {
            if (gone || ++ticks < at) return;
            gone = ::umount2(tree.Path("src").c_str(), MNT_DETACH) == 0;
        };
        const RunResult result = RunMirrorProgram({"--delete", tree.Path("src"), tree.Path("dst")}, options);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(FilesLeft(tree), kFiles) << result.Describe();
        if (!gone) (void)::umount2(tree.Path("src").c_str(), MNT_DETACH);
        ASSERT_EQ(::mount(tree.Path("real").c_str(), tree.Path("src").c_str(), nullptr, MS_BIND, nullptr), 0);
    }
    (void)::umount2(tree.Path("src").c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace tessik::e2e
