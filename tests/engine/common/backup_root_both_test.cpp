// The backup folder's handle, on both systems: one that cannot be had says
// why, with the path of the folder that could not be opened or made, and one
// that can is made where asked and then held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backup_root.h"
#include "platform/file_ops.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

// The rows share one tree, so a row that made a folder would change what later rows find. Rows
// that pass make as true fail for another reason: no path at all, or a plain file where a folder
// is needed.
TEST(BackupRootBoth, AFolderThatCannotBeHadSaysWhyAndWhere) {
    test::TempTree tree;
    tree.MakeDir("dest");
    tree.WriteFile("dest/file", "x");
    tree.WriteFile("plain", "x");
    const std::string dest = tree.Path("dest");
    const struct {
        const char* what;
        std::string backupDir;
        // The names leading from dest down to the backup folder, one per element: {"file", "bak"}
        // for dest/file/bak. Empty when the folder is not inside dest.
        std::vector<std::string> belowDest;
        bool make;
        FailureKind kind;
        // Where the failure arose, which need not be backupDir: for dest/file/bak it is dest/file,
        // the plain file on the way.
        std::string path;
    } cases[] = {
        {"no backup folder named", "", {}, true, FailureKind::NotFound, ""},
        {"missing and not to be made", tree.Path("missing"), {}, false, FailureKind::NotFound, tree.Path("missing")},
        {"a file at its path", tree.Path("plain"), {}, true, FailureKind::NotFolder, tree.Path("plain")},
        {"inside the destination, missing and not to be made", JoinPath(dest, "bak"), {"bak"}, false,
         FailureKind::NotFound, JoinPath(dest, "bak")},
        {"inside the destination, a file on the way", JoinPath(JoinPath(dest, "file"), "bak"), {"file", "bak"}, true,
         FailureKind::NotFolder, JoinPath(dest, "file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBackupRoot root;
        root.Reset(c.backupDir, dest, c.belowDest);
        const SysResult<std::shared_ptr<const CFolder>> opened = root.Root(c.make);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.kind(), c.kind) << opened.status();
        EXPECT_EQ(opened.status().path(), c.path);
    }
    // Checked after the loop, for the two rows that pass make as false: a refused request must
    // leave no folder behind.
    EXPECT_FALSE(tree.Exists("missing"));
    EXPECT_FALSE(tree.Exists("dest/bak"));
}

TEST(BackupRootBoth, AFolderMadeWhereAskedIsThenHeld) {
    test::TempTree tree;
    tree.MakeDir("dest");
    const std::string dest = tree.Path("dest");
    const struct {
        const char* what;
        std::string backupDir;
        std::vector<std::string> belowDest;
        const char* made;
    } cases[] = {
        {"beside the destination", tree.Path("bak"), {}, "bak"},
        {"inside the destination", JoinPath(dest, "inner"), {"inner"}, "dest/inner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CBackupRoot root;
        root.Reset(c.backupDir, dest, c.belowDest);
        const SysResult<std::shared_ptr<const CFolder>> made = root.Root(true);
        ASSERT_TRUE(made.ok()) << made.status();
        EXPECT_TRUE(tree.Exists(c.made));
        // With make false this call may not create anything, so it succeeds only through what the
        // first call left.
        const SysResult<std::shared_ptr<const CFolder>> again = root.Root(false);
        ASSERT_TRUE(again.ok()) << again.status();
        // Compares the shared pointers, so a second handle opened on the same path would fail
        // here; `made` keeps the first one alive meanwhile.
        EXPECT_EQ(*again, *made);
    }
}

}  // namespace
}  // namespace tessik
