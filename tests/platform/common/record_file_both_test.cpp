// Record files and the state folder's making: a new record never takes a
// name that is in use, a part written earlier is mended in place, and a
// folder path with a file on the way fails as such.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/file_ops.h"
#include "platform/record_file.h"

namespace tessik {
namespace {

// Takes a record file from Open through Append and WriteAt to Close, then turns to the making of
// nested folders. The mode given to Open decides what a name in use means: New fails and leaves
// the old content, Replace starts the file over. What was appended is read back from disk after
// Close.
TEST(RecordFile, AppendsAndMendsInPlace) {
    test::TempTree tree;
    CRecordFile file;
    const std::string path = tree.Path("run.txt");
    ASSERT_TRUE(file.Open(path, CRecordFile::Create::New).ok());
    ASSERT_TRUE(file.Append("outcome: ????\n").ok());
    ASSERT_TRUE(file.Append("line\n").ok());
    // 14 bytes for the first line and 5 for the second, newlines counted as one byte on both
    // systems.
    EXPECT_EQ(file.Size(), 19u);
    // Offset 9 is just past "outcome: ", and "done" is as long as the four question marks, so the
    // line after it stays where it was.
    ASSERT_TRUE(file.WriteAt(9, "done").ok());
    EXPECT_TRUE(file.Flush().ok());
    file.Close();
    EXPECT_EQ(tree.ReadFile("run.txt"), "outcome: done\nline\n");

    const SysStatus closed = file.Append("more");
    EXPECT_FALSE(closed.ok());
    EXPECT_TRUE(file.Flush().ok());  // nothing to push
}

TEST(RecordFile, ANewRecordNeverTakesAUsedName) {
    test::TempTree tree;
    tree.WriteFile("taken.txt", "kept");
    CRecordFile file;
    const SysStatus opened = file.Open(tree.Path("taken.txt"), CRecordFile::Create::New);
    EXPECT_EQ(opened.kind(), FailureKind::Exists) << opened;
    EXPECT_EQ(opened.path(), tree.Path("taken.txt"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(tree.ReadFile("taken.txt"), "kept");

    // The same object is used again: a failed Open must leave it closed and ready for another try.
    ASSERT_TRUE(file.Open(tree.Path("taken.txt"), CRecordFile::Create::Replace).ok());
    ASSERT_TRUE(file.Append("new").ok());
    file.Close();
    EXPECT_EQ(tree.ReadFile("taken.txt"), "new");
}

TEST(CreateFolderPath, MakesWhatIsMissingAndRefusesAFileOnTheWay) {
    test::TempTree tree;
    tree.WriteFile("file", "x");
    tree.MakeDir("there");
    const struct {
        const char* what;
        const char* path;
        FailureKind kind;
    } cases[] = {
        {"three levels missing", "a/b/c", FailureKind::None},
        {"a folder already there", "there", FailureKind::None},
        {"a file in its place", "file", FailureKind::NotFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SysStatus made = CreateFolderPath(tree.Path(c.path));
        EXPECT_EQ(made.kind(), c.kind) << made;
        if (made.ok()) {
            EXPECT_TRUE(GetFileAttributes(tree.Path(c.path)).ok());
        }
    }
    // Here the file is a parent of the wanted folder, and the systems may word that differently,
    // so either kind is accepted.
    const SysStatus below = CreateFolderPath(JoinPath(tree.Path("file"), "sub"));
    EXPECT_FALSE(below.ok()) << below;
    EXPECT_TRUE(IsAbsence(below.kind()) || below.kind() == FailureKind::NotFolder) << below;
}

}  // namespace
}  // namespace tessik
