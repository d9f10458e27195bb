// A folder's note: written once, read back, and a second write refused as a
// taken name; where the system keeps no notes, every call fails as such.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/folder.h"
#include "platform/folder_note.h"

namespace tessik {
namespace {

TEST(FolderNote, WrittenOnceAndReadBack) {
    test::TempTree tree;
    tree.MakeDir("dir");
    CFolder folder;
    ASSERT_TRUE(folder.OpenRoot(tree.Path("dir")).ok());

    const SysResult<std::string> none = ReadFolderNote(folder, "key");
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.status().path(), tree.Path("dir"));

    const SysStatus added = AddFolderNote(folder, "key", "first");
    if (added.kind() == FailureKind::Unsupported) {
        EXPECT_EQ(none.kind(), FailureKind::Unsupported);
        GTEST_SKIP() << "this file system keeps no notes: " << added;
    }
    ASSERT_TRUE(added.ok()) << added;
    const SysResult<std::string> read = ReadFolderNote(folder, "key");
    ASSERT_TRUE(read.ok()) << read.status();
    EXPECT_EQ(*read, "first");

    const SysStatus again = AddFolderNote(folder, "key", "second");
    EXPECT_EQ(again.kind(), FailureKind::Exists) << again;
    EXPECT_EQ(ReadFolderNote(folder, "key").value_or(""), "first");
}

}  // namespace
}  // namespace tessik
