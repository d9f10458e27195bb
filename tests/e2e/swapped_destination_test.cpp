// A destination folder renamed away during a run, and a link to another
// folder put at its path (by the user, or by someone who owns the folder
// above it), never has the run write into that other folder or purge it:
// the run goes on in the folder it began with. Each trial swaps a little
// later after the run has locked its destination, so that some fall within
// the plan and some within the copying.
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <ostream>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/mirror_process.h"
#include "support/temp_tree.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// The paths below `root`, one line each, with each file's bytes.
std::string Listing(const std::string& root) {
    std::string text;
    for (const auto& [path, entry] : SnapshotTree(root)) text += path + " " + entry.type + " " + entry.content + "\n";
    return text;
}

ino_t InodeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Whether a process holds an exclusive flock on the folder of that inode,
// read from /proc/locks so that looking takes no lock of its own.
bool HeldByALock(ino_t inode) {
    std::ifstream locks("/proc/locks");
    const std::string tail = ":" + std::to_string(inode) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("FLOCK") != std::string::npos && line.find("WRITE") != std::string::npos &&
            line.find(tail) != std::string::npos)
            return true;
    return false;
}

constexpr int kFiles = 1500;
// The ticks (of about 10 ms) after which the destination is swapped.
constexpr int kTicks[] = {1, 2, 4, 8};

// A purge that deletes, or one that moves what it replaces and deletes
// into a backup folder inside the destination, which the run makes on its
// first move.
struct SwapCase {
    const char* name;
    bool backupInside;
};

void PrintTo(const SwapCase& row, std::ostream* os) { *os << row.name; }

class SwappedDestinationTest : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwappedDestinationTest, ALinkSwappedInForTheDestinationIsNeverWrittenThroughNorPurged) {
    const SwapCase& row = GetParam();
    int swaps = 0;
    for (const int at : kTicks) {
        SCOPED_TRACE("swapped after tick " + std::to_string(at));
        TempTree tree;
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "d" + std::to_string(i % 40) + "/f" + std::to_string(i);
            tree.WriteFile("src/" + name, "new");
            // Every tenth file stands at the destination with other bytes,
            // so that the run replaces it.
            if (i % 10 == 0) tree.WriteFile("dst/" + name, "older");
        }
        // Something the source lacks, so that the purge has work.
        tree.WriteFile("dst/old.txt", "stale");
        // Another folder of the user's, which the source knows nothing of.
        for (const char* name : {"a.txt", "b.txt", "c/d.txt"}) tree.WriteFile(std::string("other/") + name, "mine");
        const std::string otherBefore = Listing(tree.Path("other"));
        const ino_t destInode = InodeOf(tree.Path("dst"));
        int ticks = 0;
        bool swapped = false;
        ProcessOptions options;
        // Counted from the moment the run holds its destination's lock:
        // before that, the path still leads where the user's run begins.
        options.onTick = [&](pid_t, const std::string&) {
            if (swapped || (ticks == 0 && !HeldByALock(destInode)) || ++ticks < at) return;
            swapped = ::rename(tree.Path("dst").c_str(), tree.Path("dst-away").c_str()) == 0 &&
                      ::symlink(tree.Path("other").c_str(), tree.Path("dst").c_str()) == 0;
        };
        std::vector<std::string> args = {"--delete", "--force"};
        if (row.backupInside) args.push_back("--backup-dir=" + tree.Path("dst/kept"));
        args.push_back(tree.Path("src"));
        args.push_back(tree.Path("dst"));
        const RunResult result = RunMirrorProgram(args, options);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(Listing(tree.Path("other")), otherBefore) << result.Describe();
        if (!swapped) continue;
        ++swaps;
        if (result.exitCode == 2) {
            // Swapped while the lock was being taken: refused, nothing written.
            EXPECT_NE(result.err.find("was replaced by another folder while the run was starting"), std::string::npos)
                << result.Describe();
            EXPECT_FALSE(tree.Exists("dst-away/d0")) << result.Describe();
            continue;
        }
        // The run carried on where it began.
        EXPECT_EQ(result.exitCode, 0) << result.Describe();
        if (row.backupInside) {
            EXPECT_TRUE(tree.Exists("dst-away/kept/old.txt")) << result.Describe();
            ASSERT_EQ(::rename(tree.Path("dst-away/kept").c_str(), tree.Path("kept").c_str()), 0);
        }
        EXPECT_EQ(MirrorDifferences(tree.Path("src"), tree.Path("dst-away")), std::vector<std::string>{})
            << result.Describe();
    }
    EXPECT_GT(swaps, 0) << "every run ended before its destination was swapped";
}

INSTANTIATE_TEST_SUITE_P(Purges, SwappedDestinationTest,
                         ::testing::Values(SwapCase{"Deleting", false}, SwapCase{"IntoABackupFolderInside", true}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessik::e2e
