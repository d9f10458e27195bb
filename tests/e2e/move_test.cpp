// Moves at the destination as tessik-mirror shows and makes them: a folder
// renamed in the source, a file moved to another folder and a name whose
// case alone changed are renamed at the destination, every copy kept.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// Matches a whole line only. The newline put before the text lets its first line match too, and
// the one after the line keeps "copy a" from matching "copy a.jpg". A last line without its
// newline is not found.
bool HasLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Each test starts with a destination still in the old layout and a source already rearranged, so
// the run in the test body is the first to meet the moves.
class MoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No two files share a size or content, so a copy that ends up under the wrong name shows
        // in the comparison of the trees.
        m_tree.WriteFile("src/photos/a.jpg", std::string(40000, 'a'));
        m_tree.WriteFile("src/photos/b.jpg", std::string(50000, 'b'));
        m_tree.WriteFile("src/photos/raw/c.nef", std::string(60000, 'c'));
        m_tree.WriteFile("src/docs/Notes.TXT", "notes");
        m_tree.WriteFile("src/docs/report.pdf", "report");
        m_tree.WriteFile("src/docs/keep.txt", "keep");
        const RunResult first = RunMirrorProgram({"--quiet", "--delete", Src(), Dst()});
        ASSERT_EQ(first.exitCode, 0) << first.Describe();
        // Noted before the source changes and keyed by the old path. photos/b.jpg is not noted:
        // looking it up with [] would insert 0 and the comparison would fail.
        for (const char* path : {"photos/a.jpg", "photos/raw/c.nef", "docs/Notes.TXT", "docs/report.pdf"})
            m_inodes[path] = test::Lstat(m_tree.Path(std::string("dst/") + path)).st_ino;
        // The user renames and moves in the source.
        Rename("photos", "pictures");
        // rename() makes no parent folders, so the target folder must exist before the report is
        // moved into it.
        m_tree.MakeDir("src/archive/2024");
        Rename("docs/report.pdf", "archive/2024/report.pdf");
        Rename("docs/Notes.TXT", "docs/notes.txt");
    }
    std::string Src() const { return m_tree.Path("src"); }
    std::string Dst() const { return m_tree.Path("dst"); }
    // Changes the source alone. A failed assertion here returns from this helper only, and SetUp
    // goes on, but gtest then skips the test body because the failure is fatal.
    void Rename(const std::string& from, const std::string& to) const {
        ASSERT_EQ(::rename(m_tree.Path("src/" + from).c_str(), m_tree.Path("src/" + to).c_str()), 0);
    }
    // A rename keeps the inode number, while a file written anew beside the old one gets another.
    // Equal numbers therefore show a kept copy where equal content could not.
    ino_t Inode(const std::string& path) const { return test::Lstat(m_tree.Path("dst/" + path)).st_ino; }

    TempTree m_tree;
    std::map<std::string, ino_t> m_inodes;
};

TEST_F(MoveTest, RenamesAtTheDestinationAndWritesNoFileAgain) {
    const RunResult run = RunMirrorProgram({"--delete", "--itemize", Src(), Dst()});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(HasLine(run.out, "move photos/ -> pictures/")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "move docs/report.pdf -> archive/2024/report.pdf")) << run.out;
    EXPECT_TRUE(HasLine(run.out, "move docs/Notes.TXT -> docs/notes.txt")) << run.out;
    // Searching for the newline together with the word finds an action only at the start of a
    // line, the first line included.
    EXPECT_EQ(("\n" + run.out).find("\ncopy "), std::string::npos) << run.out;
    EXPECT_EQ(("\n" + run.out).find("\ndelete "), std::string::npos) << run.out;
    // The six are the three files below pictures, the two in archive and docs that moved, and
    // keep.txt: moved files still count as checked.
    EXPECT_EQ(run.LastOutLine(), "checked 6, to copy 0, copied 0");
    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), Dst())), "");
    // The new path is compared with the number noted under the old one. For files below the folder
    // this shows that they went along with its single rename.
    EXPECT_EQ(Inode("pictures/a.jpg"), m_inodes["photos/a.jpg"]);
    EXPECT_EQ(Inode("pictures/raw/c.nef"), m_inodes["photos/raw/c.nef"]);
    EXPECT_EQ(Inode("archive/2024/report.pdf"), m_inodes["docs/report.pdf"]);
    EXPECT_EQ(Inode("docs/notes.txt"), m_inodes["docs/Notes.TXT"]);
}

TEST_F(MoveTest, SummaryAndDryRunCountTheMoves) {
    const RunResult dry = RunMirrorProgram({"--delete", "--dry-run", Src(), Dst()});
    ASSERT_EQ(dry.exitCode, 0) << dry.Describe();
    EXPECT_TRUE(HasLine(dry.out, "move photos/ -> pictures/")) << dry.out;
    // Three entries, not five files: the folder counts once for all it holds, then the report and
    // the notes file.
    EXPECT_TRUE(HasLine(dry.out, "entries to move at the destination: 3")) << dry.out;
    EXPECT_TRUE(HasLine(dry.out, "entries to delete: 0 (0 files, 0 folders)")) << dry.out;
    // The counter line counts no copy for what moves, like the real run's.
    EXPECT_TRUE(HasLine(dry.out, "files to copy: 0 (0 bytes)")) << dry.out;
    EXPECT_TRUE(HasLine(dry.out, "checked 6, to copy 0, copied 0")) << dry.out;
    // The old place still holds its file, so the real run below has the same three moves left to
    // make.
    EXPECT_TRUE(m_tree.Exists("dst/photos/a.jpg"));

    const RunResult run = RunMirrorProgram({"--delete", Src(), Dst()});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    // The moves have a counter of their own, apart from the files moved to a backup folder and
    // from the deletions.
    EXPECT_NE(run.out.find("deleted 0, moved 3, moved to backup 0, passed over 0, copied 0 bytes"),
              std::string::npos)
        << run.out;
    // A run without moves keeps the line it always had.
    const RunResult again = RunMirrorProgram({"--delete", Src(), Dst()});
    EXPECT_EQ(again.out.find("moved 3"), std::string::npos) << again.out;
    // With nothing moved the counter is left out altogether, not shown as 0: "deleted 0" is
    // followed directly by "moved to backup 0".
    EXPECT_NE(again.out.find("deleted 0, moved to backup 0,"), std::string::npos) << again.out;
}

// A move takes the entry away from its old place, which a run without --delete may not do. The
// file is copied to the new place instead, and the old copy stays with its inode.
TEST_F(MoveTest, WithoutDeleteNothingMoves) {
    const RunResult run = RunMirrorProgram({"--itemize", Src(), Dst()});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(("\n" + run.out).find("\nmove "), std::string::npos) << run.out;
    EXPECT_TRUE(HasLine(run.out, "copy pictures/a.jpg")) << run.out;
    EXPECT_EQ(Inode("photos/a.jpg"), m_inodes["photos/a.jpg"]);
    EXPECT_EQ(m_tree.ReadFile("dst/pictures/a.jpg"), std::string(40000, 'a'));
}

// --force must not turn moves into fresh copies: the line is still printed and the inode is still
// the one noted in SetUp.
TEST_F(MoveTest, ForcedRunMovesToo) {
    const RunResult run = RunMirrorProgram({"--delete", "--force", "--itemize", Src(), Dst()});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_TRUE(HasLine(run.out, "move photos/ -> pictures/")) << run.out;
    EXPECT_EQ(Inode("pictures/a.jpg"), m_inodes["photos/a.jpg"]);
}

}  // namespace
}  // namespace tessik::e2e
