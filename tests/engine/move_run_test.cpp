// Moves instead of copies: a plan of a purge pairs what it would delete
// with what it would copy again under another name, and the run that
// carries the plan out renames those entries at the destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>

#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik::test {
namespace {

// Mirrors a source tree into a destination, changes the source, then makes a plan and a run from
// that plan and compares the recorded actions with what stands on disk. The action log turns what
// it was told into sorted text lines, so a test compares whole lists at once. The fixture's backup
// folder and checksum settings are read afresh for each set of options, so a test sets them before
// the mirror or plan that should see them. Inode numbers taken after the first mirror tell a
// renamed entry from a copied one.
class ActionList : public IActionLog {
public:
    // Two jobs run at once, so actions can arrive from several threads; the lock keeps each append
    // whole.
    void Record(const RunAction& action) override {
        std::lock_guard lock(m_lock);
        m_actions.push_back(action);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard lock(m_lock);
        std::vector<std::string> lines;
        for (const RunAction& a : m_actions) {
            std::string line;
            switch (a.m_kind) {
                // A move names its old place first. The slash for a folder is added at the end of
                // the line, so it follows the new name only: "move photos -> pictures/".
                case ActionKind::Move: line = "move " + a.m_strMovedFrom + " -> " + a.m_strPath; break;
                case ActionKind::Copy: line = "copy " + a.m_strPath; break;
                case ActionKind::Update: line = "update " + a.m_strPath; break;
                case ActionKind::Delete: line = "delete " + a.m_strPath; break;
                case ActionKind::Backup: line = "backup " + a.m_strPath; break;
                case ActionKind::MakeFolder: line = "mkdir " + a.m_strPath; break;
                // Inside the switch, continue goes on with the loop, so no empty line is pushed
                // for these kinds.
                default: continue;  // attributes and the like
            }
            lines.push_back(line + (a.m_bFolder ? "/" : ""));
        }
        // Workers finish in no fixed order, so the lines are sorted. Expected lists must be
        // written in the same byte order: copy, delete, mkdir, move.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    mutable std::mutex m_lock;
    std::vector<RunAction> m_actions;
};

// Runs the engine to its end and reads the report only after the threads are joined. PlanAndRun
// drives one engine twice, so nothing of the first run may still be going when this returns.
RunReport Drive(CMirrorEngine& engine, const RunOptions& options) {
    engine.StartRun(options);
    // At most 600 waits of 100 ms, about a minute; a run still going after that is asked to stop.
    for (int i = 0; i < 600 && !engine.WaitForRunEnd(std::chrono::milliseconds(100)); ++i) {
    }
    engine.RequestStop();
    engine.JoinThreads();
    return engine.Report();
}

// The reports and sorted action lines of a plan and of the run that followed it, kept apart so
// that a test can show where the two differ.
struct PlannedRun {
    RunReport plan;
    std::vector<std::string> planned;
    RunReport run;
    std::vector<std::string> done;
};

class MoveRunTest : public testing::Test {
protected:
    void SetUp() override {
        tree.MakeDir("src");
        tree.MakeDir("dst");
    }
    std::string Src(const std::string& rel) const { return tree.Path("src/" + rel); }
    std::string Dst(const std::string& rel) const { return tree.Path("dst/" + rel); }
    // The fixed default time matters: files written separately under the same name and with the
    // same size count as the same file for a move only if their times agree too. The time is set
    // last because writing the content would change it.
    void WriteSource(const std::string& rel, const std::string& content, std::int64_t time = 1600000000) const {
        tree.WriteFile("src/" + rel, content);
        tree.SetTimes("src/" + rel, time);
    }
    RunOptions Options(bool purge) const {
        RunOptions options;
        options.m_strSource = tree.Path("src");
        options.m_strDest = tree.Path("dst");
        // A move needs an entry that would be deleted, so with purge off there is nothing to pair.
        options.m_bDeleteExtra = purge;
        options.m_nStartPauseMillis = 0;
        options.m_nJobs = 2;
        options.m_bSyncAtEnd = false;
        options.m_strBackupDir = backupDir;
        options.m_bChecksum = checksum;
        return options;
    }
    // A first mirror, so that the destination holds every source file.
    void Mirror() {
        // ASSERT_EQ returns from the function it stands in, so this helper has to stay void.
        CMirrorEngine engine(prompt);
        ASSERT_EQ(Drive(engine, Options(true)).m_end, RunEnd::Completed);
    }
    // A plan, then the run that carries it out; `between` changes the trees
    // after the plan.
    PlannedRun PlanAndRun(bool purge, const std::function<void()>& between = {}) {
        PlannedRun result;
        CMirrorEngine engine(prompt);
        ActionList planned;
        RunOptions plan = Options(purge);
        plan.m_mode = RunMode::Plan;
        plan.m_pActionLog = &planned;
        result.plan = Drive(engine, plan);
        result.planned = planned.Lines();
        // The default is an empty function, which would throw if it were called.
        if (between) between();
        ActionList done;
        RunOptions run = Options(purge);
        // These options are built anew, so the plan mode does not carry over; only the plan itself
        // is handed on.
        run.m_pPlan = result.plan.m_pPlan;
        run.m_pActionLog = &done;
        result.run = Drive(engine, run);
        result.done = done.Lines();
        return result;
    }
    // A rename keeps the inode, while a copy written as a new file gets another.
    ino_t Inode(const std::string& path) const { return Lstat(path).st_ino; }

