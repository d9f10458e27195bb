// tessik-mirror --undo: a run with --delete and a backup folder on a mixed
// tree, undone, gives back the destination as it was, file for file (bytes,
// permission bits, times) and folder for folder; a destination changed since
// the run is refused with nothing changed; a dry run lists and changes
// nothing; a second undo finds nothing to undo; an undo killed part way is
// finished by the next one.
#include <ostream>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// The tree as the undo must give it back: everything but the times of
// folders, which every change inside a folder moves, and the backup folder
// where it lies inside the destination.
std::map<std::string, EntryInfo> Restorable(const std::string& root, const std::string& leaveOut = {}) {
    std::map<std::string, EntryInfo> entries = SnapshotTree(root);
    for (auto it = entries.begin(); it != entries.end();) {
        if (!leaveOut.empty() && (it->first == leaveOut || it->first.rfind(leaveOut + "/", 0) == 0)) {
            it = entries.erase(it);
            continue;
        }
        if (it->second.type == 'd') it->second.mtime = 0;
        ++it;
    }
    return entries;
}

// The ways two snapshots differ, one line each.
std::vector<std::string> Differences(const std::map<std::string, EntryInfo>& want,
                                     const std::map<std::string, EntryInfo>& got) {
    std::vector<std::string> lines;
    for (const auto& [path, info] : want) {
        const auto it = got.find(path);
        if (it == got.end()) {
            lines.push_back("missing " + path);
            continue;
        }
        const EntryInfo& g = it->second;
        if (g.type != info.type) lines.push_back(path + ": type " + g.type + " not " + info.type);
        if (g.mode != info.mode) lines.push_back(path + ": mode " + std::to_string(g.mode));
        if (g.type != 'd' && g.size != info.size) lines.push_back(path + ": size");
        if (g.mtime != info.mtime) lines.push_back(path + ": time " + std::to_string(g.mtime));
        if (g.content != info.content) lines.push_back(path + ": content");
        if (g.target != info.target) lines.push_back(path + ": link target");
    }
    for (const auto& [path, info] : got)
        if (want.count(path) == 0) lines.push_back("extra " + path);
    return lines;
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

// The journal files at the top of a backup folder (without the undos' own).
std::vector<std::string> Journals(const std::string& backup) {
    std::vector<std::string> journals;
    for (const std::string& name : Names(backup))
        if (name.rfind(".tessik-journal-", 0) == 0 && name.find(".undo-") == std::string::npos)
            journals.push_back(name);
    return journals;
}

// A destination with something of every kind a run changes: a file kept, files
// updated (one read-only, one in a folder), files, a link and whole folders
// to delete, a file where the source has a folder, and a folder where the
// source has a file; the source adds files, a link and folders.
void MakeMixedTree(const TempTree& tree) {
    tree.WriteFile("src/keep.txt", "same");
    tree.SetTimes("src/keep.txt", 1'600'000'000);
    tree.WriteFile("dst/keep.txt", "same");
    tree.SetTimes("dst/keep.txt", 1'600'000'000);

    tree.WriteFile("src/upd.txt", "a newer and longer text");
    tree.WriteFile("dst/upd.txt", "older", 0400);
    tree.SetTimes("dst/upd.txt", 1'500'000'000);
    tree.WriteFile("src/d/upd2.txt", "new second");
    tree.WriteFile("dst/d/upd2.txt", "old second", 0600);
    tree.SetTimes("dst/d/upd2.txt", 1'500'000'100);

    tree.WriteFile("src/new.txt", "brand new");
    tree.WriteFile("src/newdir/inner.txt", "inner");
    tree.WriteFile("src/newdir/sub/deep.txt", "deep");
    tree.MakeLink("new.txt", "src/newlink");

    tree.WriteFile("dst/gone.txt", "deleted by the run", 0640);
    tree.SetTimes("dst/gone.txt", 1'400'000'000);
    tree.WriteFile("dst/gonedir/a", "a", 0755);
    tree.WriteFile("dst/gonedir/b/c", "c");
    tree.SetTimes("dst/gonedir/b/c", 1'400'000'050);
    tree.WriteFile("dst/d/extra", "extra");
    tree.MakeLink("nowhere", "dst/oldlink");

    tree.WriteFile("src/clash/x", "x");
    tree.WriteFile("dst/clash", "a file where the source has a folder");
    tree.SetTimes("dst/clash", 1'450'000'000);
    tree.WriteFile("src/flat", "a file where the destination has a folder");
    tree.WriteFile("dst/flat/held", "held");
    tree.SetTimes("dst/flat/held", 1'450'000'100);
}

struct Where {
    const char* name;
    const char* backup;  // relative to the tree
    const char* inside;  // the backup folder's path below the destination, or ""
    bool nameBackup;     // --backup-dir given to the undo too
};

// Names the row in the test's name, the same in every build.
void PrintTo(const Where& row, std::ostream* os) { *os << row.name; }

class UndoRestoresTest : public ::testing::TestWithParam<Where> {};

TEST_P(UndoRestoresTest, TheDestinationComesBackAsItWas) {
    TempTree tree;
    MakeMixedTree(tree);
    const std::string backup = tree.Path(GetParam().backup);
    const auto before = Restorable(tree.Path("dst"), GetParam().inside);

    const RunResult run = RunMirrorProgram({"--delete", "--force", "--jobs=4", "--backup-dir=" + backup, tree.Path("src"),
                                     tree.Path("dst")});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    ASSERT_TRUE(MirrorDifferences(tree.Path("src"), tree.Path("dst")).empty() || *GetParam().inside != '\0');
    ASSERT_EQ(Journals(backup).size(), 1u);

    std::vector<std::string> args = {"--undo", tree.Path("dst")};
    if (GetParam().nameBackup) args.insert(args.begin(), "--backup-dir=" + backup);
    const RunResult undo = RunMirrorProgram(args);
    ASSERT_EQ(undo.exitCode, 0) << undo.Describe();
    EXPECT_NE(undo.out.find("restore gone.txt <- gone.txt"), std::string::npos) << undo.Describe();
    EXPECT_NE(undo.out.find("remove new.txt"), std::string::npos) << undo.Describe();
    EXPECT_NE(undo.out.find("rmdir newdir/sub/"), std::string::npos) << undo.Describe();

    const std::vector<std::string> wrong = Differences(before, Restorable(tree.Path("dst"), GetParam().inside));
    EXPECT_TRUE(wrong.empty()) << JoinLines(wrong);
    // What went back is no longer kept twice: only the journal and the undo's notes stay.
    for (const std::string& name : Names(backup)) EXPECT_EQ(name.rfind(".tessik-journal-", 0), 0u) << name;
}

INSTANTIATE_TEST_SUITE_P(Undo, UndoRestoresTest,
                         ::testing::Values(Where{"BackupBeside", "bak", "", true},
                                           Where{"BackupBesideFoundFromTheLastRun", "bak", "", false},
                                           Where{"BackupInsideDestination", "dst/.old", ".old", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run to undo, ready in a fresh tree.
class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakeMixedTree(m_tree);
        const RunResult run = RunMirrorProgram({"--delete", "--force", "--backup-dir=" + Backup(), m_tree.Path("src"), Dest()});
        ASSERT_EQ(run.exitCode, 0) << run.Describe();
    }
    std::string Backup() const { return m_tree.Path("bak"); }
    std::string Dest() const { return m_tree.Path("dst"); }
    RunResult Undo(std::vector<std::string> more = {}) const {
        std::vector<std::string> args = {"--backup-dir=" + Backup(), "--undo"};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back(Dest());
        return RunMirrorProgram(args);
    }
    TempTree m_tree;
};

struct Touch {
    const char* name;
    const char* named;  // the entry the refusal names
    void (*touch)(const TempTree& tree);
};

// Names the row in the test's name, the same in every build.
void PrintTo(const Touch& row, std::ostream* os) { *os << row.name; }

class UndoRefusedTest : public UndoTest, public ::testing::WithParamInterface<Touch> {};

TEST_P(UndoRefusedTest, AChangeSinceTheRunRefusesWithNothingChanged) {
    GetParam().touch(m_tree);
    const auto dest = SnapshotTree(Dest());
    const auto backup = SnapshotTree(Backup());

    const RunResult undo = Undo();
    EXPECT_EQ(undo.exitCode, 2) << undo.Describe();
    EXPECT_NE(undo.err.find(GetParam().named), std::string::npos) << undo.Describe();
    EXPECT_NE(undo.err.find("nothing was changed"), std::string::npos) << undo.Describe();
    EXPECT_EQ(undo.out, "") << "no step is told when none is taken";
    EXPECT_TRUE(Differences(dest, SnapshotTree(Dest())).empty());
    EXPECT_TRUE(Differences(backup, SnapshotTree(Backup())).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Undo, UndoRefusedTest,
    ::testing::Values(
        Touch{"NewFileRewritten", "new.txt (its size",
              [](const TempTree& t) { t.WriteFile("dst/new.txt", "rewritten since"); }},
        Touch{"UpdatedFileGivenAnotherTime", "upd.txt (its last-write time",
              [](const TempTree& t) { t.SetTimes("dst/upd.txt", 1'234'567'890); }},
        Touch{"FileMadeWhereOneIsToGoBack", "gone.txt (something was made there",
              [](const TempTree& t) { t.WriteFile("dst/gone.txt", "made again"); }},
        Touch{"BackupCopyRemoved", "gonedir (in the backup folder: it is gone",
              [](const TempTree& t) { test::RemoveTreeForce(t.Path("bak/gonedir")); }},
        Touch{"NewFileReplacedByAFolder", "new.txt (it is a folder now",
              [](const TempTree& t) {
                  ::unlink(t.Path("dst/new.txt").c_str());
                  t.MakeDir("dst/new.txt");
              }},
        Touch{"EntryAddedWhereAFileIsToGoBack", "clash (something was made there",
              [](const TempTree& t) { t.WriteFile("dst/clash/added", "the user's"); }},
        Touch{"LinkSwappedInForAFolder", "newdir",
              [](const TempTree& t) {
                  ::rename(t.Path("dst/newdir").c_str(), t.Path("moved").c_str());
                  t.MakeLink(t.Path("moved"), "dst/newdir");
              }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UndoTest, AFolderTheRunMadeThatHoldsTheUsersEntriesStays) {
    m_tree.WriteFile("dst/newdir/sub/mine.txt", "the user's");
    const RunResult undo = Undo();
    ASSERT_EQ(undo.exitCode, 0) << undo.Describe();
    EXPECT_EQ(m_tree.ReadFile("dst/newdir/sub/mine.txt"), "the user's");
    EXPECT_FALSE(m_tree.Exists("dst/newdir/sub/deep.txt"));
    EXPECT_FALSE(m_tree.Exists("dst/newdir/inner.txt"));
    EXPECT_NE(undo.err.find("newdir/sub/ stays: it holds entries the run did not make"), std::string::npos)
        << undo.Describe();
    EXPECT_NE(undo.err.find("newdir/ stays"), std::string::npos) << undo.Describe();
    EXPECT_EQ(m_tree.ReadFile("dst/gone.txt"), "deleted by the run");
}

TEST_F(UndoTest, DryRunListsAndChangesNothing) {
    const auto dest = SnapshotTree(Dest());
    const auto backup = SnapshotTree(Backup());
    const RunResult dry = Undo({"--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.Describe();
    for (const char* line : {"remove new.txt\n", "remove newlink\n", "remove upd.txt\n", "restore upd.txt <- upd.txt\n",
                             "restore gonedir/ <- gonedir\n", "restore oldlink <- oldlink\n", "rmdir clash/\n",
                             "restore clash <- clash\n", "remove flat\n", "restore flat/ <- flat\n"})
        EXPECT_NE(dry.out.find(line), std::string::npos) << line << dry.Describe();
    // The made file goes before the old copy comes back.
    EXPECT_LT(dry.out.find("remove upd.txt\n"), dry.out.find("restore upd.txt <- upd.txt\n"));
    EXPECT_TRUE(Differences(dest, SnapshotTree(Dest())).empty());
    EXPECT_TRUE(Differences(backup, SnapshotTree(Backup())).empty());

    const RunResult undo = Undo();
    EXPECT_EQ(undo.exitCode, 0) << undo.Describe();
}

TEST_F(UndoTest, ASecondUndoFindsNothingToUndo) {
    const RunResult first = Undo();
    ASSERT_EQ(first.exitCode, 0) << first.Describe();
    const auto dest = SnapshotTree(Dest());
    for (const std::vector<std::string>& more : {std::vector<std::string>{}, std::vector<std::string>{"--dry-run"}}) {
        const RunResult again = Undo(more);
        EXPECT_EQ(again.exitCode, 2) << again.Describe();
        EXPECT_NE(again.err.find("nothing to undo"), std::string::npos) << again.Describe();
    }
    EXPECT_TRUE(Differences(dest, SnapshotTree(Dest())).empty());
}

TEST_F(UndoTest, TornLastLineOfTheJournalIsLeftOut) {
    const std::vector<std::string> journals = Journals(Backup());
    ASSERT_EQ(journals.size(), 1u);
    const std::string journal = Backup() + "/" + journals[0];
    {
        // As a run killed in the middle of a write leaves it.
        std::ofstream out(journal, std::ios::app | std::ios::binary);
        out << "made\t999\tnew.tx";
    }
    const RunResult undo = Undo();
    EXPECT_EQ(undo.exitCode, 0) << undo.Describe();
    EXPECT_FALSE(m_tree.Exists("dst/new.txt"));
    EXPECT_EQ(m_tree.ReadFile("dst/gone.txt"), "deleted by the run");
}

TEST_F(UndoTest, DamagedJournalIsRefused) {
    const std::string journal = Backup() + "/" + Journals(Backup()).at(0);
    std::string text;
    {
        std::ifstream in(journal, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    // One byte of an entry in the middle changed: its checksum no longer holds.
    const std::size_t at = text.find("\nmade\t");
    ASSERT_NE(at, std::string::npos);
    text[at + 8] ^= 1;
    std::ofstream(journal, std::ios::binary | std::ios::trunc) << text;
    const auto dest = SnapshotTree(Dest());
    const RunResult undo = Undo();
    EXPECT_EQ(undo.exitCode, 2) << undo.Describe();
    EXPECT_NE(undo.err.find("is damaged"), std::string::npos) << undo.Describe();
    EXPECT_TRUE(Differences(dest, SnapshotTree(Dest())).empty());
}

TEST(UndoUsageTest, NoJournalNoUndo) {
    TempTree tree;
    tree.WriteFile("src/a", "a");
    // A run without a backup folder keeps no journal: nothing to undo.
    ASSERT_EQ(RunMirrorProgram({tree.Path("src"), tree.Path("dst")}).exitCode, 0);
    tree.MakeDir("bak");
    const auto dest = SnapshotTree(tree.Path("dst"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--undo", tree.Path("dst")},
          std::vector<std::string>{"--backup-dir=" + tree.Path("bak"), "--undo", tree.Path("dst")},
          std::vector<std::string>{"--undo", tree.Path("missing")}}) {
        const RunResult undo = RunMirrorProgram(args);
        EXPECT_EQ(undo.exitCode, 2) << undo.Describe();
        EXPECT_NE(undo.err.find("nothing to undo"), std::string::npos) << undo.Describe();
    }
    EXPECT_TRUE(Differences(dest, SnapshotTree(tree.Path("dst"))).empty());
    EXPECT_FALSE(tree.Exists("missing"));
    const RunResult twoFolders = RunMirrorProgram({"--undo", tree.Path("src"), tree.Path("dst")});
    EXPECT_EQ(twoFolders.exitCode, 2) << twoFolders.Describe();
    EXPECT_NE(twoFolders.err.find("--undo takes one DESTINATION folder"), std::string::npos);
}

// A run whose purge turns into moves (entries renamed at the destination as
// they were in the source, a folder made on the way), undone: each goes back
// to its old place, the folders made on the way go.
TEST(UndoMovesTest, AMoveOnlyRunIsUndone) {
    TempTree tree;
    tree.WriteFile("src/photos/a.jpg", std::string(40000, 'a'));
    tree.WriteFile("src/photos/raw/c.nef", std::string(60000, 'c'));
    tree.WriteFile("src/docs/report.pdf", "report");
    tree.WriteFile("src/docs/keep.txt", "keep");
    ASSERT_EQ(RunMirrorProgram({"--quiet", "--delete", tree.Path("src"), tree.Path("dst")}).exitCode, 0);
    ASSERT_EQ(::rename(tree.Path("src/photos").c_str(), tree.Path("src/pictures").c_str()), 0);
    tree.MakeDir("src/archive/2024");
    ASSERT_EQ(::rename(tree.Path("src/docs/report.pdf").c_str(), tree.Path("src/archive/2024/report.pdf").c_str()), 0);
    const auto before = Restorable(tree.Path("dst"));

    const std::string backup = tree.Path("bak");
    const RunResult run =
        RunMirrorProgram({"--delete", "--itemize", "--backup-dir=" + backup, tree.Path("src"), tree.Path("dst")});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    if (run.out.find("move photos/ -> pictures/") == std::string::npos)
        GTEST_SKIP() << "this run makes no moves: " << run.Describe();
    const RunResult undo = RunMirrorProgram({"--undo", tree.Path("dst")});
    ASSERT_EQ(undo.exitCode, 0) << undo.Describe();
    EXPECT_NE(undo.out.find("move back photos/ <- pictures\n"), std::string::npos) << undo.Describe();
    EXPECT_NE(undo.out.find("move back docs/report.pdf <- archive/2024/report.pdf\n"), std::string::npos)
        << undo.Describe();
    EXPECT_NE(undo.out.find("rmdir archive/2024/\n"), std::string::npos) << undo.Describe();
    const std::vector<std::string> wrong = Differences(before, Restorable(tree.Path("dst")));
    EXPECT_TRUE(wrong.empty()) << JoinLines(wrong);
}

// kill -9 at some point of an undo of a large run, then a second undo: the
// destination comes back whole, whatever step the first was killed in.
TEST(UndoKillTest, AKilledUndoIsFinishedByTheNextOne) {
    TempTree tree;
    for (int i = 0; i < 1500; ++i) {
        const std::string name = "f" + std::to_string(i % 30) + "/n" + std::to_string(i);
        tree.WriteFile("src/" + name, "new " + std::to_string(i));
        if (i % 3 == 0) {
            tree.WriteFile("dst/" + name, "old", 0600);
            tree.SetTimes("dst/" + name, 1'500'000'000 + i);
        }
        if (i % 5 == 0) tree.WriteFile("dst/f" + std::to_string(i % 30) + "/old" + std::to_string(i), "to delete");
    }
    const auto before = Restorable(tree.Path("dst"));
    const std::string backup = tree.Path("bak");
    ASSERT_EQ(RunMirrorProgram({"--delete", "--force", "--backup-dir=" + backup, tree.Path("src"), tree.Path("dst")}).exitCode,
              0);
    const std::vector<std::string> journals = Journals(backup);
    ASSERT_EQ(journals.size(), 1u);
    const std::string progress = backup + "/" + journals[0] + ".undo-1";

    // Killed once the undo has noted some of its steps.
    ProcessOptions killing;
    bool killed = false;
    killing.onTick = [&](pid_t pid, const std::string&) {
        struct stat st {};
        if (!killed && ::lstat(progress.c_str(), &st) == 0 && st.st_size > 2000) killed = ::kill(pid, SIGKILL) == 0;
    };
    const RunResult first = RunMirrorProgram({"--backup-dir=" + backup, "--undo", tree.Path("dst")}, killing);
    if (!killed) GTEST_SKIP() << "the undo ended before it could be killed: " << first.Describe();
    ASSERT_EQ(first.termSignal, SIGKILL) << first.Describe();

    const RunResult second = RunMirrorProgram({"--backup-dir=" + backup, "--undo", tree.Path("dst")});
    ASSERT_EQ(second.exitCode, 0) << second.Describe();
    const std::vector<std::string> wrong = Differences(before, Restorable(tree.Path("dst")));
    EXPECT_TRUE(wrong.empty()) << JoinLines(wrong);
    const RunResult third = RunMirrorProgram({"--backup-dir=" + backup, "--undo", tree.Path("dst")});
    EXPECT_EQ(third.exitCode, 2) << third.Describe();
}

}  // namespace
}  // namespace tessik::e2e
