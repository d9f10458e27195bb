// A folder of the destination, of the source or of the backup folder
// replaced by a link to a folder outside the trees, between the jobs of a
// run: nothing outside is read, written or deleted. Each row swaps a folder,
// then runs one job of the kind named, through the engine's routines with
// the run's roots set.
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/run.h"
#include "platform/sys_status.h"
#include "platform/file_find.h"
#include "support/routine_run.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::ScriptedPrompt;
using test::TempTree;

// Names, sizes, modes and contents below `root`, links not followed.
std::map<std::string, std::string> Listing(const TempTree& tree, const std::string& relative) {
    std::map<std::string, std::string> out;
    CFileFind find;
    bool more = find.FindFile(tree.Path(relative));
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        const std::string path = relative + "/" + find.GetFileName();
        const struct stat st = test::Lstat(tree.Path(path));
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec);
        if (S_ISREG(st.st_mode)) what += " " + tree.ReadFile(path);
        out[path] = what;
        if (S_ISDIR(st.st_mode))
            for (auto& [p, w] : Listing(tree, path)) out[p] = w;
    }
    return out;
}

enum class Side { Dest, Source, Backup };

struct Case {
    const char* what;
    Side side;
    // The job, run after the swap; its result is not judged, only its
    // effects outside the trees.
    std::function<int(test::RoutineRun&, const TempTree&)> job;
    // Whether the job must say so.
    bool asks;
    // Whether the run has the backup folder "bak".
    bool backup = false;
    // Whether the folder is swapped while the handles the first job opened
    // on it are still held, so the job goes on in the folder they hold.
    bool handlesKept = false;
    // Where the entry the job moves into the backup folder must stand, and
    // what it holds.
    const char* backedUp = nullptr;
    const char* backedUpText = nullptr;
};

// Names the row in the test's name, the same in every build.
void PrintTo(const Case& row, std::ostream* os) { *os << row.what; }

class SwapTest : public ::testing::TestWithParam<Case> {};

