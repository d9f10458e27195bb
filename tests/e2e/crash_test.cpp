// A run killed at a random moment (SIGKILL: nothing of the program runs
// after it) leaves every destination file under its real name whole, the
// old copy or the new one with its source's status, never a mix; the next
// run then leaves the exact mirror and no temporary behind. Many trials from
// one starting state, for a first mirror and for an update.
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

constexpr int kFiles = 48;
constexpr std::size_t kFileSize = 3u << 20;  // several chunks' worth of work in all
constexpr int kTrials = 6;

// A file's content: its number and generation repeated, so that every file
// and every version differs from every other.
std::string Content(int file, const char* generation, std::size_t size) {
    const std::string unit = std::string(generation) + std::to_string(file) + ";";
    std::string content;
    content.reserve(size + unit.size());
    while (content.size() < size) content += unit;
    content.resize(size);
    return content;
}

std::string FileName(int i) { return "d" + std::to_string(i % 4) + "/f" + std::to_string(i); }

// A temporary of the run, or anything inside one (the destination probe's
// scratch folder holds files under plain names).
bool IsTemporary(const std::string& relative) {
    for (std::size_t start = 0; start <= relative.size();) {
        if (relative.compare(start, 8, ".tessik~") == 0) return true;
        const std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return false;
}

class CrashTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i) {
            // Sizes differ between the versions, so a partial copy can never
            // pass for a whole one.
            m_tree.WriteFile("src/" + FileName(i), Content(i, "new", kFileSize + i * 1000), i % 3 ? 0640 : 0755);
            m_tree.SetTimes("src/" + FileName(i), 1'700'000'000 + i);
            m_tree.WriteFile("old/" + FileName(i), Content(i, "old", kFileSize / 2 + i), 0644);
            m_tree.SetTimes("old/" + FileName(i), 1'600'000'000 + i);
        }
    }

    // The destination as the trial starts: empty, or the older mirror.
    void Reset() {
        test::RemoveTreeForce(m_tree.Path("dst"));
        if (GetParam()) {
            const RunResult copy = RunProgram({"cp", "-a", m_tree.Path("old"), m_tree.Path("dst")});
            ASSERT_EQ(copy.exitCode, 0) << copy.Describe();
        } else {
            m_tree.MakeDir("dst");
        }
    }

    // What is wrong with the destination of a killed run, one line each.
    std::vector<std::string> Damage() const {
        std::vector<std::string> damage;
        const auto source = SnapshotTree(m_tree.Path("src"));
        const auto old = SnapshotTree(m_tree.Path("old"));
        const auto dest = SnapshotTree(m_tree.Path("dst"));
        for (const auto& [path, entry] : dest) {
            if (entry.type != 'f' || IsTemporary(path)) continue;
            const auto s = source.find(path);
            const auto o = old.find(path);
            const bool isNew = s != source.end() && entry.content == s->second.content &&
                               entry.mtime == s->second.mtime && entry.mode == s->second.mode;
            const bool isOld = GetParam() && o != old.end() && entry.content == o->second.content &&
                               entry.mtime == o->second.mtime;
            if (!isNew && !isOld)
                damage.push_back(path + ": neither the old copy nor the new one (" + std::to_string(entry.size) +
                                 " bytes)");
        }
        if (GetParam()) {
            for (const auto& [path, entry] : old)
                if (entry.type == 'f' && dest.count(path) == 0) damage.push_back(path + ": gone");
        }
        return damage;
    }

    TempTree m_tree;
};

TEST_P(CrashTest, KilledRunLeavesOldOrNewCopiesAndTheNextRunMendsIt) {
    // How long a whole run takes here, so that the kills fall inside one.
    Reset();
    const auto begin = std::chrono::steady_clock::now();
    // Forced: an update of every file is a mass overwrite the run would
    // otherwise refuse.
    const RunResult whole = RunMirrorProgram({"--quiet", "--force", m_tree.Path("src"), m_tree.Path("dst")});
    const auto length = std::chrono::steady_clock::now() - begin;
    ASSERT_EQ(whole.exitCode, 0) << whole.Describe();
    auto span = std::chrono::duration_cast<std::chrono::milliseconds>(length).count();

    std::mt19937 random(7);
    int killedMidRun = 0;
    // A run that ends before its kill counts for nothing but the time it
    // took: the kills then aim within the quickest run seen, so a loaded
    // machine does not leave every kill too late.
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
        const RunResult run = RunMirrorProgram({"--quiet", "--force", m_tree.Path("src"), m_tree.Path("dst")}, options);
        if (run.termSignal == SIGKILL) {
            ++killedMidRun;
        } else {
            const auto took = std::chrono::steady_clock::now() - start;
            span = std::min<long long>(span, std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
        }
        EXPECT_EQ(JoinLines(Damage()), "");

        const RunResult again = RunMirrorProgram({"--quiet", "--force", m_tree.Path("src"), m_tree.Path("dst")});
        EXPECT_EQ(again.exitCode, 0) << again.Describe();
        EXPECT_EQ(JoinLines(MirrorDifferences(m_tree.Path("src"), m_tree.Path("dst"))), "");
        for (const auto& [path, entry] : SnapshotTree(m_tree.Path("dst")))
            EXPECT_FALSE(IsTemporary(path)) << path << " left behind";
    }
    // Most kills must have met the run in progress, or nothing was tried.
    EXPECT_GE(killedMidRun, kTrials / 2);
}

INSTANTIATE_TEST_SUITE_P(Runs, CrashTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Update" : "FirstMirror"; });

}  // namespace
}  // namespace tessik::e2e
