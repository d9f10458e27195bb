// A whole mirror of a tree that holds every kind of entry, checked entry by
// entry and against rsync's view; then the second run and the purge.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

const std::string kBadUtf8 = "caf\xE9-\xFF\xFE";  // Latin-1 bytes: not UTF-8

// Nested folders, an empty file, files of 3 and 9 MiB (the second spans two
// chunks), a hidden file, links to a file, to a folder and to nothing, a
// FIFO, a name that is not UTF-8, private, executable and read-only files
// and a read-only folder.
void BuildMixedTree(const TempTree& tree) {
    tree.MakeDir("src/a/b/c");
    tree.WriteFile("src/empty", "");
    tree.WriteFile("src/a/three", RandomBytes(3 << 20, 1));
    tree.WriteFile("src/a/b/nine", RandomBytes(9 << 20, 2));
    tree.WriteFile("src/.hidden", "hidden\n");
    tree.WriteFile("src/a/b/c/deep.txt", "deep\n");
    tree.MakeLink("../empty", "src/a/to-file");
    tree.MakeLink("nowhere/at/all", "src/a/dangling");
    tree.MakeLink("a/b", "src/to-dir");
    tree.MakeFifo("src/a/fifo");
    tree.WriteFile("src/" + kBadUtf8, "latin-1 name\n");
    tree.MakeDir("src/" + kBadUtf8 + "-dir");
    tree.WriteFile("src/" + kBadUtf8 + "-dir/inside", "x");
    tree.WriteFile("src/private", "secret\n", 0600);
    tree.WriteFile("src/script.sh", "#!/bin/sh\necho hi\n", 0755);
    tree.WriteFile("src/readonly", "keep\n", 0444);
    tree.WriteFile("src/locked/file", "in a read-only folder\n");
    tree.MakeDir("src/locked", 0555);
    tree.MakeDir("src/private-dir", 0700);
    tree.SetTimes("src/a/three", 1'000'000'000, 500'000'000);
    tree.SetTimes("src/readonly", 1'200'000'000);
}

// The mixed tree holds a FIFO, which is passed over and reported: every
// complete run over it ends with the status for an item passed over.
constexpr int kFifoPassedOver = 1;

class MirrorTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        BuildMixedTree(m_tree);
        m_tree.MakeDir("dst");
    }
    std::string Src() const { return m_tree.Path("src"); }
    std::string Dst() const { return m_tree.Path("dst"); }
    RunResult Mirror(std::vector<std::string> extra = {}) const {
        extra.push_back(Src());
        extra.push_back(Dst());
        return RunMirrorProgram(extra);
    }

    TempTree m_tree;
};

TEST_F(MirrorTreeTest, FirstRunMirrorsEveryEntryAndRsyncFindsNothingLeft) {
    RunResult run = Mirror();
    ASSERT_EQ(run.exitCode, kFifoPassedOver) << run.Describe();
    // 11 files and 3 links; the FIFO is passed over, not counted, and named.
    EXPECT_EQ(run.LastOutLine(), "checked 14, to copy 14, copied 14") << run.Describe();
    EXPECT_NE(run.err.find("passed over " + Src() + "/a/fifo: FIFOs, sockets and devices are not copied"),
              std::string::npos)
        << run.Describe();

    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), Dst())), "");
    EXPECT_EQ(JoinLines(RsyncChanges(Src(), Dst(), {"a/fifo"})), "");
}

// Several workers give the same mirror as one, and every folder gets its
// source's last-write time (which neither oracle above compares), set once
// the folder's content was complete.
TEST_F(MirrorTreeTest, ParallelRunGivesTheMirrorOfOneWorkerAndKeepsFolderTimes) {
    m_tree.SetTimes("src/a/b/c", 1'100'000'000);
    m_tree.SetTimes("src/a/b", 1'100'000'100);
    m_tree.SetTimes("src/a", 1'100'000'200);
    m_tree.SetTimes("src", 1'100'000'300);
    m_tree.MakeDir("dst-one");
    const RunResult one = RunMirrorProgram({"--jobs=1", Src(), m_tree.Path("dst-one")});
    const RunResult eight = Mirror({"--jobs=8"});
    for (const RunResult* run : {&one, &eight}) {
        ASSERT_EQ(run->exitCode, kFifoPassedOver) << run->Describe();
        EXPECT_EQ(run->LastOutLine(), "checked 14, to copy 14, copied 14") << run->Describe();
    }
    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), Dst())), "");
    EXPECT_EQ(JoinLines(RsyncChanges(Src(), Dst(), {"a/fifo"})), "");
    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), m_tree.Path("dst-one"))), "");

    const auto source = SnapshotTree(Src());
    for (const std::string& dest : {Dst(), m_tree.Path("dst-one")}) {
        SCOPED_TRACE(dest);
        EXPECT_EQ(test::Lstat(dest).st_mtime, test::Lstat(Src()).st_mtime);
        for (const auto& [path, entry] : SnapshotTree(dest)) {
            if (entry.type == 'd') {
                EXPECT_EQ(entry.mtime, source.at(path).mtime) << path;
            }
        }
    }
}

