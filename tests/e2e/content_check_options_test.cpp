// tessik-mirror's content checks as a user meets them: -c finds a file
// changed with its size and time kept, and the verify slice names a file
// damaged on the destination, copies it again or (with --on-error=stop)
// ends the run with it left as it was, and keeps its record in the state
// folder, never in the destination.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

constexpr std::int64_t kTime = 1'600'000'000;

void WritePair(const TempTree& tree, const std::string& name, const std::string& source, const std::string& dest) {
    tree.WriteFile("src/" + name, source);
    tree.WriteFile("dst/" + name, dest);
    tree.SetTimes("src/" + name, kTime);
    tree.SetTimes("dst/" + name, kTime);
}

TEST(ContentChecksTest, ChecksumFindsChangeWithSizeAndTimeKept) {
    TempTree tree;
    WritePair(tree, "notes.txt", "version 2", "version 1");
    tree.SetTimes("src", kTime);
    RunResult plain = RunMirrorProgram({"--quiet", tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(plain.exitCode, 0) << plain.Describe();
    EXPECT_EQ(tree.ReadFile("dst/notes.txt"), "version 1") << "size and time alone say up to date";

    RunResult checked = RunMirrorProgram({"-c", "--itemize", tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(checked.exitCode, 0) << checked.Describe();
    EXPECT_NE(checked.out.find("update notes.txt"), std::string::npos) << checked.Describe();
    EXPECT_EQ(checked.LastOutLine(), "checked 1, to copy 1, copied 1") << checked.Describe();
    EXPECT_EQ(tree.ReadFile("dst/notes.txt"), "version 2");
}

TEST(ContentChecksTest, SliceNamesDamageAndCopiesItAgainUnlessTold) {
    struct Row {
        const char* name;
        const char* errorMode;
        int status;
        const char* after;
    };
    const Row rows[] = {
        {"copied_again", "--on-error=skip", 0, "good bytes"},
        {"stop_leaves_it", "--on-error=stop", 3, "gooD bytes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempTree tree;
        tree.WriteFile("src/photo.jpg", "good bytes");
        tree.MakeDir("state");
        ProcessOptions options;
        options.stateHome = tree.Path("state");
        // A mirror with nothing left to do, then one byte flips on the
        // destination, its size and time kept.
        RunResult first = RunMirrorProgram({"--quiet", tree.Path("src"), tree.Path("dst")}, options);
        ASSERT_EQ(first.exitCode, 0) << first.Describe();
        const std::int64_t time = test::Lstat(tree.Path("dst/photo.jpg")).st_mtime;
        tree.WriteFile("dst/photo.jpg", "gooD bytes");
        tree.SetTimes("dst/photo.jpg", time);
        tree.SetTimes("dst", test::Lstat(tree.Path("src")).st_mtime);
        RunResult run = RunMirrorProgram({"--quiet", "--verify-slice=100", row.errorMode, tree.Path("src"), tree.Path("dst")},
                                  options);
        EXPECT_EQ(run.exitCode, row.status) << run.Describe();
        EXPECT_NE(run.err.find("photo.jpg content differs, size and time the same: possible damage"),
                  std::string::npos)
            << run.Describe();
        EXPECT_EQ(tree.ReadFile("dst/photo.jpg"), row.after);
        // The record of checks lies in the state folder; the destination
        // holds the user's file alone.
        RunResult listed = RunProgram({"find", tree.Path("state"), "-name", "*.dates"});
        EXPECT_NE(listed.out.find("/tessik/checks/"), std::string::npos) << listed.Describe();
        RunResult dest = RunProgram({"ls", "-A", tree.Path("dst")});
        EXPECT_EQ(dest.out, "photo.jpg\n");
    }
}

}  // namespace
}  // namespace tessik::e2e
