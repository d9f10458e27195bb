// A destination folder renamed away during a run, and a link to another
// folder put at its path (by the user, or by someone who owns the folder
// above it), never has the run write into that other folder or purge it:
// the run goes on in the folder it began with. Each trial swaps a little
// later in the run, so that some fall within the plan and some within the
// copying.
#include <stdio.h>
#include <unistd.h>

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

constexpr int kFiles = 2000;
// The ticks (of about 10 ms) after which the destination is swapped.
constexpr int kTicks[] = {1, 2, 4, 8};

TEST(SwappedDestinationTest, ALinkSwappedInForTheDestinationIsNeverWrittenThroughNorPurged) {
    int swaps = 0;
    for (const int at : kTicks) {
        SCOPED_TRACE("swapped after tick " + std::to_string(at));
        TempTree tree;
        for (int i = 0; i < kFiles; ++i)
            tree.WriteFile("src/d" + std::to_string(i % 40) + "/f" + std::to_string(i), "new");
        // Something at the destination, so that the purge is planned.
        tree.WriteFile("dst/old.txt", "stale");
        // Another folder of the user's, which the source knows nothing of.
        for (const char* name : {"a.txt", "b.txt", "c/d.txt"}) tree.WriteFile(std::string("other/") + name, "mine");
        const std::string otherBefore = Listing(tree.Path("other"));
        int ticks = 0;
        bool swapped = false;
        ProcessOptions options;
        options.onTick = [&](pid_t, const std::string&) {
            if (swapped || ++ticks < at) return;
            swapped = ::rename(tree.Path("dst").c_str(), tree.Path("dst-away").c_str()) == 0 &&
                      ::symlink(tree.Path("other").c_str(), tree.Path("dst").c_str()) == 0;
        };
        const RunResult result =
            RunMirrorProgram({"--delete", "--force", tree.Path("src"), tree.Path("dst")}, options);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(Listing(tree.Path("other")), otherBefore) << result.Describe();
        if (swapped) {
            ++swaps;
            // The run carried on where it began.
            EXPECT_EQ(result.exitCode, 0) << result.Describe();
            EXPECT_EQ(MirrorDifferences(tree.Path("src"), tree.Path("dst-away")), std::vector<std::string>{})
                << result.Describe();
        }
    }
    EXPECT_GT(swaps, 0) << "every run ended before its destination was swapped";
}

}  // namespace
}  // namespace tessik::e2e