TEST_F(MirrorTreeTest, SecondRunCopiesNothing) {
    ASSERT_EQ(Mirror().exitCode, kFifoPassedOver);
    RunResult again = Mirror();
    ASSERT_EQ(again.exitCode, kFifoPassedOver) << again.Describe();
    EXPECT_EQ(again.LastOutLine(), "checked 14, to copy 0, copied 0") << again.Describe();
    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), Dst())), "");
}

TEST_F(MirrorTreeTest, ChangedFileIsCopiedAgain) {
    ASSERT_EQ(Mirror().exitCode, kFifoPassedOver);
    m_tree.WriteFile("src/a/b/c/deep.txt", "deeper now\n");
    m_tree.SetTimes("src/a/b/c/deep.txt", 2'000'000'000);
    RunResult again = Mirror();
    ASSERT_EQ(again.exitCode, kFifoPassedOver) << again.Describe();
    EXPECT_EQ(again.LastOutLine(), "checked 14, to copy 1, copied 1");
    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), Dst())), "");
}

TEST_F(MirrorTreeTest, DeleteRemovesExtraneousEntriesAndKeepsTheRest) {
    ASSERT_EQ(Mirror().exitCode, kFifoPassedOver);
    m_tree.WriteFile("dst/stray-file", "not in the source");
    m_tree.WriteFile("dst/stray-dir/sub/file", "nor this", 0444);
    m_tree.MakeDir("dst/stray-dir/sub", 0555);
    m_tree.MakeLink("/etc/passwd", "dst/a/stray-link");
    m_tree.WriteFile("dst/locked/extra", "beside a kept file");

    RunResult keep = Mirror();
    ASSERT_EQ(keep.exitCode, kFifoPassedOver) << keep.Describe();
    EXPECT_TRUE(m_tree.Exists("dst/stray-file")) << "without --delete nothing is deleted";
    EXPECT_TRUE(m_tree.Exists("dst/stray-dir/sub/file"));

    RunResult purge = Mirror({"--delete"});
    ASSERT_EQ(purge.exitCode, kFifoPassedOver) << purge.Describe();
    EXPECT_EQ(purge.LastOutLine(), "checked 14, to copy 0, copied 0");
    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), Dst())), "");
    struct stat st {};
    EXPECT_EQ(lstat("/etc/passwd", &st), 0) << "a link is deleted as the link itself";
}

TEST_F(MirrorTreeTest, SecurityCarriesOwnerGroupAndAccessLists) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << "needs root to give files to another owner";
    for (const char* path : {"src/private", "src/a/to-file", "src/locked"}) {
        ASSERT_EQ(lchown(m_tree.Path(path).c_str(), 65534, 65534), 0) << path;
    }
    RunResult acl = RunProgram({"setfacl", "-m", "u:65534:r", m_tree.Path("src/script.sh")});
    if (acl.exitCode != 0) GTEST_SKIP() << "no access lists on this file system: " << acl.err;
    ASSERT_EQ(RunProgram({"setfacl", "-d", "-m", "u:65534:rx", m_tree.Path("src/a")}).exitCode, 0);

    RunResult run = Mirror({"--security"});
    ASSERT_EQ(run.exitCode, kFifoPassedOver) << run.Describe();
    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), Dst())), "");
    EXPECT_EQ(JoinLines(RsyncChanges(Src(), Dst(), {"a/fifo"}, {"-goA"})), "");

    // Without the option the copies belong to the user who runs the mirror.
    const std::string plain = m_tree.Path("plain");
    ASSERT_EQ(RunMirrorProgram({Src(), plain}).exitCode, kFifoPassedOver);
    struct stat st {};
    ASSERT_EQ(lstat((plain + "/private").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_NE(JoinLines(RsyncChanges(Src(), plain, {"a/fifo"}, {"-goA"})), "")
        << "the oracle sees the owners and access lists that were left behind";
}

// A missing destination is made with the source folder's permission bits,
// also when the source is given as a link to a folder.
class MissingDestTest : public MirrorTreeTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MissingDestTest, IsCreatedLikeTheSource) {
    ASSERT_EQ(chmod(Src().c_str(), 0750), 0);
    std::string source = Src();
    if (GetParam()) {
        m_tree.MakeLink("src", "link-to-src");
        source = m_tree.Path("link-to-src");
    }
    const std::string dest = m_tree.Path("new-dest");
    RunResult run = RunMirrorProgram({"--quiet", source, dest});
    ASSERT_EQ(run.exitCode, kFifoPassedOver) << run.Describe();
    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), dest)), "");
    struct stat st {};
    ASSERT_EQ(lstat(dest.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

INSTANTIATE_TEST_SUITE_P(Source, MissingDestTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "LinkToFolder" : "Folder"; });

TEST_F(MirrorTreeTest, SourceWithNameThatIsNotUtf8) {
    const std::string source = m_tree.Path("src/" + kBadUtf8 + "-dir");
    const std::string dest = m_tree.Path("dst/" + kBadUtf8 + "-copy");
    RunResult run = RunMirrorProgram({source, dest});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.LastOutLine(), "checked 1, to copy 1, copied 1");
    EXPECT_EQ(m_tree.ReadFile("dst/" + kBadUtf8 + "-copy/inside"), "x");
}

}  // namespace
}  // namespace tessik::e2e
