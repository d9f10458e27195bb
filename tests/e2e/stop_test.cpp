// Interrupt, termination and hang-up stop a run as "EXIT" does: the file
// being copied is removed, the program ends soon after, with exit status 3.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// An allocated source is made at once and reads fast, while its copy is
// written out in full: long enough to be caught in the middle. (A sparse one
// would be copied as the hole it is, in no time.)
constexpr std::uint64_t kHugeSize = 4ull << 30;
// Enough for a few signals sent at once to land in the middle of its copy.
constexpr std::uint64_t kLargeSize = 512ull << 20;

struct SignalCase {
    const char* name;
    int signo;
};
void PrintTo(const SignalCase& row, std::ostream* os) { *os << row.name; }


// The bytes written so far under the temporary names in `folder`; -1 when
// there is no temporary.
long long TemporaryBytes(const std::string& folder) {
    long long bytes = -1;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return bytes;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st {};
        // Any temporary counts as one being there; only files count bytes
        // (the folder the run probes the destination with holds no copy).
        if (name.rfind(".tessik~", 0) == 0 && lstat((folder + "/" + name).c_str(), &st) == 0)
            bytes = std::max<long long>(bytes, 0) + (S_ISREG(st.st_mode) ? st.st_size : 0);
    }
    closedir(dir);
    return bytes;
}

class StopSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StopSignalTest, SignalInTheMiddleOfALargeFileRemovesIt) {
    TempTree tree;
    tree.WriteAllocatedFile("src/huge", kHugeSize);
    tree.MakeDir("dst");

    bool sent = false;
    ProcessOptions options;
    options.timeoutSeconds = 120;
    options.onTick = [&](pid_t pid, const std::string&) {
        // The copy is written under a temporary name beside its real one.
        if (!sent && TemporaryBytes(tree.Path("dst")) > 0) {
            kill(pid, GetParam().signo);
            sent = true;
        }
    };
    RunResult run = RunMirrorProgram({"--quiet", tree.Path("src"), tree.Path("dst")}, options);
    ASSERT_TRUE(sent) << "the copy never began: " << run.Describe();
    EXPECT_FALSE(run.timedOut) << run.Describe();
    EXPECT_EQ(run.exitCode, 3) << run.Describe();
    EXPECT_FALSE(tree.Exists("dst/huge")) << "nothing cut short stands under its real name";
    EXPECT_EQ(TemporaryBytes(tree.Path("dst")), -1) << "the file cut short is removed";
    EXPECT_NE(run.err.find("stopped by signal"), std::string::npos) << run.Describe();
    EXPECT_EQ(run.LastOutLine(), "checked 1, to copy 1, copied 0") << run.Describe();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT},
                                           SignalCase{"Terminate", SIGTERM}),
                         [](const auto& row) { return std::string(row.param.name); });

// What a closing terminal or a repeating service manager sends: several
// requests within a millisecond, taken as one stop with its end report.
struct RepeatCase {
    const char* name;
    std::vector<int> signals;  // sent about a millisecond apart, each its own delivery
    int shownAs;               // the signal the end report names
};
void PrintTo(const RepeatCase& row, std::ostream* os) { *os << row.name; }

class RepeatedSignalTest : public ::testing::TestWithParam<RepeatCase> {};

