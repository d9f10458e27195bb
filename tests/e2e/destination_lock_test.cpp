// Two runs on one destination at once: the second is refused before it
// writes anything, or with --wait waits until the first has ended. The first
// run is played by this test holding the lock on the folder itself.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// The lock another run holds on `folder` while it mirrors into it.
class HeldLock {
public:
    explicit HeldLock(const std::string& folder) : m_fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldLock() { Release(); }
    void Release() {
        if (m_fd >= 0) close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

TEST(DestinationLockTest, SecondRunIsRefusedWithStatus2AndWritesNothing) {
    TempTree tree;
    tree.WriteFile("src/a", "alpha");
    tree.MakeDir("dst");
    HeldLock other(tree.Path("dst"));

    RunResult run = RunMirror({"--delete", tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err.find("Another run is mirroring into " + tree.Path("dst")), std::string::npos) << run.Describe();
    EXPECT_NE(run.err.find("--wait"), std::string::npos) << run.Describe();
    EXPECT_FALSE(tree.Exists("dst/a"));
}

TEST(DestinationLockTest, WaitingRunStartsOnceTheOtherHasEnded) {
    TempTree tree;
    tree.WriteFile("src/a", "alpha");
    tree.WriteFile("src/sub/b", "beta");
    tree.MakeDir("dst");
    HeldLock other(tree.Path("dst"));

    bool wroteWhileWaiting = false;
    bool released = false;
    RunOptions options;
    options.onTick = [&](pid_t, const std::string& err) {
        if (released || err.find("waiting for the other run") == std::string::npos) return;
        // The run is waiting: it must not have written, and goes on once
        // the other lets go.
        wroteWhileWaiting = wroteWhileWaiting || tree.Exists("dst/a") || tree.Exists("dst/sub");
        other.Release();
        released = true;
    };
    RunResult run = RunMirror({"--wait", tree.Path("src"), tree.Path("dst")}, options);
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_NE(run.err.find("waiting for the other run on " + tree.Path("dst") + " to end"), std::string::npos)
        << run.Describe();
    EXPECT_FALSE(wroteWhileWaiting);
    EXPECT_EQ(JoinLines(MirrorDifferences(tree.Path("src"), tree.Path("dst"))), "");
}

TEST(DestinationLockTest, MissingDestinationIsMadeAndLockedWithTheSourcesAttributes) {
    TempTree tree;
    tree.WriteFile("src/a", "alpha");
    chmod(tree.Path("src").c_str(), 0750);
    RunResult run = RunMirror({"--itemize", tree.Path("src"), tree.Path("new")});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(test::ModeOf(tree.Path("new")), 0750u);
    EXPECT_EQ(tree.ReadFile("new/a"), "alpha");
    // Told as the preview tells it: the run made the folder.
    EXPECT_NE(run.out.find("mkdir ./\n"), std::string::npos) << run.Describe();
}

}  // namespace
}  // namespace tessik::e2e
