// Only what a run of Tessik left in its destination is removed as a
// leftover: a user's entries named like Tessik's temporaries stay without
// --delete, go as ordinary entries with it (and are named), and are mirrored
// from the source like any other; the temporaries of a run killed mid-copy
// are still removed by the next run.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

const std::string kUserFile = ".tessik~fedcba9876543210.part";
const std::string kUserFolderFile = ".tessik~00000000000000ff.part/precious.txt";
const std::string kSourceLookalike = ".tessik~0123456789abcdef.part";
const std::string kSourceLookalikeFolderFile = "sub/.tessik~00000000000000ff.part/notes.txt";

bool IsTemporaryLike(const std::string& relative) {
    const std::size_t slash = relative.rfind('/');
    return relative.compare(slash == std::string::npos ? 0 : slash + 1, 8, ".tessik~") == 0;
}

// Whether a temporary stands in `folder` now; the run may change it meanwhile.
bool HoldsTemporary(const std::string& folder) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (IsTemporaryLike(it->path().filename().string())) return true;
    return false;
}

// A file's content, or a word that says it is gone.
std::string Content(const TempTree& tree, const std::string& relative) {
    return tree.Exists(relative) ? tree.ReadFile(relative) : "(gone)";
}

bool HasLine(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

TEST(LeftoverNamesTest, UsersLookalikesStayOrArePurgedByNameAndSourceOnesAreMirrored) {
    for (const bool purge : {false, true}) {
        SCOPED_TRACE(purge ? "--delete" : "without --delete");
        TempTree tree;
        tree.WriteFile("src/keep.txt", "kept");
        tree.WriteFile("src/" + kSourceLookalike, "the user's, in the source");
        tree.WriteFile("src/" + kSourceLookalikeFolderFile, "the user's too");
        tree.WriteFile("dst/" + kUserFile, "precious");
        tree.WriteFile("dst/" + kUserFolderFile, "precious too");

        std::vector<std::string> args = {"--itemize"};
        if (purge) args.insert(args.end(), {"--delete", "--force"});
        args.insert(args.end(), {tree.Path("src"), tree.Path("dst")});
        const RunResult run = RunMirrorProgram(args);
        ASSERT_EQ(run.exitCode, 0) << run.Describe();

        EXPECT_EQ(Content(tree, "dst/" + kSourceLookalike), "the user's, in the source");
        EXPECT_EQ(Content(tree, "dst/" + kSourceLookalikeFolderFile), "the user's too");
        EXPECT_TRUE(HasLine(run.out, "copy " + kSourceLookalike)) << run.Describe();
        if (purge) {
            EXPECT_FALSE(tree.Exists("dst/" + kUserFile));
            EXPECT_FALSE(tree.Exists("dst/" + kUserFolderFile));
            EXPECT_TRUE(HasLine(run.out, "delete " + kUserFile)) << run.Describe();
            EXPECT_TRUE(HasLine(run.out, "delete " + kUserFolderFile)) << run.Describe();
            EXPECT_EQ(JoinLines(MirrorDifferences(tree.Path("src"), tree.Path("dst"))), "");
        } else {
            EXPECT_EQ(Content(tree, "dst/" + kUserFile), "precious");
            EXPECT_EQ(Content(tree, "dst/" + kUserFolderFile), "precious too");
        }
    }
}

TEST(LeftoverNamesTest, KilledRunsTemporariesGoAndUsersLookalikesStay) {
    TempTree tree;
    constexpr int kFiles = 8;
    const std::string chunk(1 << 20, 'x');
    std::string content;
    for (int i = 0; i < 24; ++i) content += chunk;
    for (int i = 0; i < kFiles; ++i) tree.WriteFile("src/d/f" + std::to_string(i), content + std::to_string(i));

    // Killed as soon as a temporary stands in the destination; a run too
    // quick to be met mid-copy is tried again.
    bool leftBehind = false;
    for (int trial = 0; trial < 10 && !leftBehind; ++trial) {
        test::RemoveTreeForce(tree.Path("dst"));
        tree.MakeDir("dst");
        bool killed = false;
        ProcessOptions options;
        options.onTick = [&](pid_t pid, const std::string&) {
            if (killed || !(HoldsTemporary(tree.Path("dst")) || HoldsTemporary(tree.Path("dst/d")))) return;
            ::kill(pid, SIGKILL);
            killed = true;
        };
        const RunResult run = RunMirrorProgram({"--quiet", "--jobs=1", tree.Path("src"), tree.Path("dst")}, options);
        if (run.termSignal != SIGKILL) continue;
        for (const auto& [path, entry] : SnapshotTree(tree.Path("dst")))
            if (IsTemporaryLike(path)) leftBehind = true;
    }
    if (!leftBehind) GTEST_SKIP() << "no run could be killed while a temporary stood";

    tree.WriteFile("dst/" + kUserFile, "precious");
    tree.WriteFile("dst/d/" + kUserFolderFile, "precious too");
    const RunResult again = RunMirrorProgram({"--quiet", tree.Path("src"), tree.Path("dst")});
    ASSERT_EQ(again.exitCode, 0) << again.Describe();
    for (const auto& [path, entry] : SnapshotTree(tree.Path("dst"))) {
        if (path == kUserFile || path == "d/" + kUserFolderFile || path + "/precious.txt" == "d/" + kUserFolderFile)
            continue;
        EXPECT_FALSE(IsTemporaryLike(path)) << path << " left behind";
    }
    EXPECT_EQ(Content(tree, "dst/" + kUserFile), "precious");
    EXPECT_EQ(Content(tree, "dst/d/" + kUserFolderFile), "precious too");
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(Content(tree, "dst/d/f" + std::to_string(i)), content + std::to_string(i)) << i;
}

}  // namespace
}  // namespace tessik::e2e
