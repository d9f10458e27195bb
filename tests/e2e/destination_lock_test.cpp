// Two runs on one destination at once: the second is refused before it
// writes anything, or with --wait waits until the first has ended. The first
// run is played by this test holding the lock on the folder itself.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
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

    RunResult run = RunMirrorProgram({"--delete", tree.Path("src"), tree.Path("dst")});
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
    ProcessOptions options;
    options.onTick = [&](pid_t, const std::string& err) {
        if (released || err.find("waiting for the other run") == std::string::npos) return;
        // The run is waiting: it must not have written, and goes on once
        // the other lets go.
        wroteWhileWaiting = wroteWhileWaiting || tree.Exists("dst/a") || tree.Exists("dst/sub");
        other.Release();
        released = true;
    };
    RunResult run = RunMirrorProgram({"--wait", tree.Path("src"), tree.Path("dst")}, options);
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_NE(run.err.find("waiting for the other run on " + tree.Path("dst") + " to end"), std::string::npos)
        << run.Describe();
    EXPECT_FALSE(wroteWhileWaiting);
    EXPECT_EQ(JoinLines(MirrorDifferences(tree.Path("src"), tree.Path("dst"))), "");
}

TEST(DestinationLockTest, StopWhileWaitingEndsTheRunWithNothingWritten) {
    TempTree tree;
    tree.WriteFile("src/a", "alpha");
    tree.MakeDir("dst");
    HeldLock other(tree.Path("dst"));  // held to the end: only the stop ends the wait

    bool sent = false;
    ProcessOptions options;
    options.onTick = [&](pid_t pid, const std::string& err) {
        if (sent || err.find("waiting for the other run") == std::string::npos) return;
        kill(pid, SIGINT);
        sent = true;
    };
    RunResult run = RunMirrorProgram({"--wait", tree.Path("src"), tree.Path("dst")}, options);
    ASSERT_TRUE(sent) << run.Describe();
    EXPECT_EQ(run.exitCode, 3) << run.Describe();
    EXPECT_NE(run.err.find("stopped by signal 2 while waiting; nothing was written"), std::string::npos)
        << run.Describe();
    EXPECT_FALSE(tree.Exists("dst/a"));
}

TEST(DestinationLockTest, MissingDestinationIsMadeAndLockedWithTheSourcesAttributes) {
    TempTree tree;
    tree.WriteFile("src/a", "alpha");
    chmod(tree.Path("src").c_str(), 0750);
    RunResult run = RunMirrorProgram({"--itemize", tree.Path("src"), tree.Path("new")});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(test::ModeOf(tree.Path("new")), 0750u);
    EXPECT_EQ(tree.ReadFile("new/a"), "alpha");
    // Told as the preview tells it: the run made the folder.
    EXPECT_NE(run.out.find("mkdir ./\n"), std::string::npos) << run.Describe();
}

// A run into a folder inside another run's destination, or into one around
// it, is refused as a second run into the same folder is: one would write
// where the other purges. Runs side by side go on. The other run is a real
// one, caught while it copies a large file.
struct NestingCase {
    const char* name;
    const char* first;   // the destination of the run under way
    const char* second;  // the destination of the run started meanwhile
    bool refused;
    bool stood = true;  // the second destination stands before the run
};
void PrintTo(const NestingCase& row, std::ostream* os) { *os << row.name; }

class NestedRunsTest : public ::testing::TestWithParam<NestingCase> {};

// Whether a copy is under way in `folder`: its temporary stands there.
bool HoldsTemporary(const std::string& folder) {
    bool found = false;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) found = found || std::string(entry->d_name).rfind(".tessik~", 0) == 0;
        closedir(dir);
    }
    return found;
}

TEST_P(NestedRunsTest, ARunInsideOrAroundAnotherIsRefused) {
    const NestingCase& c = GetParam();
    TempTree tree;
    tree.WriteFile("big/huge", "");
    {
        // Written out, not only allocated: its copy takes a moment.
        const int fd = open(tree.Path("big/huge").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 512; ++i) ASSERT_EQ(write(fd, block.data(), block.size()), 1 << 20);
        close(fd);
    }
    tree.WriteFile("small/b", "beta");
    tree.MakeDir("d/sub");
    tree.MakeDir("d/other");

    bool started = false;
    bool firstRunning = false;
    RunResult second;
    ProcessOptions options;
    options.timeoutSeconds = 120;
    options.onTick = [&](pid_t pid, const std::string&) {
        if (started || !HoldsTemporary(tree.Path(c.first))) return;
        started = true;
        // Held still in the middle of its copy while the second runs, so that
        // however fast the disk, the first run holds its lock throughout.
        kill(pid, SIGSTOP);
        // Without the flush at its end, which would wait for the first run's writes.
        second = RunMirrorProgram({"--quiet", "--no-sync", tree.Path("small"), tree.Path(c.second)});
        // The copy under way is not done yet: the first run still held its lock.
        firstRunning = !tree.Exists(std::string(c.first) + "/huge");
        kill(pid, SIGCONT);
    };
    RunResult first = RunMirrorProgram({"--quiet", tree.Path("big"), tree.Path(c.first)}, options);
    ASSERT_TRUE(started) << "the first run never began its copy: " << first.Describe();
    ASSERT_TRUE(firstRunning) << "the first run ended before the second was done";
    EXPECT_EQ(first.exitCode, 0) << first.Describe();
    if (c.refused) {
        EXPECT_EQ(second.exitCode, 2) << second.Describe();
        EXPECT_NE(second.err.find("Another run is mirroring into " + tree.Path(c.second) + " now"),
                  std::string::npos)
            << second.Describe();
        EXPECT_FALSE(tree.Exists(std::string(c.second) + "/b"));
        if (!c.stood) EXPECT_FALSE(tree.Exists(c.second)) << "the refused run left the folder it made";
    } else {
        EXPECT_EQ(second.exitCode, 0) << second.Describe();
        EXPECT_EQ(tree.ReadFile(std::string(c.second) + "/b"), "beta");
    }
}

INSTANTIATE_TEST_SUITE_P(Nesting, NestedRunsTest,
                         ::testing::Values(NestingCase{"Inside", "d", "d/sub", true},
                                           NestingCase{"InsideNotMadeYet", "d", "d/new", true, false},
                                           NestingCase{"Around", "d/sub", "d", true},
                                           NestingCase{"SideBySide", "d/sub", "d/other", false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tessik::e2e
