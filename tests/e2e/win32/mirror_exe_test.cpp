// tessik-mirror.exe end to end: a mixed tree mirrored, a second run that
// copies nothing, a purge, both separators, names outside the ANSI code page
// on the command line and in its messages, usage errors, and a stop.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/temp_tree.h"
#include "platform/file_find.h"
#include "windows_process.h"
#include "win32/win32_fixture.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// Written as UTF-8 bytes, so the code page the compiler assumes for source files can't alter the
// name.
constexpr const char* kJapanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";

// Takes its argument by value and changes that copy, so the caller's path keeps its backslashes.
std::string Slashed(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// Makes six files, the number behind "checked 6" in the test below; the folders are not counted. A
// file added here changes those counter lines. dst is not made, so the first run has to create it.
void BuildMixedTree(const TempTree& tree) {
    tree.WriteFile("src/empty", "");
    tree.WriteFile("src/a/b/c/deep.txt", "deep\n");
    // 9 << 20 is 9,437,184 bytes.
    tree.WriteFile("src/nine", std::string(9 << 20, 'n'));  // two chunks
    tree.WriteFile(std::string("src/") + kJapanese + "/\xf0\x9f\x98\x80.txt", "emoji\n");
    tree.WriteFile("src/readonly", "keep\n", 0444);
    tree.WriteFile("src/hidden", "h\n");
    test::SetAttributeWord(tree.Path("src/hidden"), 0x22);  // hidden, archive
    // Set after the content is written, because writing would stamp the file with the current
    // time.
    tree.SetTimes("src/nine", 1'000'000'000, 500'000'000);
}

// The three runs share one tree and build on each other: the second needs the first one's copies,
// and the purge needs a destination that is otherwise up to date.
TEST(MirrorExe, MixedTreeSecondRunAndPurge) {
    TempTree tree;
    BuildMixedTree(tree);
    // The source with backslashes, the destination with slashes.
    const auto first = RunMirrorProgram({tree.Path("src"), Slashed(tree.Path("dst"))});
    ASSERT_EQ(first.exitCode, 0) << first.Describe();
    EXPECT_EQ(first.LastOutLine(), "checked 6, to copy 6, copied 6") << first.Describe();
    for (const std::string name : {"empty", "a/b/c/deep.txt", "nine", "readonly", "hidden"})
        EXPECT_EQ(tree.ReadFile("dst/" + name), tree.ReadFile("src/" + name)) << name;
    EXPECT_EQ(tree.ReadFile(std::string("dst/") + kJapanese + "/\xf0\x9f\x98\x80.txt"), "emoji\n");
    // The mask keeps the low six bits, so higher attribute bits that a file system may set by
    // itself, such as compressed (0x800), don't fail the comparison.
    EXPECT_EQ(test::AttributeWordOf(tree.Path("dst/hidden")) & 0x3F, 0x22u);
    EXPECT_NE(test::AttributeWordOf(tree.Path("dst/readonly")) & 0x01, 0u);

    // The separators are swapped against the first run; the same pair must still be seen as up to
    // date.
    const auto second = RunMirrorProgram({Slashed(tree.Path("src")), tree.Path("dst")});
    ASSERT_EQ(second.exitCode, 0) << second.Describe();
    EXPECT_EQ(second.LastOutLine(), "checked 6, to copy 0, copied 0") << second.Describe();

    tree.WriteFile("dst/extra", "only here");
    // Windows refuses to delete a read-only file as it stands, and a folder must be empty before
    // it can go. The purge has to cope with both here, two levels down.
    tree.WriteFile("dst/gone/deeper/x", "only here", 0444);
    const auto purge = RunMirrorProgram({"--delete", tree.Path("src"), tree.Path("dst")});
    ASSERT_EQ(purge.exitCode, 0) << purge.Describe();
    EXPECT_FALSE(tree.Exists("dst/extra"));
    EXPECT_FALSE(tree.Exists("dst/gone"));
    EXPECT_TRUE(tree.Exists("dst/nine"));
}

// No input is supplied, and --on-error=stop together with exit status 0 shows that copying the
// security data raised no error. The second run shows that --security alone does not make an
// unchanged file count as one to copy.
TEST(MirrorExe, SecurityTravelsWithoutAQuestion) {
    TempTree tree;
    tree.WriteFile("src/sub/file", "x");
    const auto first = RunMirrorProgram({"--security", "--on-error=stop", tree.Path("src"), tree.Path("dst")});
    ASSERT_EQ(first.exitCode, 0) << first.Describe();
    EXPECT_EQ(tree.ReadFile("dst/sub/file"), "x");
    const auto second = RunMirrorProgram({"--security", tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(second.LastOutLine(), "checked 1, to copy 0, copied 0") << second.Describe();
}

// The handle stays open until the test ends, so the retry fails just like the first attempt and a
// second question follows. The free file must still be copied after the locked one is ignored.
TEST(MirrorExe, QuestionsAreAnsweredFromAPipe) {
    TempTree tree;
    tree.WriteFile("src/a-locked", "held");
    tree.WriteFile("src/b-free", "free");
    // Held open without sharing: the program cannot read it, asks, and reads
    // the answers (retry, then ignore) from its standard input.
    test::ExclusiveOpen hold(tree.Path("src/a-locked"));
    WinRunOptions options;
    // One answer a line: "r" leads to the second question, "i" then gives the file up.
    options.stdinText = "r\ni\n";
    const auto result = RunMirrorProgram({"--on-error=ask", "--jobs=1", tree.Path("src"), tree.Path("dst")}, options);
    EXPECT_EQ(result.exitCode, 1) << result.Describe();
    EXPECT_NE(result.err.find("Can't Read Open File " + tree.Path("src/a-locked")), std::string::npos)
        << result.Describe();
    // Asked twice: once, and once more after the retry.
    const std::string question = "[a]bort, [r]etry, [i]gnore";
    // The second search starts one character after the first hit, so it can only match a later
    // question.
    const auto first = result.err.find(question);
    ASSERT_NE(first, std::string::npos) << result.Describe();
    EXPECT_NE(result.err.find(question, first + 1), std::string::npos) << result.Describe();
    EXPECT_FALSE(tree.Exists("dst/a-locked"));
    EXPECT_EQ(tree.ReadFile("dst/b-free"), "free");
}

// The whole path must appear in standard error as the same UTF-8 bytes that were passed in. A
// missing source must also be noticed before the destination folder is created.
TEST(MirrorExe, MessagesNameNonAnsiPathsInUtf8) {
    TempTree tree;
    const std::string missing = tree.Path(std::string(kJapanese) + "-missing");
    const auto result = RunMirrorProgram({missing, tree.Path("dst")});
    EXPECT_EQ(result.exitCode, 2) << result.Describe();
    EXPECT_NE(result.err.find(missing), std::string::npos) << result.Describe();
    EXPECT_FALSE(tree.Exists("dst"));
}

// Names Windows reserves for devices are left out without counting as an error: the status stays
// 0, unlike the junction below, which gives 1. With an extension, as in aux.txt, the name is
// copied like others.
TEST(MirrorExe, ReservedNamesArePassedOver) {
    TempTree tree;
    tree.WriteFile("src/aux", "not a device");
    tree.WriteFile("src/nul", "not a device");
    tree.WriteFile("src/aux.txt", "an ordinary name");
    const auto result = RunMirrorProgram({tree.Path("src"), tree.Path("dst")});
    ASSERT_EQ(result.exitCode, 0) << result.Describe();
    EXPECT_FALSE(tree.Exists("dst/aux"));
    EXPECT_FALSE(tree.Exists("dst/nul"));
    EXPECT_EQ(tree.ReadFile("dst/aux.txt"), "an ordinary name");
}

// The junction src/loop leads back to src, so following it would descend through loop/loop without
// end. It is left out and named in a message, and status 1 tells that something was not mirrored.
TEST(MirrorExe, JunctionInTheSourceIsNamedAndExitIsOne) {
    TempTree tree;
    tree.WriteFile("src/file", "x");
    std::string why;
    if (!test::MakeJunction(tree.Path("src"), tree.Path("src/loop"), why))
        GTEST_SKIP() << "no junction can be made here: " << why;
    const auto result = RunMirrorProgram({tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(result.exitCode, 1) << result.Describe();
    EXPECT_NE(result.err.find(tree.Path("src/loop")), std::string::npos) << result.Describe();
    EXPECT_FALSE(tree.Exists("dst/loop"));
}

TEST(MirrorExe, CtrlBreakInALargeFileStopsWithoutAPartialFile) {
    TempTree tree;
    // 256 << 20 is 268,435,456 bytes, meant to keep the copy going long enough to be interrupted.
    tree.WriteSparseFile("src/large", std::uint64_t{256} << 20);
    bool sent = false;
    bool delivered = false;
    WinRunOptions options;
    // The break is sent to a process group, and the child's id is a group id only when it was
    // started with a group of its own.
    options.ownGroup = true;
    options.timeoutSeconds = 120;
    // Called from the wait loop on this same thread, so the captured flags need no lock.
    options.onTick = [&](unsigned long pid) {
        if (sent) return;
        // Once the copy has begun: something of ours stands in the
        // destination folder.
        CFileFind find;
        bool more = find.FindFile(tree.Path("dst"));
        while (more) {
            // Loads an entry and tells whether another follows, so the entry is examined even when
            // the answer is false.
            more = find.FindNextFile();
            if (find.IsDots()) continue;
            // Set before sending, so a failed attempt is not repeated on the next tick.
            sent = true;
            delivered = SendCtrlBreak(pid);
            return;
        }
    };
    const auto result = RunMirrorProgram({tree.Path("src"), tree.Path("dst")}, options);
    // The order matters: no attempt and a failed attempt under Wine are skips, while a failed
    // attempt on Windows fails the test.
    if (!sent) GTEST_SKIP() << "the copy ended before a Ctrl-Break could be sent";
    if (!delivered && test::RunningUnderWine())
        GTEST_SKIP() << "Wine delivers no Ctrl-Break to the child: GenerateConsoleCtrlEvent fails there";
    ASSERT_TRUE(delivered);
    EXPECT_EQ(result.exitCode, 3) << result.Describe();
    EXPECT_FALSE(tree.Exists("dst/large")) << "a file cut short stays under the source's name";
}

// All rows share one tree, and the checks after the loop cover what any of them may have created.
// dst is never made here, so its mere existence would be a failure.
TEST(MirrorExe, UsageErrorsWriteNothing) {
    TempTree tree;
    tree.WriteFile("src/f", "x");
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"no folders", {}},
        {"unknown option", {"--frobnicate", tree.Path("src"), tree.Path("dst")}},
        {"destination is a file", {tree.Path("src"), tree.Path("src/f")}},
        {"destination inside the source", {tree.Path("src"), tree.Path("src/inner")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto result = RunMirrorProgram(c.args);
        EXPECT_EQ(result.exitCode, 2) << result.Describe();
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_FALSE(tree.Exists("dst"));
    EXPECT_FALSE(tree.Exists("src/inner"));
}

}  // namespace
}  // namespace tessik::e2e
