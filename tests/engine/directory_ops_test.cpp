// The directory jobs on real trees: making a destination directory, deleting
// whole trees, and purging what the source lacks.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/run.h"
#include "platform/sys_status.h"
#include "support/as_nobody.h"
#include "support/engine_access.h"
#include "support/routine_run.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::ModeOf;
using test::kNeedsRoot;

using test::AsNobody;
using test::kNobody;

using test::ScriptedPrompt;
using test::TempTree;

// lstat looks at the entry itself, so a link to a directory gives false here; the replacement test
// relies on that to tell a real directory from the link that stood there before. A path that
// cannot be looked at gives false too.
bool IsDir(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An engine in the running state with a scripted prompt.
struct Rig {
    explicit Rig(std::vector<PromptAnswer> answers = {}) : prompt(std::move(answers)), engine(prompt) {}
    // Declared before engine, which is built from it: members are constructed in declaration order
    // and destroyed in reverse, so the prompt outlives the engine.
    ScriptedPrompt prompt;
    test::RoutineRun engine;
};

// What the questions were, one line each, for a readable failure.
std::string Texts(const ScriptedPrompt& prompt) {
    std::string all;
    // Each text gets a newline after it, so a test that compares the whole string must end its
    // expected text with one as well. Such a comparison also catches a second question.
    for (const auto& q : prompt.Questions()) all += q.text + "\n";
    return all;
}

// Builds a read-only tree at `root`: read-only files, a FIFO, a link, and
// read-only directories, the top one included.
void MakeReadOnlyTree(const TempTree& tree, const std::string& root) {
    // The files, the FIFO and the link go in while the directories are still writable. With the
    // write bit gone, an unprivileged owner could not add entries, so the modes are taken away
    // last.
    tree.WriteFile(root + "/a", "a", 0444);
    tree.WriteFile(root + "/sub/b", "b", 0444);
    tree.WriteFile(root + "/sub/deeper/c", "c", 0400);
    tree.MakeFifo(root + "/sub/fifo");
    // Relative to the folder that holds the link, so it names the file "a" at the top of this same
    // tree.
    tree.MakeLink("../a", root + "/sub/link");
    ::chmod(tree.Path(root + "/sub/deeper").c_str(), 0555);
    ::chmod(tree.Path(root + "/sub").c_str(), 0500);
    ::chmod(tree.Path(root).c_str(), 0555);
}

// GoogleTest builds a new fixture for each test, so tests do not see each other's trees. Rows
// inside one test do share m_tree, which is why the loops below use separate names or clear paths
// between rows.
class DirectoryOpsTest : public ::testing::Test {
protected:
    TempTree m_tree;
};

// --- SyncDirectory -----------------------------------------------------------

TEST_F(DirectoryOpsTest, SyncCreatesTheDirectoryWithTheSourceModeNeverReadOnly) {
    struct Row {
        mode_t source;
        mode_t expected;
    };
    // The expected mode is the source mode with owner write (0200) added: 0555 becomes 0755 and
    // 0500 becomes 0700, while the first three have the bit already and come through unchanged.
    const Row rows[] = {{0755, 0755}, {0700, 0700}, {0750, 0750}, {0555, 0755}, {0500, 0700}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        // The number is written in decimal, so 0755 gives the name "493". One name for each row
        // lets the rows share src and dst without clearing them.
        const std::string name = std::to_string(row.source);
        m_tree.MakeDir("src/" + name, row.source);
        m_tree.MakeDir("dst");
        Rig rig;
        EXPECT_EQ(rig.engine.SyncDirectory(m_tree.Path("src/" + name), m_tree.Path("dst/" + name)), 1);
        EXPECT_TRUE(rig.prompt.Questions().empty());
        EXPECT_TRUE(IsDir(m_tree.Path("dst/" + name)));
        EXPECT_EQ(ModeOf(m_tree.Path("dst/" + name)), row.expected);
    }
}

// From 0777 to 0750 bits have to be taken away, group write and everything for others, not just
// added. The file inside shows that the directory was changed in place and not deleted and made
// anew.
TEST_F(DirectoryOpsTest, SyncUpdatesTheModeOfAnExistingDirectoryAndKeepsItsEntries) {
    m_tree.MakeDir("src/d", 0750);
    m_tree.WriteFile("dst/d/kept", "x");
    ::chmod(m_tree.Path("dst/d").c_str(), 0777);
    Rig rig;
    EXPECT_EQ(rig.engine.SyncDirectory(m_tree.Path("src/d"), m_tree.Path("dst/d")), 1);
    EXPECT_EQ(ModeOf(m_tree.Path("dst/d")), 0750u);
    EXPECT_EQ(m_tree.ReadFile("dst/d/kept"), "x");
}

TEST_F(DirectoryOpsTest, SyncReplacesWhatStandsInTheWay) {
    m_tree.MakeDir("src/d");
    m_tree.MakeDir("elsewhere");
    m_tree.WriteFile("elsewhere/precious", "p");
    struct Row {
        const char* name;
        // Run only after dst has been cleared and made again, so that each row's obstacle is the
        // one thing standing at dst/d.
        std::function<void()> make;
    };
    const Row rows[] = {
        {"read-only file", [&] { m_tree.WriteFile("dst/d", "in the way", 0444); }},
        {"link to a directory", [&] { m_tree.MakeLink(m_tree.Path("elsewhere"), "dst/d"); }},
        {"fifo", [&] { m_tree.MakeFifo("dst/d"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::RemoveTreeForce(m_tree.Path("dst"));
        m_tree.MakeDir("dst");
        row.make();
        Rig rig;
        EXPECT_EQ(rig.engine.SyncDirectory(m_tree.Path("src/d"), m_tree.Path("dst/d")), 1);
        EXPECT_TRUE(rig.prompt.Questions().empty()) << Texts(rig.prompt);
        EXPECT_TRUE(IsDir(m_tree.Path("dst/d")));
        // Matters most for the link row: deleting through the link, and not the link itself, would
        // take this file with it.
        EXPECT_EQ(m_tree.ReadFile("elsewhere/precious"), "p");
    }
}

TEST_F(DirectoryOpsTest, SyncFailureStopsTheRunWithOnePromptAndItsReason) {
    m_tree.MakeDir("src/d");
    // A plain file as the parent makes creating "plain/d" fail with ENOTDIR, even for root.
    m_tree.WriteFile("plain", "a file, not a folder");
    Rig rig({PromptAnswer::Ok});
    EXPECT_EQ(rig.engine.SyncDirectory(m_tree.Path("src/d"), m_tree.Path("plain/d")), 0);
    const auto questions = rig.prompt.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "Can't Copy Directory " + m_tree.Path("plain/d") + "\n" + SystemErrorText(ENOTDIR));
    // OK is the one button, and the result is 0 although OK is the answer. A failed deletion
    // differs: there OK passes the entry over and the run goes on.
    EXPECT_EQ(questions[0].buttons, PromptButtons::Ok);
}

// A source folder gone since the scan is a source-side failure like a file
// gone: Ignore passes it over with everything below it, and the run goes on.
TEST_F(DirectoryOpsTest, SyncOfAVanishedSourceFolderIsPassedOver) {
    struct Row {
        PromptAnswer answer;
        int result;
    };
    const Row rows[] = {{PromptAnswer::Ignore, 1}, {PromptAnswer::Abort, 0}};
    m_tree.MakeDir("src");
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.answer));
        Rig rig({row.answer});
        const std::string gone = m_tree.Path("src/gone");
        EXPECT_EQ(rig.engine.SyncDirectory(gone, m_tree.Path("dst-gone")), row.result);
        const auto questions = rig.prompt.Questions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, "Can't Get Status " + gone + "\n" + SystemErrorText(ENOENT));
        EXPECT_EQ(questions[0].buttons, PromptButtons::AbortRetryIgnore);
        // The source's status has to be read before anything is made at the destination; otherwise
        // a folder with no source would be left behind.
        EXPECT_FALSE(m_tree.Exists("dst-gone"));
        if (row.result == 1) {
            // What lies below it goes without another question.
            m_tree.WriteFile("src/other", "o");
            // Neither path was asked about before, so the engine must recognise them as lying
            // below the passed-over folder. The question count stays at 1, and the report names
            // the folder alone, not the file or the subfolder.
            EXPECT_EQ(rig.engine.CopyOneFile(gone + "/f", m_tree.Path("dst-gone/f")), 1);
            EXPECT_EQ(rig.engine.SyncDirectory(gone + "/sub", m_tree.Path("dst-gone/sub")), 1);
            EXPECT_EQ(rig.prompt.Questions().size(), 1u);
            EXPECT_EQ(rig.engine.Report().m_passedOverItems, std::vector<std::string>{gone});
        }
    }
}

