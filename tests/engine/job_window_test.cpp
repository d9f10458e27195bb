// Runs through a job queue whose window is far smaller than the tree: the
// mirror is still exact, the counters know the whole run while the scan
// waits for room, and a scan that waits for room always ends.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mirror_engine.h"
#include "engine/run.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

template <class Engine>
bool WaitForRun(Engine& engine) {
    for (int i = 0; i < 600 && !engine.WaitForRunEnd(100ms); ++i) {
    }
    if (!engine.IsRunFinished()) return false;
    engine.JoinThreads();
    return true;
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every way in which `dest` differs from `source`: names, kinds, bytes,
// link targets and the permission bits of files.
std::vector<std::string> Differences(const fs::path& source, const fs::path& dest) {
    std::vector<std::string> found;
    auto walk = [](const fs::path& root) {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(root)) names.push_back(e.path().lexically_relative(root));
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> inSource = walk(source);
    if (inSource != walk(dest)) found.push_back("the trees hold different names");
    for (const std::string& rel : inSource) {
        const fs::path s = source / rel;
        const fs::path d = dest / rel;
        const fs::file_status ss = fs::symlink_status(s);
        const fs::file_status ds = fs::symlink_status(d);
        if (ss.type() != ds.type()) {
            found.push_back(rel + ": another kind");
        } else if (fs::is_symlink(ss)) {
            if (fs::read_symlink(s) != fs::read_symlink(d)) found.push_back(rel + ": another target");
        } else if (fs::is_regular_file(ss)) {
            if (ReadWhole(s) != ReadWhole(d)) found.push_back(rel + ": other bytes");
            if (test::ModeOf(s) != test::ModeOf(d)) found.push_back(rel + ": other permission bits");
        }
    }
    return found;
}

class JobWindowTest : public ::testing::Test {
protected:
    JobWindowTest() : m_engine(m_prompt) {
        m_options.m_strSource = m_tree.Path("src");
        m_options.m_strDest = m_tree.Path("dst");
        m_options.m_nStartPauseMillis = 0;
    }

    // `folders` folders of `files` files each, some of them a level deeper,
    // with a link and an empty folder among them. Returns the files' bytes.
    std::int64_t MakeTree(int folders, int files) {
        std::int64_t bytes = 0;
        for (int d = 0; d < folders; ++d) {
            const std::string dir = "src/d" + std::to_string(d) + (d % 3 == 0 ? "/deeper" : "");
            for (int f = 0; f < files; ++f) {
                const std::string content(static_cast<std::size_t>(f + d), 'x');
                m_tree.WriteFile(dir + "/f" + std::to_string(f), content, f % 2 == 0 ? 0644 : 0600);
                bytes += static_cast<std::int64_t>(content.size());
            }
        }
        m_tree.MakeLink("d0/deeper/f0", "src/link");
        m_tree.MakeDir("src/empty");
        return bytes;
    }

    test::TempTree m_tree;
    RunOptions m_options;
    test::ScriptedPrompt m_prompt;
    CMirrorEngine m_engine;
};

TEST_F(JobWindowTest, TreeFarLargerThanTheWindowMirrorsExactly) {
    constexpr int kFolders = 30;
    constexpr int kFiles = 12;
    MakeTree(kFolders, kFiles);
    constexpr int kFilesAndLink = kFolders * kFiles + 1;

    // One worker, and four workers with four scan threads appending side by side.
    const std::pair<std::size_t, int> rows[] = {{1, 1}, {5, 1}, {1, 4}, {5, 4}};
    for (const auto& [window, workers] : rows) {
        SCOPED_TRACE("window " + std::to_string(window) + ", workers " + std::to_string(workers));
        m_options.m_nJobs = workers;
        test::RemoveTreeForce(m_tree.Path("dst"));
        m_tree.MakeDir("dst");
        m_tree.WriteFile("dst/extra/gone", "not in the source");
        m_options.m_nJobWindow = window;
        m_options.m_bDeleteExtra = true;

        m_engine.StartRun(m_options);
        ASSERT_TRUE(WaitForRun(m_engine));
        EXPECT_EQ(m_engine.Report().m_end, RunEnd::Completed);
        EXPECT_TRUE(m_prompt.Questions().empty());
        EXPECT_EQ(Differences(m_tree.Path("src"), m_tree.Path("dst")), std::vector<std::string>{});
        EXPECT_EQ(m_engine.Report().m_nChecked, kFilesAndLink);
        EXPECT_EQ(m_engine.Report().m_nToCopy, kFilesAndLink);
        EXPECT_EQ(m_engine.Report().m_nCopied, kFilesAndLink);

        m_engine.StartRun(m_options);
        ASSERT_TRUE(WaitForRun(m_engine));
        EXPECT_EQ(m_engine.Report().m_nChecked, kFilesAndLink);
        EXPECT_EQ(m_engine.Report().m_nToCopy, 0);
    }
}

TEST_F(JobWindowTest, CountersKnowTheWholeRunWhileTheScanWaitsForRoom) {
    const std::int64_t bytes = MakeTree(20, 25);
    m_options.m_nJobWindow = 4;
    tessik::Run run(m_prompt, m_options);
    // No copy thread: the scan fills the window and then waits, and the
    // counting pass must find the rest of the tree on its own.
    run.StartScanThread();
    ASSERT_TRUE(run.AwaitCountingPass(60s));
    const bool counted = run.Report().m_nChecked == 20 * 25 + 1 && run.Report().m_nToCopy == 20 * 25 + 1 &&
                         run.Progress().m_nBytesTotal == bytes;
    EXPECT_TRUE(counted) << run.Report().m_nChecked << " checked, " << run.Report().m_nToCopy
                         << " to copy, " << run.Progress().m_nBytesTotal << " bytes";
    EXPECT_LE(run.Jobs().Size(), 4u);
    EXPECT_FALSE(run.IsRunFinished());

    // A stop ends the scan that waits for room, though nobody takes a job.
    run.RequestStop();
    EXPECT_TRUE(run.WaitForRunEnd(60s));
    EXPECT_EQ(run.Progress().m_bScanning, 0);
    run.JoinThreads();
}

TEST_F(JobWindowTest, ScanWaitingForRoomEndsWhenTheCopyThreadGivesUp) {
    MakeTree(10, 10);
    test::ScriptedPrompt abort({PromptAnswer::Abort}, PromptAnswer::Abort);
    m_options.m_nJobWindow = 2;
    tessik::Run engine(abort, m_options);
    JobQueue& jobs = engine.Jobs();
    // The first job fails, the user answers Abort and the copy thread ends
    // while the scan waits for room behind it.
    engine.AppendJob({JobCopyFile, m_tree.Path("no-such-file"), m_tree.Path("dst/x")});
    engine.StartScanThread();
    ASSERT_TRUE(jobs.AwaitBlockedProducer(60s));
    EXPECT_TRUE(jobs.IsFull());
    engine.StartCopyThread();
    ASSERT_TRUE(WaitForRun(engine));
    ASSERT_FALSE(abort.Questions().empty());
    EXPECT_EQ(engine.Report().m_end, RunEnd::Stopped);
    EXPECT_EQ(engine.Progress().m_bScanning, 0);
}

}  // namespace
}  // namespace tessik
