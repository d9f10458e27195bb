// tessik-mirror ends a run that wrote anything with one flush of the
// destination's file system, and skips it with --no-sync, for a dry run and
// for a run that found nothing to do. syncfs is seen through a preloaded
// probe (support/sync_probe.cpp).
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// The devices the run flushed, one per flush.
std::vector<std::string> Flushes(const std::string& log) {
    std::vector<std::string> devices;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) devices.push_back(line);
    return devices;
}

TEST(FinalSyncTest, WhatARunFlushesAtItsEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        bool upToDateBefore;
        std::size_t flushes;
    };
    const Case cases[] = {
        {"a first mirror", {}, false, 1},
        {"an update with --delete", {"--delete", "--force"}, false, 1},
        {"--no-sync", {"--no-sync"}, false, 0},
        {"a dry run", {"--dry-run"}, false, 0},
        {"nothing to do", {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        tree.WriteFile("src/a.txt", "alpha");
        tree.WriteFile("src/sub/b.txt", "beta");
        tree.MakeDir("dst");
        if (c.upToDateBefore) ASSERT_EQ(RunMirrorProgram({"--quiet", tree.Path("src"), tree.Path("dst")}).exitCode, 0);
        const std::string log = tree.Path("flushes");
        std::vector<std::string> argv{"env", "LD_PRELOAD=" TESSIK_SYNC_PROBE, "TESSIK_SYNC_LOG=" + log, MirrorPath(),
                                      "--quiet"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(tree.Path("src"));
        argv.push_back(tree.Path("dst"));
        RunResult run = RunProgram(argv);
        EXPECT_EQ(run.exitCode, 0) << run.Describe();
        const std::vector<std::string> flushes = Flushes(log);
        ASSERT_EQ(flushes.size(), c.flushes);
        if (c.flushes == 1) EXPECT_EQ(flushes[0], std::to_string(test::Lstat(tree.Path("dst")).st_dev));
    }
}

}  // namespace
}  // namespace tessik::e2e