TEST_F(DirectoryOpsTest, SyncWithSecurityLeavesTheDestinationWritable) {
    // The security copy carries the source's full mode; the directory must
    // still end up writable by its owner, new or already in place.
    m_tree.MakeDir("src/d", 0555);
    // Starts at the mode it must end with, so this row shows that the source's 0555 does not stay
    // on a directory already in place; the "new" row shows the same for one just made.
    m_tree.MakeDir("dst/existing", 0755);
    for (const char* name : {"new", "existing"}) {
        SCOPED_TRACE(name);
        Rig rig;
        // Rig takes answers but no options, so the security setting goes in here, before the first
        // job.
        rig.engine.Reset(test::CopyingSecurity());
        EXPECT_EQ(rig.engine.SyncDirectory(m_tree.Path("src/d"), m_tree.Path(std::string("dst/") + name)), 1);
        EXPECT_TRUE(rig.prompt.Questions().empty()) << Texts(rig.prompt);
        EXPECT_EQ(ModeOf(m_tree.Path(std::string("dst/") + name)), 0755u);
    }
}

// --- DeleteTree ----------------------------------------------------------------

TEST_F(DirectoryOpsTest, DeleteTreeOfNothingSucceedsQuietly) {
    Rig rig;
    EXPECT_EQ(rig.engine.DeleteTree(m_tree.Path("nothing")), 1);
    // Here the parent is missing as well. What is already absent counts as deleted, so both calls
    // give 1 and ask nothing.
    EXPECT_EQ(rig.engine.DeleteTree(m_tree.Path("nothing/below")), 1);
    EXPECT_TRUE(rig.prompt.Questions().empty());
}

