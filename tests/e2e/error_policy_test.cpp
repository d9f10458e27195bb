// What --on-error does with the engine's questions, on failures made for
// real: a file and a folder that the running user cannot read (the program
// runs as the unprivileged user 65534 for them), and a full disk.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

constexpr uid_t kNobody = 65534;

std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// A tree that user 65534 owns, with one file it may not read.
class NobodyTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::RunningAsRoot()) GTEST_SKIP() << "needs root to run the program as user 65534";
        m_tree.WriteFile("src/a-first", "first\n");
        m_tree.WriteFile("src/secret", "no one may read this\n", 0000);
        m_tree.WriteFile("src/z-last", "last\n");
        m_tree.MakeDir("dst");
        RunResult chown = RunProgram({"chown", "-R", "65534:65534", m_tree.Root()});
        ASSERT_EQ(chown.exitCode, 0) << chown.Describe();
        const std::string why = WhyUserCannotRun(kNobody, kNobody, m_tree.Path("dst"));
        if (!why.empty()) GTEST_SKIP() << why;
    }
    RunResult MirrorAsNobody(std::vector<std::string> args, ProcessOptions options = {}) {
        options.uid = kNobody;
        options.gid = kNobody;
        args.push_back(m_tree.Path("src"));
        args.push_back(m_tree.Path("dst"));
        return RunMirrorProgram(args, options);
    }

    TempTree m_tree;
};

// Each row: the options, what stdin holds (unset: /dev/null), the exit
// status, the answer the program reports and how often it asks.
struct PolicyCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> stdinText;
    int exitCode;
    const char* answer;
    std::size_t questions;
};
void PrintTo(const PolicyCase& row, std::ostream* os) { *os << row.name; }


class PolicyTest : public NobodyTreeTest,
                   public ::testing::WithParamInterface<PolicyCase> {};

TEST_P(PolicyTest, UnreadableFile) {
    const PolicyCase& row = GetParam();
    ProcessOptions options;
    options.stdinText = row.stdinText;
    RunResult run = MirrorAsNobody(row.args, options);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.Describe();
    EXPECT_EQ(Count(run.err, "Can't Read Open File " + m_tree.Path("src/secret")), row.questions)
        << run.Describe();
    EXPECT_NE(run.err.find(std::string("-> ") + row.answer), std::string::npos) << run.Describe();
    EXPECT_FALSE(m_tree.Exists("dst/secret"));
    if (row.exitCode == 1) {
        // Passed over: the run went on to the end.
        EXPECT_EQ(m_tree.ReadFile("dst/a-first"), "first\n");
        EXPECT_EQ(m_tree.ReadFile("dst/z-last"), "last\n");
        EXPECT_NE(run.err.find("1 item was passed over"), std::string::npos) << run.Describe();
        EXPECT_EQ(run.LastOutLine(), "checked 3, to copy 3, copied 2");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolicyTest,
    ::testing::Values(
        PolicyCase{"Skip", {"--on-error=skip"}, std::nullopt, 1, "Ignore", 1},
        PolicyCase{"SkipByDefaultWithoutTerminal", {}, std::nullopt, 1, "Ignore", 1},
        PolicyCase{"Stop", {"--on-error=stop"}, std::nullopt, 3, "Abort", 1},
        PolicyCase{"AskIgnore", {"--on-error=ask"}, "i\n", 1, "Ignore", 1},
        PolicyCase{"AskAbort", {"--on-error=ask"}, "abort\n", 3, "Abort", 1},
        PolicyCase{"AskEndOfInputStops", {"--on-error=ask"}, "", 3, "Abort", 1},
        PolicyCase{"AskRetryAfterNonsense", {"--on-error", "ask"}, "what?\nr\nI\n", 1, "Ignore", 2}),
    [](const auto& row) { return std::string(row.param.name); });

// Many unreadable files in ask mode: "ia" at the first question passes
// them all over, one typed answer; each later one is still named with the
// answer given for it.
TEST_F(NobodyTreeTest, AnAnswerForTheRestOfTheRunAsksOnce) {
    for (int i = 0; i < 12; ++i) m_tree.WriteFile("src/secret" + std::to_string(i), "x\n", 0000);
    RunResult chown = RunProgram({"chown", "-R", "65534:65534", m_tree.Root()});
    ASSERT_EQ(chown.exitCode, 0) << chown.Describe();
    ProcessOptions options;
    options.stdinText = "ia\n";  // nothing more: a second question would end the run
    RunResult run = MirrorAsNobody({"--on-error=ask", "--jobs=1"}, options);
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_EQ(Count(run.err, "Can't Read Open File "), 13u) << run.Describe();
    EXPECT_EQ(Count(run.err, "[i]gnore"), 1u) << run.Describe();
    EXPECT_EQ(Count(run.err, "-> Ignore (the same for the rest of this run)"), 13u) << run.Describe();
    EXPECT_EQ(m_tree.ReadFile("dst/z-last"), "last\n");
    EXPECT_NE(run.err.find("13 items were passed over"), std::string::npos) << run.Describe();
}

TEST_F(NobodyTreeTest, UnreadableFolderIsReportedWithStatus1) {
    m_tree.WriteFile("src/closed/inside", "hidden\n");
    RunResult chown = RunProgram({"chown", "-R", "65534:65534", m_tree.Path("src/closed")});
    ASSERT_EQ(chown.exitCode, 0);
    ASSERT_EQ(chmod(m_tree.Path("src/closed").c_str(), 0), 0);
    ASSERT_EQ(chmod(m_tree.Path("src/secret").c_str(), 0644), 0);

    RunResult run = MirrorAsNobody({});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_NE(run.err.find("cannot read directory " + m_tree.Path("src/closed") +
                           ": Permission denied"),
              std::string::npos)
        << run.Describe();
    EXPECT_FALSE(m_tree.Exists("dst/closed/inside"));
}

TEST_F(NobodyTreeTest, InterruptWhileAQuestionWaitsEndsTheRun) {
    ProcessOptions options;
    options.terminal = true;  // the question waits on the terminal for ever
    options.typeAfter = "[a]bort, [r]etry, [i]gnore";
    options.typed = "\x03";  // Ctrl-C, as the user types it
    RunResult run = MirrorAsNobody({}, options);
    EXPECT_FALSE(run.timedOut) << run.Describe();
    EXPECT_EQ(run.exitCode, 3) << run.Describe();
    EXPECT_NE(run.err.find("-> Abort (stopping)"), std::string::npos) << run.Describe();
}

TEST_F(NobodyTreeTest, FolderThatCannotBeMadeEndsTheRunInEveryMode) {
    ASSERT_EQ(chmod(m_tree.Path("src/secret").c_str(), 0644), 0);
    m_tree.WriteFile("src/sub/file", "inside\n");
    // The destination belongs to root: user 65534 cannot make folders in it.
    ASSERT_EQ(chown(m_tree.Path("dst").c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(m_tree.Path("dst").c_str(), 0755), 0);

    RunResult run = MirrorAsNobody({"--on-error=skip"});
    EXPECT_EQ(run.exitCode, 3) << run.Describe();
    EXPECT_NE(run.err.find("Can't Copy Directory " + m_tree.Path("dst/sub")), std::string::npos)
        << run.Describe();
    EXPECT_NE(run.err.find("-> OK: the run ends"), std::string::npos) << run.Describe();
    EXPECT_FALSE(m_tree.Exists("dst/sub"));
}

// A destination on a file system of 2 MiB, too small for the 3 MiB file.
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::RunningAsRoot()) GTEST_SKIP() << "needs root to mount a small tmpfs";
        m_tree.WriteFile("src/big", std::string(3 << 20, 'x'));
        m_tree.WriteFile("src/small", "fits\n");
        m_tree.MakeDir("dst");
        if (mount("tessik-full", m_tree.Path("dst").c_str(), "tmpfs", 0, "size=2m") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        m_mounted = true;
    }
    void TearDown() override {
        if (m_mounted) umount2(m_tree.Path("dst").c_str(), MNT_DETACH);
    }

    TempTree m_tree;
    bool m_mounted = false;
};

