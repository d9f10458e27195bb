// Mirroring onto the file systems people carry: FAT, exFAT and NTFS, here
// through their FUSE drivers (fuse_volume.h). A name the destination refuses
// costs that entry alone, named with the reason; names it cannot tell apart
// by case are mirrored once; a rename within a name's case is carried as a
// rename; attributes it does not keep are not written again on every run.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/fuse_volume.h"
#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::FuseKind;
using test::FuseVolume;
using test::TempTree;


class DestinationTest : public ::testing::TestWithParam<FuseKind> {};

// Folders around the refused one, so that some are listed after it.
void WriteSiblings(const TempTree& tree) {
    for (char c = 'a'; c <= 'p'; ++c) tree.WriteFile(std::string("src/") + c + "/file.txt", std::string(1, c));
}

TEST_P(DestinationTest, RefusedFolderIsPassedOverAndTheRestIsMirrored) {
    FuseVolume volume(GetParam());
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    WriteSiblings(tree);
    tree.WriteFile("src/forbidden dir:x/inside.txt", "never");
    const std::string dest = volume.Path("dst");
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "first run" : "second run");
        const RunResult run = RunMirrorProgram({"--delete", "--quiet", tree.Path("src"), dest});
        EXPECT_EQ(run.exitCode, 1) << run.Describe();
        EXPECT_NE(run.err.find("forbidden dir:x: the file system does not allow"), std::string::npos)
            << run.Describe();
        EXPECT_EQ(run.err.find(".tessik~"), std::string::npos) << run.Describe();
        for (char c = 'a'; c <= 'p'; ++c) {
            struct stat st {};
            EXPECT_EQ(stat((dest + "/" + c + "/file.txt").c_str(), &st), 0) << c << "\n" << run.Describe();
        }
    }
}

TEST_P(DestinationTest, RefusedFileNamesAreNamedWithTheirReason) {
    FuseVolume volume(GetParam());
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    tree.WriteFile("src/kept.txt", "kept");
    tree.WriteFile("src/what?.txt", "refused");
    tree.WriteFile("src/trailing dot.", "refused or altered");
    const std::string dest = volume.Path("dst");
    const RunResult run = RunMirrorProgram({"--delete", "--quiet", tree.Path("src"), dest});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    for (const char* name : {"what?.txt", "trailing dot."})
        EXPECT_NE(run.err.find(std::string(name) + ": the file system does not allow"), std::string::npos)
            << name << "\n" << run.Describe();
    EXPECT_EQ(run.err.find(".tessik~"), std::string::npos) << run.Describe();
    struct stat st {};
    EXPECT_EQ(stat((dest + "/kept.txt").c_str(), &st), 0);
}

TEST_P(DestinationTest, SecondRunChangesNothing) {
    FuseVolume volume(GetParam());
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    WriteSiblings(tree);
    tree.WriteFile("src/private.txt", "private", 0600);
    tree.WriteFile("src/script.sh", "#!/bin/sh\n", 0755);
    tree.WriteFile("src/odd second.txt", "odd");
    tree.SetTimes("src/odd second.txt", 1700000001, 500000000);
    tree.MakeDir("src/closed", 0700);
    const std::string dest = volume.Path("dst");
    const RunResult first = RunMirrorProgram({"--quiet", tree.Path("src"), dest});
    ASSERT_EQ(first.exitCode, 0) << first.Describe();
    // Nothing to copy and no attributes written again: no action line at all.
    const RunResult second = RunMirrorProgram({"--quiet", "--itemize", tree.Path("src"), dest});
    EXPECT_EQ(second.exitCode, 0) << second.Describe();
    EXPECT_EQ(second.out, second.LastOutLine() + "\n") << second.Describe();
    EXPECT_NE(second.out.find("to copy 0, copied 0"), std::string::npos) << second.Describe();
}