    TempTree tree;
    ScriptedPrompt prompt{{}, PromptAnswer::Cancel};
    std::string backupDir;
    bool checksum = false;
};

TEST_F(MoveRunTest, RenamedFolderMovesAsOneRenameKeepingEveryCopy) {
    WriteSource("photos/a.jpg", std::string(5000, 'a'));
    WriteSource("photos/b.jpg", std::string(6000, 'b'));
    WriteSource("photos/raw/c.nef", std::string(7000, 'c'));
    Mirror();
    const ino_t a = Inode(Dst("photos/a.jpg"));
    const ino_t c = Inode(Dst("photos/raw/c.nef"));
    ASSERT_EQ(::rename(Src("photos").c_str(), Src("pictures").c_str()), 0);

    const PlannedRun r = PlanAndRun(true);
    // One line stands for the three files and the inner folder raw: the whole tree goes with a
    // single rename, so neither the plan nor the run lists them.
    EXPECT_EQ(r.planned, std::vector<std::string>{"move photos -> pictures/"});
    EXPECT_EQ(r.plan.m_totals.m_nMoved, 1);
    EXPECT_EQ(r.plan.m_totals.EntriesToDelete(), 0);
    EXPECT_EQ(r.plan.m_totals.m_nFilesToCopy, 0);
    EXPECT_EQ(r.plan.m_totals.m_nFoldersToMake, 0);
    EXPECT_EQ(r.done, std::vector<std::string>{"move photos -> pictures/"});
    EXPECT_EQ(r.run.m_end, RunEnd::Completed);
    EXPECT_EQ(r.run.m_nCopied, 0);
    EXPECT_EQ(r.run.m_totals.m_nMoved, 1);
    EXPECT_EQ(r.run.m_totals.m_nBytesToCopy, 0);
    EXPECT_EQ(Inode(Dst("pictures/a.jpg")), a);
    EXPECT_EQ(Inode(Dst("pictures/raw/c.nef")), c);
    EXPECT_FALSE(tree.Exists("dst/photos"));
    EXPECT_EQ(tree.ReadFile("dst/pictures/b.jpg"), std::string(6000, 'b'));
}

TEST_F(MoveRunTest, FileMovedToAnotherFolderAndCaseOnlyRename) {
    WriteSource("a/report.pdf", "report");
    // This file stays behind, so folder a remains in the source and report.pdf has to move by
    // itself.
    WriteSource("a/stays.txt", "stays");
    WriteSource("docs/Readme.TXT", "read me");
    Mirror();
    const ino_t report = Inode(Dst("a/report.pdf"));
    const ino_t readme = Inode(Dst("docs/Readme.TXT"));
    // rename does not make missing parents, so the source needs b/c first.
    tree.MakeDir("src/b/c");
    ASSERT_EQ(::rename(Src("a/report.pdf").c_str(), Src("b/c/report.pdf").c_str()), 0);
    ASSERT_EQ(::rename(Src("docs/Readme.TXT").c_str(), Src("docs/readme.txt").c_str()), 0);

    const PlannedRun r = PlanAndRun(true);
    const std::vector<std::string> moves = {"mkdir b/", "mkdir b/c/", "move a/report.pdf -> b/c/report.pdf",
                                            "move docs/Readme.TXT -> docs/readme.txt"};
    EXPECT_EQ(r.planned, moves);
    // The folders a move makes on its way are the run's makings too.
    EXPECT_EQ(r.done, moves);
    EXPECT_EQ(r.run.m_nCopied, 0);
    EXPECT_EQ(Inode(Dst("b/c/report.pdf")), report);
    EXPECT_EQ(Inode(Dst("docs/readme.txt")), readme);
    EXPECT_FALSE(tree.Exists("dst/a/report.pdf"));
    EXPECT_FALSE(tree.Exists("dst/docs/Readme.TXT"));
    EXPECT_EQ(tree.ReadFile("dst/a/stays.txt"), "stays");
    // The folders made for a move get their source's mode from the run.
    EXPECT_EQ(ModeOf(Dst("b/c")), ModeOf(Src("b/c")));
}

// Name, size and time are what a move is told by, as an up-to-date check
// tells a file by them: a file whose content alone differs is moved, unless
// --checksum asks for the content to match too.
TEST_F(MoveRunTest, SameNameSizeAndTimeWithOtherContentMovesUnlessContentIsChecked) {
    for (const bool withChecksum : {false, true}) {
        SCOPED_TRACE(withChecksum ? "--checksum" : "size and time");
        RemoveTreeForce(tree.Path("src"));
        RemoveTreeForce(tree.Path("dst"));
        tree.MakeDir("src");
        tree.MakeDir("dst");
        // The first mirror is made without checksums in both passes; the setting under test
        // applies only from the plan on.
        checksum = false;
        WriteSource("x/f.bin", "AAAA");
        WriteSource("x/g.bin", "GGGG");
        // Keeps folder x in the source, so f.bin and g.bin are paired one by one and not as a
        // renamed folder.
        WriteSource("x/keep", "keep");
        Mirror();
        const ino_t g = Inode(Dst("x/g.bin"));
        ASSERT_EQ(::unlink(Src("x/f.bin").c_str()), 0);
        ASSERT_EQ(::unlink(Src("x/g.bin").c_str()), 0);
        // Four bytes and the default time, just like the old AAAA: only the content tells them
        // apart.
        WriteSource("y/f.bin", "BBBB");
        WriteSource("y/g.bin", "GGGG");
        checksum = withChecksum;
        const PlannedRun r = PlanAndRun(true);
        if (withChecksum) {
            EXPECT_EQ(r.done, (std::vector<std::string>{"copy y/f.bin", "delete x/f.bin", "mkdir y/",
                                                        "move x/g.bin -> y/g.bin"}));
            EXPECT_EQ(tree.ReadFile("dst/y/f.bin"), "BBBB");
        } else {
            EXPECT_EQ(r.done, (std::vector<std::string>{"mkdir y/", "move x/f.bin -> y/f.bin", "move x/g.bin -> y/g.bin"}));
            // The old content moved along, although the source now holds BBBB.
            EXPECT_EQ(tree.ReadFile("dst/y/f.bin"), "AAAA");
        }
        EXPECT_EQ(Inode(Dst("y/g.bin")), g);
    }
}

TEST_F(MoveRunTest, WithoutPurgeNothingMoves) {
    WriteSource("photos/a.jpg", "a");
    Mirror();
    const ino_t a = Inode(Dst("photos/a.jpg"));
    ASSERT_EQ(::rename(Src("photos").c_str(), Src("pictures").c_str()), 0);
    const PlannedRun r = PlanAndRun(false);
    // The renamed folder is simply new here: it is made and its file copied, while the old one
    // stays where it was.
    EXPECT_EQ(r.planned, (std::vector<std::string>{"copy pictures/a.jpg", "mkdir pictures/"}));
    EXPECT_EQ(r.run.m_totals.m_nMoved, 0);
    EXPECT_EQ(Inode(Dst("photos/a.jpg")), a);
    EXPECT_EQ(tree.ReadFile("dst/pictures/a.jpg"), "a");
}

TEST_F(MoveRunTest, EntryChangedSincePlanIsCopiedAndDeletedInstead) {
    WriteSource("a/report.pdf", "report");
    WriteSource("a/keep", "k");
    Mirror();
    tree.MakeDir("src/b");
    ASSERT_EQ(::rename(Src("a/report.pdf").c_str(), Src("b/report.pdf").c_str()), 0);
    // Only the time at the destination changes, after the plan has already listed the move.
    const PlannedRun r = PlanAndRun(true, [&] { tree.SetTimes("dst/a/report.pdf", 1500000000); });
    EXPECT_EQ(r.planned, (std::vector<std::string>{"mkdir b/", "move a/report.pdf -> b/report.pdf"}));
    EXPECT_EQ(r.run.m_end, RunEnd::Completed);
    // The run drops the planned move and does the same work as a copy and a delete, so the moved
    // count below is zero.
    EXPECT_EQ(r.done, (std::vector<std::string>{"copy b/report.pdf", "delete a/report.pdf", "mkdir b/"}));
    EXPECT_EQ(r.run.m_totals.m_nMoved, 0);
    EXPECT_EQ(tree.ReadFile("dst/b/report.pdf"), "report");
    EXPECT_FALSE(tree.Exists("dst/a/report.pdf"));
}

TEST_F(MoveRunTest, EntryAtTheNewPlaceIsNeverReplaced) {
    WriteSource("a/report.pdf", "report");
    WriteSource("a/keep", "k");
    Mirror();
    tree.MakeDir("src/b");
    ASSERT_EQ(::rename(Src("a/report.pdf").c_str(), Src("b/report.pdf").c_str()), 0);
    ino_t placed = 0;
    const PlannedRun r = PlanAndRun(true, [&] {
        // An up-to-date copy put at the new place between the plan and the run.
        tree.WriteFile("dst/b/report.pdf", "report");
        tree.SetTimes("dst/b/report.pdf", 1600000000);
        // Taken inside the callback, since the file does not exist before it; the run must leave
        // this very inode in place.
        placed = Inode(Dst("b/report.pdf"));
    });
    EXPECT_EQ(r.run.m_totals.m_nMoved, 0);
    EXPECT_EQ(Inode(Dst("b/report.pdf")), placed);
    // The move is given up, yet the purge still removes the old entry.
    EXPECT_FALSE(tree.Exists("dst/a/report.pdf"));
}

TEST_F(MoveRunTest, MovedEntryNeverGoesToTheBackupFolder) {
    tree.MakeDir("backup");
    // Set before Mirror, so the first mirror, the plan and the run all use the backup folder.
    backupDir = tree.Path("backup");
    WriteSource("photos/a.jpg", "a");
    WriteSource("photos/b.jpg", "b");
    WriteSource("gone.txt", "gone");
    Mirror();
    ASSERT_EQ(::rename(Src("photos").c_str(), Src("pictures").c_str()), 0);
    ASSERT_EQ(::unlink(Src("gone.txt").c_str()), 0);
    const PlannedRun r = PlanAndRun(true);
    EXPECT_EQ(r.planned, (std::vector<std::string>{"backup gone.txt", "move photos -> pictures/"}));
    // Only gone.txt counts: it has no new name in the source, whereas photos is paired with
    // pictures.
    EXPECT_EQ(r.plan.m_totals.m_nMovedToBackup, 1);
    EXPECT_EQ(r.done, (std::vector<std::string>{"backup gone.txt", "move photos -> pictures/"}));
    EXPECT_TRUE(tree.Exists("backup/gone.txt"));
    EXPECT_FALSE(tree.Exists("backup/photos"));
    EXPECT_EQ(tree.ReadFile("dst/pictures/a.jpg"), "a");
}

}  // namespace
}  // namespace tessik::test