// Each row: the options, what stdin holds, the exit status and the answer
// the program reports to the "path No space left on device" question.
struct FullDiskCase {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> stdinText;
    int exitCode;
    const char* answer;
};

void PrintTo(const FullDiskCase& row, std::ostream* os) { *os << row.name; }

class FullDiskPolicyTest : public FullDiskTest,
                           public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDiskPolicyTest, NoPartialCopyIsLeft) {
    const FullDiskCase& row = GetParam();
    std::vector<std::string> args = row.args;
    args.push_back(m_tree.Path("src"));
    args.push_back(m_tree.Path("dst"));
    ProcessOptions options;
    options.stdinText = row.stdinText;
    RunResult run = RunMirrorProgram(args, options);
    EXPECT_EQ(run.exitCode, row.exitCode) << run.Describe();
    EXPECT_NE(run.err.find(m_tree.Path("dst/big") + " No space left on device"), std::string::npos)
        << run.Describe();
    EXPECT_NE(run.err.find(std::string("-> ") + row.answer), std::string::npos) << run.Describe();
    EXPECT_FALSE(m_tree.Exists("dst/big")) << "no partial file is left";
    if (row.exitCode == 1) {
        EXPECT_EQ(m_tree.ReadFile("dst/small"), "fits\n");
        EXPECT_EQ(run.LastOutLine(), "checked 2, to copy 2, copied 1");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullDiskPolicyTest,
    ::testing::Values(FullDiskCase{"Skip", {"--on-error=skip"}, std::nullopt, 1, "OK"},
                      FullDiskCase{"Stop", {"--on-error=stop"}, std::nullopt, 3, "Cancel"},
                      FullDiskCase{"AskOk", {"--on-error=ask"}, "o\n", 1, "OK"},
                      FullDiskCase{"AskCancel", {"--on-error=ask"}, "cancel\n", 3, "Cancel"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tessik::e2e
