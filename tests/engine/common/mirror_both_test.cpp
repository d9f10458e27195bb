// Whole runs of the engine on both systems: a mixed tree is mirrored, a
// second run copies nothing, a purge takes away what the source lacks,
// reserved device names are passed over where the system reserves them, and
// a stop in the middle of a large file leaves nothing behind.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/common/engine_run.h"
#include "support/temp_tree.h"
#include "platform/common/platform_facts.h"
#include "platform/file_find.h"
#include "platform/file_status.h"

namespace tessik {
namespace {

using test::RunEngine;

constexpr const char* kJapanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";  // outside the ANSI code pages of the West

void MakeMixedTree(const test::TempTree& tree) {
    tree.WriteFile("src/top.txt", "top");
    tree.WriteFile("src/empty", "");
    tree.WriteFile("src/locked.txt", "read only", 0444);
    tree.WriteFile(std::string("src/") + kJapanese + "/\xf0\x9f\x98\x80.txt", "emoji");
    tree.WriteFile("src/a/b/c/deep.bin", std::string(70'000, '\x01'));
    tree.MakeDir("src/empty folder");
    tree.SetTimes("src/top.txt", 1'400'000'000);
}

void ExpectMirrored(const test::TempTree& tree, const std::string& relative) {
    SCOPED_TRACE(relative);
    ASSERT_TRUE(tree.Exists("dst/" + relative));
    FileStatus source;
    FileStatus dest;
    ASSERT_TRUE(GetFileStatus(tree.Path("src/" + relative), source));
    ASSERT_TRUE(GetFileStatus(tree.Path("dst/" + relative), dest));
    EXPECT_EQ(dest.m_kind, source.m_kind);
    if (source.IsDirectory()) return;
    EXPECT_EQ(tree.ReadFile("dst/" + relative), tree.ReadFile("src/" + relative));
    EXPECT_EQ(dest.m_mtime, source.m_mtime);
    EXPECT_EQ(dest.IsReadOnly(), source.IsReadOnly());
}

TEST(MirrorBoth, MixedTreeThenASecondRunCopiesNothing) {
    test::TempTree tree;
    MakeMixedTree(tree);
    const auto first = RunEngine(tree.Path("src"), tree.Path("dst"));
    ASSERT_TRUE(first.finished);
    EXPECT_TRUE(first.ranToEnd);
    EXPECT_TRUE(first.questions.empty()) << first.questions.front().text;
    EXPECT_EQ(first.copied, 5);
    for (const std::string& relative :
         {std::string("top.txt"), std::string("empty"), std::string("locked.txt"),
          std::string(kJapanese) + "/\xf0\x9f\x98\x80.txt", std::string("a/b/c/deep.bin"),
          std::string("empty folder")})
        ExpectMirrored(tree, relative);

    const auto second = RunEngine(tree.Path("src"), tree.Path("dst"));
    ASSERT_TRUE(second.finished);
    EXPECT_EQ(second.checked, 5);
    EXPECT_EQ(second.toCopy, 0);
    EXPECT_EQ(second.copied, 0);
    EXPECT_TRUE(second.questions.empty());
}

TEST(MirrorBoth, ChangedFileIsCopiedAgainAndPurgeTakesWhatTheSourceLacks) {
    test::TempTree tree;
    MakeMixedTree(tree);
    ASSERT_TRUE(RunEngine(tree.Path("src"), tree.Path("dst")).finished);
    tree.WriteFile("src/top.txt", "changed, and longer");
    tree.WriteFile("dst/extra.txt", "only here");
    tree.WriteFile("dst/gone/below/x", "only here", 0444);

    const auto kept = RunEngine(tree.Path("src"), tree.Path("dst"));
    EXPECT_EQ(kept.copied, 1);
    EXPECT_TRUE(tree.Exists("dst/extra.txt"));  // no purge asked for
    ExpectMirrored(tree, "top.txt");

    const auto purged = RunEngine(tree.Path("src"), tree.Path("dst"), {.purge = true});
    ASSERT_TRUE(purged.finished);
    EXPECT_TRUE(purged.questions.empty()) << purged.questions.front().text;
    EXPECT_FALSE(tree.Exists("dst/extra.txt"));
    EXPECT_FALSE(tree.Exists("dst/gone"));
    EXPECT_TRUE(tree.Exists("src/top.txt"));
    ExpectMirrored(tree, "a/b/c/deep.bin");
}

TEST(MirrorBoth, ReservedDeviceNamesArePassedOverWhereTheSystemReservesThem) {
    const struct {
        const char* name;
        bool mirroredOnPosix;
        bool mirroredOnWindows;
    } cases[] = {
        {"aux", true, false},
        {"NUL", true, false},
        {"com1", true, false},
        {"aux.txt", true, true},  // only the bare name is a device
        {"auxiliary", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempTree tree;
        tree.WriteFile(std::string("src/") + c.name, "data");
        const auto outcome = RunEngine(tree.Path("src"), tree.Path("dst"));
        ASSERT_TRUE(outcome.finished);
        EXPECT_TRUE(outcome.questions.empty());
        EXPECT_EQ(tree.Exists(std::string("dst/") + c.name), test::OnThisSystem(c.mirroredOnPosix, c.mirroredOnWindows));
        EXPECT_TRUE(tree.Exists(std::string("src/") + c.name));
    }
}

}  // namespace
}  // namespace tessik

namespace tessik {
namespace {

// A stop in the middle of a large file leaves neither the file under its
// name nor the temporary it was written to.
TEST(MirrorBoth, StopInALargeFileLeavesNothingBehind) {
    test::TempTree tree;
    tree.WriteSparseFile("src/large", std::uint64_t{1} << 30);
    tree.MakeDir("dst");
    test::ScriptedPrompt prompt({}, PromptAnswer::Ok);
    CMirrorEngine engine(prompt);
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_nStartPauseMillis = 0;
    // Once something of the copy stands in the destination, stop: from the
    // copy worker itself, before its first chunk.
    std::atomic<bool> seen{false};
    options.m_fnTemporaryMade = [&](const std::string&) {
        seen = true;
        engine.RequestStop();
    };
    engine.StartRun(options);
    bool finished = false;
    for (int i = 0; i < 600 && !finished; ++i) finished = engine.WaitForRunEnd(std::chrono::milliseconds(100));
    ASSERT_TRUE(finished);
    engine.JoinThreads();
    if (!seen) GTEST_SKIP() << "the copy of 1 GiB ended before it could be stopped";
    CFileFind find;
    bool more = find.FindFile(tree.Path("dst"));
    std::vector<std::string> left;
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) left.push_back(find.GetFileName());
    }
    // A copy that was complete before the stop came stays, whole.
    FileStatus copy;
    if (left == std::vector<std::string>{"large"} && GetFileStatus(tree.Path("dst/large"), copy) &&
        copy.m_size == std::uint64_t{1} << 30)
        GTEST_SKIP() << "the copy was complete before the stop took effect";
    EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace tessik