INSTANTIATE_TEST_SUITE_P(Volumes, DestinationTest,
                         ::testing::Values(FuseKind::Fat, FuseKind::Exfat, FuseKind::Ntfs),
                         [](const ::testing::TestParamInfo<FuseKind>& info) {
                             return std::string(info.param == FuseKind::Fat     ? "Fat"
                                                : info.param == FuseKind::Exfat ? "Exfat"
                                                                                : "Ntfs");
                         });

// exFAT folds case (so does FAT; fusefat cannot rename within a name's case,
// and NTFS through ntfs-3g tells case apart).
TEST(CaseFoldingDestinationTest, RenameWithinCaseIsCarriedAndNothingIsDeleted) {
    FuseVolume volume(FuseKind::Exfat);
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    tree.WriteFile("src/Photos/one.jpg", "1");
    tree.WriteFile("src/Photos/two.jpg", "2");
    tree.WriteFile("src/Report.txt", "report");
    const std::string dest = volume.Path("dst");
    ASSERT_EQ(RunMirrorProgram({"--delete", "--quiet", tree.Path("src"), dest}).exitCode, 0);
    ASSERT_EQ(rename(tree.Path("src/Photos").c_str(), tree.Path("src/photos").c_str()), 0);
    ASSERT_EQ(rename(tree.Path("src/Report.txt").c_str(), tree.Path("src/REPORT.txt").c_str()), 0);

    const RunResult run = RunMirrorProgram({"--delete", "--force", "--quiet", "--itemize", tree.Path("src"), dest});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.out.find("delete"), std::string::npos) << run.Describe();
    const std::vector<std::string> names = ListNames(dest);
    EXPECT_EQ(names, (std::vector<std::string>{"REPORT.txt", "photos"}));
    EXPECT_EQ(ListNames(dest + "/photos"), (std::vector<std::string>{"one.jpg", "two.jpg"}));
}

TEST(CaseFoldingDestinationTest, NamesItCannotTellApartAreMirroredOnce) {
    FuseVolume volume(FuseKind::Exfat);
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    tree.WriteFile("src/Readme.txt", "one");
    tree.WriteFile("src/README.txt", "other");
    tree.WriteFile("src/Docs/a.txt", "a");
    tree.WriteFile("src/docs/b.txt", "b");
    const std::string dest = volume.Path("dst");
    std::string firstErr;
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("run " + std::to_string(pass + 1));
        const RunResult run = RunMirrorProgram({"--delete", "--quiet", "--itemize", tree.Path("src"), dest});
        EXPECT_EQ(run.exitCode, 1) << run.Describe();
        EXPECT_NE(run.err.find("the destination does not tell "), std::string::npos) << run.Describe();
        // The same choice on every run, and after the first, nothing to do.
        if (pass == 0) firstErr = run.err;
        EXPECT_EQ(run.err, firstErr);
        if (pass > 0) EXPECT_EQ(run.out, run.LastOutLine() + "\n") << run.Describe();
    }
    EXPECT_EQ(ListNames(dest).size(), 2u);
}

// FAT holds no file of 4 GiB or more and keeps no holes: the large file is
// passed over before a byte is written, a file with holes is written out.
TEST(FatDestinationTest, FileBeyondTheLargestIsPassedOverAndHolesAreWrittenOut) {
    FuseVolume volume(FuseKind::Fat);
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    tree.WriteSparseFile("src/huge.bin", 5ull << 30);
    tree.WriteSparseFile("src/holes.bin", 3 << 20);
    {
        FILE* file = fopen(tree.Path("src/holes.bin").c_str(), "a");
        ASSERT_NE(file, nullptr);
        fputs("the end", file);
        fclose(file);
    }
    const std::string dest = volume.Path("dst");
    const RunResult run = RunMirrorProgram({"--quiet", tree.Path("src"), dest});
    EXPECT_EQ(run.exitCode, 1) << run.Describe();
    EXPECT_NE(run.err.find("huge.bin: the file system holds no file of 4 GiB or more"), std::string::npos)
        << run.Describe();
    EXPECT_EQ(ListNames(dest), std::vector<std::string>{"holes.bin"}) << run.Describe();
    EXPECT_EQ(tree.ReadFile("src/holes.bin"), ReadWhole(dest + "/holes.bin"));
}