TEST_F(DirectoryOpsTest, DeleteTreeRemovesAReadOnlyTreeAsItsOwner) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << kNeedsRoot;
    // Run unprivileged: root would delete through read-only directories
    // whether or not their read-only state is cleared first.
    ::chmod(m_tree.Root().c_str(), 0755);
    // Open to everyone, so that 65534 can create its own tree inside a folder that root made.
    m_tree.MakeDir("work", 0777);
    const std::string report = AsNobody([&]() -> std::string {
        // Built inside the callback so that 65534 owns every entry: only the owner or root may
        // change a mode, and clearing the read-only state depends on that.
        MakeReadOnlyTree(m_tree, "work/ro");
        Rig rig;
        if (rig.engine.DeleteTree(m_tree.Path("work/ro")) != 1) return "result not 1: " + Texts(rig.prompt);
        if (!rig.prompt.Questions().empty()) return "questions: " + Texts(rig.prompt);
        if (m_tree.Exists("work/ro")) return "tree left";
        return {};
    });
    EXPECT_EQ(report, "");
}

TEST_F(DirectoryOpsTest, DeleteTreeNeverFollowsLinksAndIgnoresTheStopFlag) {
    m_tree.WriteFile("outside/keep", "k", 0444);
    m_tree.WriteFile("tree/file", "f");
    m_tree.MakeLink(m_tree.Path("outside"), "tree/dir-link");
    m_tree.MakeLink(m_tree.Path("outside/keep"), "tree/sub/file-link");
    Rig rig;
    rig.engine.RequestStop();  // a deletion that has begun runs to its end
    EXPECT_EQ(rig.engine.DeleteTree(m_tree.Path("tree")), 1);
    EXPECT_FALSE(m_tree.Exists("tree"));
    EXPECT_EQ(m_tree.ReadFile("outside/keep"), "k");
    // A chmod on a link's path acts on its target, so clearing read-only state without checking
    // for links would leave this file writable even if it was not deleted.
    EXPECT_EQ(ModeOf(m_tree.Path("outside/keep")), 0444u);
}

