// A run of moves killed at a random moment (SIGKILL) leaves every file at
// its old place or at its new one, whole, never lost; the next run then
// finishes the moves and leaves the exact mirror, every file still the
// copy the destination held before (no file written again).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

constexpr int kFiles = 600;
constexpr int kTrials = 6;

std::string OldName(int i) { return "old" + std::to_string(i % 12) + "/f" + std::to_string(i); }
// Each file moves to another folder; the old folders keep one file each, so
// that the run makes one rename per file.
std::string NewName(int i) { return "new" + std::to_string(i % 7) + "/f" + std::to_string(i); }

class MoveCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i) {
            m_tree.WriteFile("before/" + OldName(i), "content of " + std::to_string(i));
            m_tree.SetTimes("before/" + OldName(i), 1'700'000'000 + i);
        }
        for (int k = 0; k < 12; ++k) m_tree.WriteFile("before/old" + std::to_string(k) + "/stays", "stays");
        ASSERT_EQ(RunMirrorProgram({"--quiet", "--delete", m_tree.Path("before"), m_tree.Path("base")}).exitCode, 0);
        const RunResult copy = RunProgram({"cp", "-a", m_tree.Path("before"), m_tree.Path("src")});
        ASSERT_EQ(copy.exitCode, 0) << copy.Describe();
        for (int i = 0; i < kFiles; ++i) {
            m_tree.MakeDir("src/new" + std::to_string(i % 7));
            ASSERT_EQ(::rename(m_tree.Path("src/" + OldName(i)).c_str(), m_tree.Path("src/" + NewName(i)).c_str()), 0);
        }
    }

    // The destination as each trial starts: the mirror of the tree before
    // the moves, as a fresh copy (new inodes, noted).
    void Reset() {
        test::RemoveTreeForce(m_tree.Path("dst"));
        const RunResult copy = RunProgram({"cp", "-a", m_tree.Path("base"), m_tree.Path("dst")});
        ASSERT_EQ(copy.exitCode, 0) << copy.Describe();
        m_inodes.clear();
        for (int i = 0; i < kFiles; ++i) m_inodes[i] = test::Lstat(m_tree.Path("dst/" + OldName(i))).st_ino;
    }

    // What is wrong with the destination of a killed run, one line each.
    std::vector<std::string> Lost() const {
        std::vector<std::string> lost;
        const auto dest = SnapshotTree(m_tree.Path("dst"));
        for (int i = 0; i < kFiles; ++i) {
            const auto old = dest.find(OldName(i));
            const auto now = dest.find(NewName(i));
            const std::string content = "content of " + std::to_string(i);
            const bool atOld = old != dest.end() && old->second.content == content;
            const bool atNew = now != dest.end() && now->second.content == content;
            if (!atOld && !atNew) lost.push_back(OldName(i) + ": at neither place");
        }
        return lost;
    }

    TempTree m_tree;
    std::map<int, ino_t> m_inodes;
};

TEST_F(MoveCrashTest, KilledRunLeavesEachFileAtItsOldOrNewPlaceAndTheNextRunFinishesTheMoves) {
    Reset();
    const std::vector<std::string> args = {"--quiet", "--delete", "--jobs=1", m_tree.Path("src"), m_tree.Path("dst")};
    const auto begin = std::chrono::steady_clock::now();
    const RunResult whole = RunMirrorProgram(args);
    auto span = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin).count();
    ASSERT_EQ(whole.exitCode, 0) << whole.Describe();

    std::mt19937 random(11);
    int killedMidRun = 0;
    for (int trial = 0; trial < 3 * kTrials && killedMidRun < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        Reset();
        const auto delay = std::chrono::milliseconds(random() % std::max<long long>(span, 1));
        const auto start = std::chrono::steady_clock::now();
        bool killed = false;
        ProcessOptions options;
        options.onTick = [&](pid_t pid, const std::string&) {
            if (!killed && std::chrono::steady_clock::now() - start >= delay) {
                ::kill(pid, SIGKILL);
                killed = true;
            }
        };
        const RunResult run = RunMirrorProgram(args, options);
        if (run.termSignal == SIGKILL) {
            ++killedMidRun;
        } else {
            const auto took = std::chrono::steady_clock::now() - start;
            span = std::min<long long>(span, std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
        }
        EXPECT_EQ(JoinLines(Lost()), "");

        const RunResult again = RunMirrorProgram(args);
        EXPECT_EQ(again.exitCode, 0) << again.Describe();
        EXPECT_EQ(JoinLines(MirrorDifferences(m_tree.Path("src"), m_tree.Path("dst"))), "");
        int copiedAgain = 0;
        for (int i = 0; i < kFiles; ++i)
            if (test::Lstat(m_tree.Path("dst/" + NewName(i))).st_ino != m_inodes[i]) ++copiedAgain;
        EXPECT_EQ(copiedAgain, 0);
    }
    EXPECT_GE(killedMidRun, kTrials / 2);
}

}  // namespace
}  // namespace tessik::e2e
