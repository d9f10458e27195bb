// One more name for a file: both names then hold the one file, a taken name
// is never replaced, and a system without hard links says so.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/entry_identity.h"
#include "platform/file_ops.h"
#include "platform/folder.h"

namespace tessik {
namespace {

TEST(HardLink, ASecondNameOfTheOneFile) {
    test::TempTree tree;
    tree.WriteFile("from/file", "content");
    tree.WriteFile("to/taken", "kept");
    CFolder from;
    CFolder to;
    ASSERT_TRUE(from.OpenRoot(tree.Path("from")).ok());
    ASSERT_TRUE(to.OpenRoot(tree.Path("to")).ok());

    const SysStatus linked = CreateHardLink(from, "file", to, "second");
    if (linked.kind() == FailureKind::Unsupported) GTEST_SKIP() << "no hard links here: " << linked;
    ASSERT_TRUE(linked.ok()) << linked;
    EntryIdentity first;
    EntryIdentity second;
    ASSERT_TRUE(GetEntryIdentity(from, "file", first).ok());
    ASSERT_TRUE(GetEntryIdentity(to, "second", second).ok());
    EXPECT_EQ(first, second);
    EXPECT_EQ(tree.ReadFile("to/second"), "content");

    const SysStatus taken = CreateHardLink(from, "file", to, "taken");
    EXPECT_EQ(taken.kind(), FailureKind::Exists) << taken;
    EXPECT_EQ(taken.path(), to.PathOf("taken"));
    EXPECT_EQ(tree.ReadFile("to/taken"), "kept");

    EXPECT_EQ(CreateHardLink(from, "missing", to, "third").kind(), FailureKind::NotFound);
}

}  // namespace
}  // namespace tessik
