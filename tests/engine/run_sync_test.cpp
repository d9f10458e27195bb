// A run that wrote anything ends with one flush of each file system it wrote
// to, before its end is told; one that wrote nothing, a plan, or a run told
// not to, flushes nothing. A flush that fails is never reported as a run done.
//
// syncfs is interposed: it notes the file system of the descriptor it was
// given and never flushes the machine's disk for real.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace {

struct SyncRecord {
    std::mutex lock;
    std::vector<dev_t> devices;  // guarded by lock
    int failWith = 0;            // set before a run, read by its copy thread
};
SyncRecord g_sync;

}  // namespace

extern "C" int syncfs(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    std::lock_guard lock(g_sync.lock);
    g_sync.devices.push_back(st.st_dev);
    if (g_sync.failWith != 0) {
        errno = g_sync.failWith;
        return -1;
    }
    return 0;
}

namespace tessik {
namespace {

using namespace std::chrono_literals;
using test::TempTree;

dev_t DeviceOf(const std::string& path) { return test::Lstat(path).st_dev; }

class RunSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.WriteFile("src/a.txt", "alpha");
        m_tree.WriteFile("src/sub/b.txt", "beta");
        m_tree.MakeDir("dst");
        Reset();
    }
    static void Reset(int failWith = 0) {
        std::lock_guard lock(g_sync.lock);
        g_sync.devices.clear();
        g_sync.failWith = failWith;
    }
    static std::vector<dev_t> Synced() {
        std::lock_guard lock(g_sync.lock);
        return g_sync.devices;
    }
    RunOptions Options() const {
        RunOptions options;
        options.m_strSource = m_tree.Path("src");
        options.m_strDest = m_tree.Path("dst");
        options.m_nStartPauseMillis = 0;
        options.m_nJobs = 2;
        return options;
    }
    RunReport Run(const RunOptions& options, test::ScriptedPrompt& prompt) {
        CMirrorEngine engine(prompt);
        engine.StartRun(options);
        bool ended = false;
        for (int i = 0; i < 600 && !ended; ++i) ended = engine.WaitForRunEnd(100ms);
        EXPECT_TRUE(ended) << "the run did not end";
        engine.RequestStop();
        engine.JoinThreads();
        return engine.Report();
    }
    RunReport Run(const RunOptions& options) {
        test::ScriptedPrompt prompt;
        return Run(options, prompt);
    }

    TempTree m_tree;
};

TEST_F(RunSyncTest, WhatARunFlushes) {
    struct Case {
        const char* name;
        bool mirroredBefore;  // an earlier run has made the mirror complete
        bool sync;
        RunMode mode;
        std::size_t flushes;
    };
    const Case cases[] = {
        {"a first mirror", false, true, RunMode::Carry, 1},
        {"a run with nothing to do", true, true, RunMode::Carry, 0},
        {"a first mirror told not to", false, false, RunMode::Carry, 0},
        {"a plan", false, true, RunMode::Plan, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        tree.WriteFile("src/a.txt", "alpha");
        tree.WriteFile("src/sub/b.txt", "beta");
        RunOptions options = Options();
        options.m_strSource = tree.Path("src");
        options.m_strDest = tree.Path("dst");
        if (c.mirroredBefore) ASSERT_EQ(Run(options).m_end, RunEnd::Completed);
        Reset();
        options.m_bSyncAtEnd = c.sync;
        options.m_mode = c.mode;
        const RunReport report = Run(options);
        EXPECT_EQ(report.m_end, RunEnd::Completed);
        const std::vector<dev_t> synced = Synced();
        ASSERT_EQ(synced.size(), c.flushes);
        if (c.flushes == 1) EXPECT_EQ(synced[0], DeviceOf(tree.Path("dst")));
    }
}

TEST_F(RunSyncTest, AFolderTimeAloneIsAWrite) {
    ASSERT_EQ(Run(Options()).m_end, RunEnd::Completed);
    m_tree.SetTimes("dst/sub", 1000000000);
    Reset();
    EXPECT_EQ(Run(Options()).m_end, RunEnd::Completed);
    EXPECT_EQ(Synced().size(), 1u);
}

TEST_F(RunSyncTest, BackupFolderOnAnotherFileSystemIsFlushedToo) {
    // /dev/shm is a tmpfs on Linux: another file system than the tree's.
    char shm[] = "/dev/shm/tessik-sync-XXXXXX";
    if (::mkdtemp(shm) == nullptr) GTEST_SKIP() << "no /dev/shm to put a backup folder on";
    const std::string backup = shm;
    if (DeviceOf(backup) == DeviceOf(m_tree.Path("dst"))) {
        test::RemoveTreeForce(backup);
        GTEST_SKIP() << "/dev/shm lies on the same file system as the temporary folder";
    }
    ASSERT_EQ(Run(Options()).m_end, RunEnd::Completed);
    m_tree.WriteFile("dst/old.txt", "to go");
    Reset();
    RunOptions options = Options();
    options.m_bDeleteExtra = true;
    options.m_strBackupDir = backup;
    const RunReport report = Run(options);
    EXPECT_EQ(report.m_end, RunEnd::Completed);
    std::vector<dev_t> synced = Synced();
    test::RemoveTreeForce(backup);
    ASSERT_EQ(synced.size(), 2u);
    EXPECT_EQ(synced[0], DeviceOf(m_tree.Path("dst")));
    EXPECT_NE(synced[1], synced[0]);
}

TEST_F(RunSyncTest, AFailedFlushIsToldAndTheRunIsNotDone) {
    Reset(EIO);
    test::ScriptedPrompt prompt;
    const RunReport report = Run(Options(), prompt);
    EXPECT_EQ(report.m_end, RunEnd::Stopped);
    const auto questions = prompt.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Can't Write To Disk " + m_tree.Path("dst") + "\n" + std::strerror(EIO));
    EXPECT_EQ(questions[0].buttons, PromptButtons::Ok);
    Reset();
}

}  // namespace
}  // namespace tessik