TEST_P(SwapTest, NothingOutsideTheTreesChanges) {
    const Case& c = GetParam();
    TempTree tree;
    tree.WriteFile("src/sub/a", "new a");
    tree.WriteFile("src/sub/b", "new b");
    tree.MakeDir("src/sub/inner");
    tree.WriteFile("dst/sub/a", "old a");
    tree.WriteFile("dst/sub/extra", "purged");
    tree.MakeDir("dst/sub/inner");
    tree.SetTimes("dst/sub/a", 1000);
    tree.WriteFile("src/sub/c", "new c");
    tree.WriteFile("dst/sub/c", "old c");
    tree.SetTimes("dst/sub/c", 1000);
    tree.MakeDir("bak/sub");
    // The folder a link points to: the attacker's choice, holding names the
    // run would write, purge or read.
    tree.WriteFile("outside/a", "outside a", 0600);
    tree.WriteFile("outside/b", "outside b", 0600);
    tree.WriteFile("outside/extra", "outside extra");
    tree.WriteFile("outside/c", "outside c");
    tree.MakeDir("outside/inner");
    const auto before = Listing(tree, "outside");

    ScriptedPrompt prompt({}, PromptAnswer::Ok);
    test::RoutineRun engine(prompt);
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_bDeleteExtra = true;
    if (c.backup) options.m_strBackupDir = tree.Path("bak");
    engine.Reset(options);
    // A first job opens the handles of the folder, as a run would have.
    ASSERT_EQ(engine.CopyOneFile(tree.Path("src/sub/a"), tree.Path("dst/sub/a")), 1);

    const std::string side = c.side == Side::Dest ? "dst" : c.side == Side::Source ? "src" : "bak";
    ASSERT_EQ(::rename(tree.Path(side + "/sub").c_str(), tree.Path(side + "/moved").c_str()), 0);
    tree.MakeLink(tree.Path("outside"), side + "/sub");
    // The next run knows none of the handles a job of this one opened.
    if (!c.handlesKept) engine.Reset(options);
    c.job(engine, tree);

    EXPECT_EQ(Listing(tree, "outside"), before);
    EXPECT_TRUE(S_ISLNK(test::Lstat(tree.Path(side + "/sub")).st_mode));
    for (const char* inside : {"dst", "bak"})
        for (const auto& [path, what] : Listing(tree, inside))
            EXPECT_EQ(what.find("outside"), std::string::npos) << path << " holds what the link points to";
    if (c.backedUp != nullptr) {
        EXPECT_EQ(tree.ReadFile(c.backedUp), c.backedUpText);
    }
    if (c.asks) {
        ASSERT_FALSE(prompt.Questions().empty());
        EXPECT_NE(prompt.Questions().back().text.find(SystemErrorText(SystemCodeFor(FailureKind::FoundLink))),
                  std::string::npos)
            << prompt.Questions().back().text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, SwapTest,
    ::testing::Values(
        Case{"copy into a destination folder swapped for a link", Side::Dest,
             [](test::RoutineRun& e, const TempTree& tree) { return e.CopyOneFile(tree.Path("src/sub/b"), tree.Path("dst/sub/b")); },
             true},
        Case{"update through it", Side::Dest,
             [](test::RoutineRun& e, const TempTree& tree) { return e.CopyOneFile(tree.Path("src/sub/a"), tree.Path("dst/sub/a")); },
             true},
        Case{"purge of it", Side::Dest,
             [](test::RoutineRun& e, const TempTree& tree) { return e.PurgeExtraneous(tree.Path("src/sub"), tree.Path("dst/sub")); },
             true},
        Case{"folder made in it", Side::Dest,
             [](test::RoutineRun& e, const TempTree& tree) {
                 return e.SyncDirectory(tree.Path("src/sub/inner"), tree.Path("dst/sub/inner"));
             },
             true},
        Case{"tree deleted through it", Side::Dest,
             [](test::RoutineRun& e, const TempTree& tree) { return e.DeleteTree(tree.Path("dst/sub/inner")); }, false},
        Case{"copy out of a source folder swapped for a link", Side::Source,
             [](test::RoutineRun& e, const TempTree& tree) { return e.CopyOneFile(tree.Path("src/sub/b"), tree.Path("dst/sub/b")); },
             true},
        Case{"purge against it", Side::Source,
             [](test::RoutineRun& e, const TempTree& tree) { return e.PurgeExtraneous(tree.Path("src/sub"), tree.Path("dst/moved")); },
             false},
        // The handle held on the folder and the path through the link part
        // here: the move into the backup folder must go by the handle.
        Case{"purge into the backup folder out of a folder swapped while its handle is held", Side::Dest,
             [](test::RoutineRun& e, const TempTree& tree) { return e.PurgeExtraneous(tree.Path("src/sub"), tree.Path("dst/sub")); },
             false, true, true, "bak/sub/extra", "purged"},
        Case{"update with the backup folder in a folder swapped while its handle is held", Side::Dest,
             [](test::RoutineRun& e, const TempTree& tree) { return e.CopyOneFile(tree.Path("src/sub/c"), tree.Path("dst/sub/c")); },
             false, true, true, "bak/sub/c", "old c"},
        Case{"purge into a backup folder whose sub-folder was swapped for a link", Side::Backup,
             [](test::RoutineRun& e, const TempTree& tree) { return e.PurgeExtraneous(tree.Path("src/sub"), tree.Path("dst/sub")); },
             false, true, false, "bak/sub.~1~/extra", "purged"},
        Case{"update into a backup folder whose sub-folder was swapped for a link", Side::Backup,
             [](test::RoutineRun& e, const TempTree& tree) { return e.CopyOneFile(tree.Path("src/sub/c"), tree.Path("dst/sub/c")); },
             false, true, false, "bak/sub.~1~/c", "old c"}),
    [](const auto& row) {
        std::string name;
        for (const char* p = row.param.what; *p != 0; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A job whose folder handles are open already goes on in the folder they
// hold, which stays inside the destination however it is renamed; the
// link that took its name is not followed.
TEST(SwapHandlesTest, AnOpenFolderIsFollowedWhereverItIsMovedNeverThroughTheLink) {
    TempTree tree;
    tree.WriteFile("src/sub/a", "a");
    tree.WriteFile("src/sub/b", "b");
    tree.MakeDir("dst/sub");
    tree.MakeDir("outside");
    ScriptedPrompt prompt({}, PromptAnswer::Ok);
    test::RoutineRun engine(prompt);
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    engine.Reset(options);
    ASSERT_EQ(engine.CopyOneFile(tree.Path("src/sub/a"), tree.Path("dst/sub/a")), 1);
    ASSERT_EQ(::rename(tree.Path("dst/sub").c_str(), tree.Path("dst/moved").c_str()), 0);
    tree.MakeLink(tree.Path("outside"), "dst/sub");
    EXPECT_EQ(engine.CopyOneFile(tree.Path("src/sub/b"), tree.Path("dst/sub/b")), 1);
    EXPECT_EQ(tree.ReadFile("dst/moved/b"), "b");
    EXPECT_FALSE(tree.Exists("outside/b"));
}

}  // namespace
}  // namespace tessik