// A drive pulled during a run (here its FUSE daemon killed): the run ends
// with one message and status 3, nothing more is tried on it, no line per
// file that is left.
TEST(GoneDestinationTest, RunEndsWithOneMessage) {
    FuseVolume volume(FuseKind::Fat, FuseVolume::Daemon::Held);
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    for (int folder = 0; folder < 40; ++folder)
        for (int file = 0; file < 50; ++file)
            tree.WriteFile("src/f" + std::to_string(folder) + "/" + std::to_string(file) + ".txt", "x");
    const std::string dest = volume.Path("dst");
    ProcessOptions options;
    options.onTick = [&](pid_t, const std::string&) {
        if (ListNames(dest).size() >= 3) volume.KillDaemon();
    };
    const RunResult run = RunMirrorProgram({"--quiet", "--on-error=skip", tree.Path("src"), dest}, options);
    EXPECT_FALSE(run.timedOut) << run.Describe();
    EXPECT_EQ(run.exitCode, 3) << run.Describe();
    std::size_t told = 0;
    for (std::size_t at = run.err.find("the destination is no longer reachable"); at != std::string::npos;
         at = run.err.find("the destination is no longer reachable", at + 1))
        ++told;
    EXPECT_EQ(told, 1u) << run.Describe();
    EXPECT_EQ(run.err.find("passed over"), std::string::npos) << run.Describe();
    EXPECT_EQ(run.err.find("Transport endpoint"), std::string::npos) << run.Describe();
}

// A drive already gone when the run begins: the lock meets the dead
// volume's error, and the run is refused with status 2, nothing tried.
TEST(GoneDestinationTest, ALockThatMeetsAnIoErrorRefusesTheRun) {
    FuseVolume volume(FuseKind::Fat, FuseVolume::Daemon::Held);
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    tree.WriteFile("src/a.txt", "a");
    volume.KillDaemon();
    const RunResult run = RunMirrorProgram({"--quiet", tree.Path("src"), volume.Path("dst")});
    EXPECT_FALSE(run.timedOut) << run.Describe();
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err.find("is not reachable"), std::string::npos) << run.Describe();
}

// Three names of one file in the source stay one file at a destination that
// has hard links, through a change of its content too, with workers side by
// side; one that has none gets a copy for each name and says so once.
TEST(HardLinkTest, NamesOfOneFileStayOneFileWhereTheDestinationHasLinks) {
    for (const bool onNtfs : {false, true}) {
        SCOPED_TRACE(onNtfs ? "ntfs-3g" : "local disk");
        std::unique_ptr<FuseVolume> volume;
        TempTree tree;
        std::string dest = tree.Path("dst");
        if (onNtfs) {
            volume = std::make_unique<FuseVolume>(FuseKind::Ntfs);
            if (!volume->WhyNot().empty()) {
                std::printf("ntfs-3g part skipped: %s\n", volume->WhyNot().c_str());
                continue;
            }
            dest = volume->Path("dst");
        }
        tree.WriteFile("src/a/one.txt", "shared");
        tree.WriteFile("src/alone.txt", "alone");
        tree.MakeDir("src/b");
        ASSERT_EQ(link(tree.Path("src/a/one.txt").c_str(), tree.Path("src/b/two.txt").c_str()), 0);
        ASSERT_EQ(link(tree.Path("src/a/one.txt").c_str(), tree.Path("src/three.txt").c_str()), 0);
        auto expectOneFile = [&](const std::string& content) {
            struct stat one {};
            struct stat two {};
            struct stat three {};
            ASSERT_EQ(stat((dest + "/a/one.txt").c_str(), &one), 0);
            ASSERT_EQ(stat((dest + "/b/two.txt").c_str(), &two), 0);
            ASSERT_EQ(stat((dest + "/three.txt").c_str(), &three), 0);
            EXPECT_EQ(one.st_ino, two.st_ino);
            EXPECT_EQ(one.st_ino, three.st_ino);
            EXPECT_EQ(one.st_nlink, 3u);
            EXPECT_EQ(ReadWhole(dest + "/b/two.txt"), content);
        };
        const RunResult first = RunMirrorProgram({"--quiet", tree.Path("src"), dest});
        ASSERT_EQ(first.exitCode, 0) << first.Describe();
        expectOneFile("shared");
        const RunResult again = RunMirrorProgram({"--quiet", "--itemize", tree.Path("src"), dest});
        EXPECT_EQ(again.exitCode, 0) << again.Describe();
        EXPECT_EQ(again.out, again.LastOutLine() + "\n") << again.Describe();
        tree.WriteFile("src/three.txt", "changed, all three");
        tree.SetTimes("src/three.txt", 1900000000);
        const RunResult changed = RunMirrorProgram({"--quiet", "--jobs=4", tree.Path("src"), dest});
        EXPECT_EQ(changed.exitCode, 0) << changed.Describe();
        expectOneFile("changed, all three");
        EXPECT_EQ(ListNames(dest), (std::vector<std::string>{"a", "alone.txt", "b", "three.txt"}));
    }
}

