// A destination that no later file can be written to either (full to the
// last megabyte, or out of inodes with bytes still free) ends the run with
// one message that says which, instead of one failure per remaining file.
// The destination is a small tmpfs; mounting needs root.
#include <sys/mount.h>

#include <string>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

int Count(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

TEST(ExhaustedDestinationTest, EndsTheRunWithOneMessage) {
    struct Case {
        const char* what;
        const char* mountOptions;
        std::size_t fileSize;
        const char* said;
    };
    const Case cases[] = {
        {"no free inodes", "size=64m,nr_inodes=24", 100, "has no free inodes left"},
        {"full", "size=1m,nr_inodes=4096", 200 * 1024, "The destination is full."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        for (int i = 0; i < 60; ++i) tree.WriteFile("src/f" + std::to_string(i), std::string(c.fileSize, 'x'));
        tree.MakeDir("dst");
        if (::mount("tmpfs", tree.Path("dst").c_str(), "tmpfs", 0, c.mountOptions) != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here (it needs root)";
        const RunResult run = RunMirrorProgram({"--on-error=skip", "--jobs=1", tree.Path("src"), tree.Path("dst")});
        (void)::umount2(tree.Path("dst").c_str(), MNT_DETACH);
        EXPECT_EQ(run.exitCode, 3) << run.Describe();
        EXPECT_EQ(Count(run.err, c.said), 1) << run.Describe();
        EXPECT_EQ(Count(run.err, "passed over"), 0) << run.Describe();
    }
}

}  // namespace
}  // namespace tessik::e2e