// A file of `size` bytes written out in full, so that its copy is real work
// for the disk and a stop in the middle of it takes a moment to carry out.
void WriteWrittenFile(const TempTree& tree, const std::string& relative, std::uint64_t size) {
    tree.WriteFile(relative, "");
    const int fd = open(tree.Path(relative).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::string block(1 << 20, 'x');
    for (std::uint64_t done = 0; done < size; done += block.size())
        ASSERT_EQ(write(fd, block.data(), block.size()), static_cast<ssize_t>(block.size()));
    close(fd);
}

TEST_P(RepeatedSignalTest, RequestsInQuickSuccessionAreOneOrderlyStop) {
    TempTree tree;
    WriteWrittenFile(tree, "src/huge", kLargeSize);
    tree.WriteFile("dst/huge", "the old copy, never lost");

    bool sent = false;
    ProcessOptions options;
    options.timeoutSeconds = 120;
    options.onTick = [&](pid_t pid, const std::string&) {
        // Well into the copy, so that the stop has a file cut short to remove.
        if (sent || TemporaryBytes(tree.Path("dst")) < (64 << 20)) return;
        bool first = true;
        for (int signo : GetParam().signals) {
            // Two of a kind sent at once would merge into one pending signal.
            if (!first) usleep(1000);
            first = false;
            kill(pid, signo);
        }
        sent = true;
    };
    RunResult run = RunMirrorProgram({"--quiet", "--jobs=1", tree.Path("src"), tree.Path("dst")}, options);
    ASSERT_TRUE(sent) << "the copy never began: " << run.Describe();
    EXPECT_EQ(run.termSignal, 0) << "killed before its end report: " << run.Describe();
    EXPECT_EQ(run.exitCode, 3) << run.Describe();
    EXPECT_NE(run.err.find("stopped by signal " + std::to_string(GetParam().shownAs)), std::string::npos)
        << run.Describe();
    EXPECT_EQ(run.LastOutLine(), "checked 1, to copy 1, copied 0") << run.Describe();
    EXPECT_EQ(TemporaryBytes(tree.Path("dst")), -1) << "the file cut short is removed";
    EXPECT_EQ(tree.ReadFile("dst/huge"), "the old copy, never lost");
}

INSTANTIATE_TEST_SUITE_P(
    Signals, RepeatedSignalTest,
    ::testing::Values(RepeatCase{"HangUpTwiceThenContinue", {SIGHUP, SIGHUP, SIGCONT}, SIGHUP},
                      RepeatCase{"TerminateTwice", {SIGTERM, SIGTERM}, SIGTERM},
                      RepeatCase{"HangUpThenTerminate", {SIGHUP, SIGTERM}, SIGHUP}),
    [](const auto& row) { return std::string(row.param.name); });

// The user who interrupts again once told that the run is stopping wants out
// at once, as the message promises.
TEST(InterruptAgainTest, SecondInterruptAfterTheStopIsShownQuitsAtOnce) {
    TempTree tree;
    tree.WriteAllocatedFile("src/huge", kHugeSize);
    tree.MakeDir("dst");

    int sent = 0;
    ProcessOptions options;
    options.timeoutSeconds = 120;
    options.onTick = [&](pid_t pid, const std::string& err) {
        if (sent == 0 && TemporaryBytes(tree.Path("dst")) > 0) {
            kill(pid, SIGINT);
            sent = 1;
        } else if (sent == 1 && err.find("interrupt again to quit at once") != std::string::npos) {
            kill(pid, SIGINT);
            sent = 2;
        }
    };
    RunResult run = RunMirrorProgram({tree.Path("src"), tree.Path("dst")}, options);
    // The copy may stop in the moment between the two; then there is no
    // second interrupt to quit by.
    if (sent < 2) GTEST_SKIP() << "the run ended before the second interrupt: " << run.Describe();
    EXPECT_EQ(run.termSignal, SIGINT) << run.Describe();
}

// A request that comes before the program has set up its handler is held
// back, not the end of the program: it stops the run with its report.
TEST(EarlySignalTest, SignalPendingAtTheStartStopsTheRunInOrder) {
    TempTree tree;
    tree.WriteFile("src/a.txt", "a");
    tree.MakeDir("dst");
    ProcessOptions options;
    options.pendingSignal = SIGTERM;
    RunResult run = RunMirrorProgram({"--quiet", tree.Path("src"), tree.Path("dst")}, options);
    EXPECT_EQ(run.termSignal, 0) << run.Describe();
    EXPECT_EQ(run.exitCode, 3) << run.Describe();
    EXPECT_NE(run.err.find("stopped by signal 15"), std::string::npos) << run.Describe();
    EXPECT_EQ(TemporaryBytes(tree.Path("dst")), -1);
}

// A hang-up ignored by nohup leaves the run going: the user asked for it.
TEST(IgnoredSignalTest, HangUpIgnoredAtTheStartStaysIgnored) {
    TempTree tree;
    tree.WriteAllocatedFile("src/huge", kLargeSize);
    tree.MakeDir("dst");
    bool sent = false;
    ProcessOptions options;
    options.timeoutSeconds = 120;
    options.ignoreHangUp = true;
    options.onTick = [&](pid_t pid, const std::string&) {
        if (!sent && TemporaryBytes(tree.Path("dst")) > 0) {
            kill(pid, SIGHUP);
            sent = true;
        }
    };
    RunResult run = RunMirrorProgram({"--quiet", tree.Path("src"), tree.Path("dst")}, options);
    ASSERT_TRUE(sent) << "the copy never began: " << run.Describe();
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    struct stat st {};
    ASSERT_EQ(stat(tree.Path("dst/huge").c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), kLargeSize);
}

}  // namespace
}  // namespace tessik::e2e
