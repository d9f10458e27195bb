// The backup folder is held once the run has it: what is swapped in at its
// path, or at a folder's above it, never receives a move; and the purge
// knows the backup folder by who it is, so a link of the destination that
// leads to it is not taken for an entry of the mirror.
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "engine/backup_folder.h"
#include "engine/run.h"
#include "common/engine_run.h"
#include "support/routine_run.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::ScriptedPrompt;
using test::TempTree;

// A run updating two files with the backup folder top/bak: the first move
// holds the folder, then `swapped` (below top) is renamed away and a link
// to `outside` put in its place, then the second update moves its old copy.
TEST(BackupRootTest, MovesGoIntoTheFolderHeldWhateverIsSwappedInAtItsPath) {
    struct Case {
        const char* what;
        const char* swapped;       // the folder, below the tree, swapped for a link
        const char* movedTo;       // where it is renamed to
        const char* secondKeptAt;  // where the second old copy must then stand
    };
    const Case cases[] = {
        {"the backup folder itself", "top/bak", "top/bak-moved", "top/bak-moved/b"},
        {"the folder that holds it", "top", "top-moved", "top-moved/bak/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree tree;
        for (const char* name : {"a", "b"}) {
            tree.WriteFile(std::string("src/") + name, std::string("new ") + name);
            tree.WriteFile(std::string("dst/") + name, std::string("old ") + name);
            tree.SetTimes(std::string("dst/") + name, 1000);
        }
        tree.MakeDir("top/bak");
        tree.MakeDir("outside/bak");
        ScriptedPrompt prompt({}, PromptAnswer::Ok);
        test::RoutineRun engine(prompt);
        RunOptions options;
        options.m_strSource = tree.Path("src");
        options.m_strDest = tree.Path("dst");
        options.m_strBackupDir = tree.Path("top/bak");
        engine.Reset(options);
        ASSERT_EQ(engine.CopyOneFile(tree.Path("src/a"), tree.Path("dst/a")), 1);
        ASSERT_EQ(tree.ReadFile("top/bak/a"), "old a");

        ASSERT_EQ(::rename(tree.Path(c.swapped).c_str(), tree.Path(c.movedTo).c_str()), 0);
        tree.MakeLink(tree.Path(std::string(c.swapped) == "top" ? "outside" : "outside/bak"), c.swapped);
        EXPECT_EQ(engine.CopyOneFile(tree.Path("src/b"), tree.Path("dst/b")), 1);
        EXPECT_EQ(tree.ReadFile(c.secondKeptAt), "old b");
        EXPECT_FALSE(tree.Exists("outside/bak/b"));
        EXPECT_EQ(tree.ReadFile("dst/b"), "new b");
    }
}

// The user's dest/backup is a link to a folder on another drive: the run
// moves what it deletes there, and leaves the link itself alone.
TEST(BackupRootTest, ALinkOfTheDestinationToTheBackupFolderIsNotPurged) {
    TempTree tree;
    tree.WriteFile("src/kept", "kept");
    tree.WriteFile("dst/kept", "kept");
    tree.WriteFile("dst/gone", "gone");
    tree.MakeDir("usb/bak");
    tree.MakeLink(tree.Path("usb/bak"), "dst/backup");
    const BackupFolderCheck check =
        CheckBackupFolder(tree.Path("src"), tree.Path("dst"), tree.Path("dst/backup"));
    ASSERT_EQ(check.m_strRefusal, "");

    const test::RunOutcome run = test::RunEngine(
        tree.Path("src"), tree.Path("dst"),
        {.purge = true, .jobs = 1, .backupDir = tree.Path("dst/backup"), .backupBelowDest = check.m_strBelowDest,
         .answer = PromptAnswer::Ok});
    ASSERT_TRUE(run.finished);

    EXPECT_TRUE(S_ISLNK(test::Lstat(tree.Path("dst/backup")).st_mode));
    EXPECT_EQ(tree.ReadFile("usb/bak/gone"), "gone");
    EXPECT_FALSE(tree.Exists("usb/bak/backup"));
    EXPECT_FALSE(tree.Exists("dst/gone"));
    EXPECT_TRUE(run.questions.empty()) << run.questions.front().text;
}

// A backup folder inside the destination, and the folders on the way to it,
// are never purged, even where the source has no such folders.
TEST(BackupRootTest, TheBackupFolderInsideTheDestinationIsNeverPurged) {
    TempTree tree;
    tree.WriteFile("src/kept", "kept");
    tree.WriteFile("dst/kept", "kept");
    tree.WriteFile("dst/old/gone", "gone");
    tree.MakeDir("dst/old/bak");
    const BackupFolderCheck check =
        CheckBackupFolder(tree.Path("src"), tree.Path("dst"), tree.Path("dst/old/bak"));
    ASSERT_EQ(check.m_strRefusal, "");
    ASSERT_FALSE(check.m_strBelowDest.empty());

    const test::RunOutcome run = test::RunEngine(
        tree.Path("src"), tree.Path("dst"),
        {.purge = true, .jobs = 1, .backupDir = tree.Path("dst/old/bak"), .backupBelowDest = check.m_strBelowDest,
         .answer = PromptAnswer::Ok});
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(tree.Exists("dst/old/bak"));
    EXPECT_EQ(tree.ReadFile("dst/kept"), "kept");
}

}  // namespace
}  // namespace tessik