TEST_F(DirectoryOpsTest, DeleteTreeEmptiesALargeDirectoryWhileListingIt) {
    // Entries go while the listing is still open; none may be missed.
    for (int i = 0; i < 3000; ++i) m_tree.WriteFile("big/entry-with-a-longer-name-" + std::to_string(i), "");
    // The 3000 names come to more than 75,000 bytes, so the listing takes more than a single small
    // read. An entry missed along the way would leave the directory non-empty, its removal would
    // fail, and the checks below would show it.
    Rig rig;
    EXPECT_EQ(rig.engine.DeleteTree(m_tree.Path("big")), 1);
    EXPECT_TRUE(rig.prompt.Questions().empty()) << Texts(rig.prompt);
    EXPECT_FALSE(m_tree.Exists("big"));
}

// An entry that cannot be deleted is put to the user with the system's
// reason: OK passes it over (it and the folders that hold it stay, every
// other entry goes, the run goes on and the end names it), Cancel ends the
// run.
TEST_F(DirectoryOpsTest, DeletionThatFailsIsPassedOverOrEndsTheRun) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << kNeedsRoot;
    struct Row {
        const char* what;
        PromptAnswer answer;
        int result;
    };
    const Row rows[] = {
        {"OK passes it over", PromptAnswer::Ok, 1},
        {"Cancel ends the run", PromptAnswer::Cancel, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A tree for each row, since the first row's deletion removes most of what the second
        // needs.
        TempTree tree;
        ::chmod(tree.Root().c_str(), 0755);
        // 65534 owns the tree but not the directory "locked" deep inside, so
        // the file in it cannot go.
        tree.WriteFile("tree/a/locked/file", "stays");
        tree.WriteFile("tree/a/other", "o");
        tree.WriteFile("tree/top", "t");
        // "tree/a/locked" and its file are left out and stay root's. Removing a file takes write
        // permission on the folder that holds it, so the owner of "locked" decides here, not the
        // owner of the file.
        for (const char* path : {"tree", "tree/a", "tree/a/other", "tree/top"})
            ASSERT_EQ(::chown(tree.Path(path).c_str(), kNobody, kNobody), 0);
        const std::string file = tree.Path("tree/a/locked/file");

        const std::string report = AsNobody([&]() -> std::string {
            Rig rig({row.answer});
            if (rig.engine.DeleteTree(tree.Path("tree")) != row.result) return "result";
            const auto questions = rig.prompt.Questions();
            // The folders "locked", "a" and "tree" cannot go either while the file is there, yet
            // they must not bring questions of their own.
            if (questions.size() != 1) return "questions: " + Texts(rig.prompt);
            if (questions[0].text != "Can't Delete File " + file + "\n" + SystemErrorText(EACCES))
                return "text: " + questions[0].text;
            if (questions[0].buttons != PromptButtons::OkCancel) return "buttons";
            const RunReport end = rig.engine.Report();
            // The count is 1 and the list holds the file alone: the three folders that stay
            // because of it are not counted as passed over.
            if (row.result == 1 && (end.m_nPassedOver != 1 || end.m_passedOverItems != std::vector<std::string>{file}))
                return "not named at the end";
            return {};
        });
        EXPECT_EQ(report, "");
        EXPECT_EQ(tree.ReadFile("tree/a/locked/file"), "stays");
        // After Cancel, what else is gone depends on the order in which the entries were listed,
        // so these checks hold for the OK row alone.
        if (row.result == 1) {
            EXPECT_FALSE(tree.Exists("tree/a/other"));
            EXPECT_FALSE(tree.Exists("tree/top"));
        }
    }
}