TEST(HardLinkTest, DestinationWithoutLinksGetsACopyOfEachName) {
    FuseVolume volume(FuseKind::Exfat);
    if (!volume.WhyNot().empty()) GTEST_SKIP() << volume.WhyNot();
    TempTree tree;
    tree.WriteFile("src/one.txt", "shared");
    ASSERT_EQ(link(tree.Path("src/one.txt").c_str(), tree.Path("src/two.txt").c_str()), 0);
    ASSERT_EQ(link(tree.Path("src/one.txt").c_str(), tree.Path("src/three.txt").c_str()), 0);
    const std::string dest = volume.Path("dst");
    const RunResult run = RunMirrorProgram({"--quiet", tree.Path("src"), dest});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) EXPECT_EQ(ReadWhole(dest + "/" + name), "shared");
    const std::string note = "the destination has no hard links";
    const std::size_t at = run.err.find(note);
    EXPECT_NE(at, std::string::npos) << run.Describe();
    EXPECT_EQ(run.err.find(note, at + 1), std::string::npos) << run.Describe();
}

// A share whose clock runs behind: a destination time up to the window older
// than its source's is up to date, one beyond it is not.
TEST(ModifyWindowTest, DestinationTimesWithinTheWindowAreUpToDate) {
    struct Case {
        const char* window;
        std::int64_t behind;
        bool copied;
    };
    const Case cases[] = {{nullptr, 1, true}, {"--modify-window=3", 3, false}, {"--modify-window=3", 4, true},
                          {"--modify-window=0", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window ? c.window : "no window") + ", behind " + std::to_string(c.behind));
        TempTree tree;
        tree.WriteFile("src/file.txt", "new");
        tree.WriteFile("dst/file.txt", "old");
        tree.SetTimes("src/file.txt", 1700000010);
        tree.SetTimes("dst/file.txt", 1700000010 - c.behind);
        std::vector<std::string> args{"--quiet"};
        if (c.window) args.push_back(c.window);
        args.push_back(tree.Path("src"));
        args.push_back(tree.Path("dst"));
        const RunResult run = RunMirrorProgram(args);
        EXPECT_EQ(run.exitCode, 0) << run.Describe();
        EXPECT_EQ(tree.ReadFile("dst/file.txt"), c.copied ? "new" : "old");
    }
    const RunResult bad = RunMirrorProgram({"--modify-window=soon", "a", "b"});
    EXPECT_EQ(bad.exitCode, 2) << bad.Describe();
    EXPECT_NE(bad.err.find("--modify-window needs a number of seconds"), std::string::npos) << bad.Describe();
}

}  // namespace
}  // namespace tessik::e2e