TEST_F(DirectoryOpsTest, DeleteTreeThatCannotLookAtThePathSaysSo) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << kNeedsRoot;
    // A path whose status cannot be read for lack of permission may still
    // hold something: that is no success.
    ::chmod(m_tree.Root().c_str(), 0755);
    // Root's folder at 0700 denies 65534 the search permission, so looking at the path fails with
    // EACCES. That differs from ENOENT, which DeleteTree takes as nothing to delete.
    m_tree.WriteFile("closed/inside", "x");
    ::chmod(m_tree.Path("closed").c_str(), 0700);
    const std::string path = m_tree.Path("closed/inside");
    const std::string report = AsNobody([&]() -> std::string {
        Rig rig({PromptAnswer::Cancel});
        if (rig.engine.DeleteTree(path) != 0) return "result not 0";
        if (Texts(rig.prompt) != "Can't Delete File " + path + "\n" + SystemErrorText(EACCES) + "\n")
            return "questions: " + Texts(rig.prompt);
        return {};
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(m_tree.ReadFile("closed/inside"), "x");
}

// --- PurgeExtraneous -----------------------------------------------------------

TEST_F(DirectoryOpsTest, PurgeDeletesOnlyWhatTheSourceLacks) {
    m_tree.WriteFile("src/keep", "s");
    m_tree.MakeDir("src/sub");
    // A file here and a folder of the same name at the destination: the name alone decides, so the
    // folder and its contents stay.
    m_tree.WriteFile("src/kind", "a file at the source");
    // The source has to be looked at without following links. Followed, this one would give
    // ENOENT, and dst/source-link would be purged as missing from the source.
    m_tree.MakeLink("dangling", "src/source-link");
    m_tree.WriteFile("src/.dotted", "s");

    m_tree.WriteFile("dst/keep", "d");
    // src/sub has no such file, but the purge compares one level and does not go down into folders
    // that both sides have.
    m_tree.WriteFile("dst/sub/inner-extra", "one level only");
    m_tree.WriteFile("dst/kind/inside", "a folder at the destination");
    m_tree.WriteFile("dst/source-link", "kept whatever its kind");
    m_tree.WriteFile("dst/.dotted", "d");
    m_tree.WriteFile("dst/extra", "x");
    m_tree.WriteFile("dst/.hidden-extra", "x");
    MakeReadOnlyTree(m_tree, "dst/extra-tree");
    m_tree.MakeLink(m_tree.Path("src/keep"), "dst/extra-link");
    m_tree.MakeFifo("dst/extra-fifo");

    Rig rig;
    EXPECT_EQ(rig.engine.PurgeExtraneous(m_tree.Path("src"), m_tree.Path("dst")), 1);
    EXPECT_TRUE(rig.prompt.Questions().empty()) << Texts(rig.prompt);
    for (const char* kept : {"dst/keep", "dst/sub/inner-extra", "dst/kind/inside", "dst/source-link", "dst/.dotted"})
        EXPECT_TRUE(m_tree.Exists(kept)) << kept;
    for (const char* gone : {"dst/extra", "dst/.hidden-extra", "dst/extra-tree", "dst/extra-link", "dst/extra-fifo"})
        EXPECT_FALSE(m_tree.Exists(gone)) << gone;
    // dst/extra-link points here, so this shows that the link was removed and its target left
    // alone.
    EXPECT_EQ(m_tree.ReadFile("src/keep"), "s");
}

TEST_F(DirectoryOpsTest, PurgeOfAMissingDestinationDoesNothing) {
    m_tree.MakeDir("src");
    Rig rig;
    EXPECT_EQ(rig.engine.PurgeExtraneous(m_tree.Path("src"), m_tree.Path("dst")), 1);
    EXPECT_TRUE(rig.prompt.Questions().empty());
}

TEST_F(DirectoryOpsTest, PurgeStopsBetweenEntriesWithNonzero) {
    m_tree.MakeDir("src");
    m_tree.WriteFile("dst/extra1", "x");
    m_tree.WriteFile("dst/extra2", "x");
    Rig rig;
    // Set before the first entry, so both extras stay. The result is still 1, as a stop is not a
    // failure; DeleteTree, by contrast, carries on once it has begun.
    rig.engine.RequestStop();
    EXPECT_EQ(rig.engine.PurgeExtraneous(m_tree.Path("src"), m_tree.Path("dst")), 1);
    EXPECT_TRUE(m_tree.Exists("dst/extra1"));
    EXPECT_TRUE(m_tree.Exists("dst/extra2"));
}

TEST_F(DirectoryOpsTest, PurgeKeepsAnEntryWhoseSourceCannotBeLookedAt) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << kNeedsRoot;
    ::chmod(m_tree.Root().c_str(), 0755);
    m_tree.MakeDir("closed-src", 0700);  // root's: 65534 cannot look inside
    m_tree.MakeDir("open-src", 0755);
    m_tree.WriteFile("dst/extra", "x");
    // With dst and the entry owned by 65534 a deletion would succeed if it were tried. So the
    // entry surviving the first purge is the engine's choice, and the second purge, against a
    // readable source, removes it.
    ASSERT_EQ(::chown(m_tree.Path("dst").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(m_tree.Path("dst/extra").c_str(), kNobody, kNobody), 0);

    const std::string report = AsNobody([&]() -> std::string {
        Rig rig;
        if (rig.engine.PurgeExtraneous(m_tree.Path("closed-src"), m_tree.Path("dst")) != 1) return "result not 1";
        if (!m_tree.Exists("dst/extra")) return "deleted although the source could not be looked at";
        // The same entry against a source that plainly lacks it goes.
        if (rig.engine.PurgeExtraneous(m_tree.Path("open-src"), m_tree.Path("dst")) != 1) return "second not 1";
        if (m_tree.Exists("dst/extra")) return "kept although the source lacks it";
        if (!rig.prompt.Questions().empty()) return "questions: " + Texts(rig.prompt);
        return {};
    });
    EXPECT_EQ(report, "");
}

TEST_F(DirectoryOpsTest, PurgeGoesOnPastADeletionTheUserPassesOver) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << kNeedsRoot;
    ::chmod(m_tree.Root().c_str(), 0755);
    m_tree.MakeDir("src");
    // The folder "extra" stays root's while dst and extra2 are handed to 65534 below, so one entry
    // cannot be emptied and the other can go. The question names the file inside, not the folder
    // that the purge set out to delete.
    m_tree.WriteFile("dst/extra/locked", "stays");  // root's directory inside
    m_tree.WriteFile("dst/extra2", "goes");
    ASSERT_EQ(::chown(m_tree.Path("dst").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(m_tree.Path("dst/extra2").c_str(), kNobody, kNobody), 0);
    const std::string report = AsNobody([&]() -> std::string {
        Rig rig({PromptAnswer::Ok});
        if (rig.engine.PurgeExtraneous(m_tree.Path("src"), m_tree.Path("dst")) != 1) return "result not 1";
        if (Texts(rig.prompt) !=
            "Can't Delete File " + m_tree.Path("dst/extra/locked") + "\n" + SystemErrorText(EACCES) + "\n")
            return "questions: " + Texts(rig.prompt);
        return {};
    });
    EXPECT_EQ(report, "");
    EXPECT_TRUE(m_tree.Exists("dst/extra/locked"));
    EXPECT_FALSE(m_tree.Exists("dst/extra2"));
}

}  // namespace
}  // namespace tessik
