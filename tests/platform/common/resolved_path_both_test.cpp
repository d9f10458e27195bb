// The one spelling of a folder that keys what is kept about it between runs:
// every spelling of one folder gives the same, and a path that cannot be
// resolved says why and where.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/common/platform_facts.h"
#include "platform/resolved_path.h"

namespace tessik {
namespace {

TEST(ResolvedPathBoth, SpellingsOfOneFolderResolveAlike) {
    test::TempTree tree;
    tree.MakeDir("dst/sub");
    const SysResult<std::string> plain = ResolvedFolderPath(tree.Path("dst"));
    ASSERT_TRUE(plain.ok()) << plain.status();
    const std::string spellings[] = {
        tree.Path("dst/sub/.."),
        tree.Path("dst/."),
        test::OnThisSystem(tree.Path("dst"), tree.Path("DST")),
    };
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(ResolvedFolderPath(spelling), *plain);
    }
    EXPECT_NE(ResolvedFolderPath(tree.Path("dst/sub")), *plain);
}

TEST(ResolvedPathBoth, AMissingFolderFailsWhereTheSystemResolvesLinks) {
    test::TempTree tree;
    const SysResult<std::string> missing = ResolvedFolderPath(tree.Path("missing"));
    if (test::kWindows) {
        // Windows spells the path without looking at the disk.
        ASSERT_TRUE(missing.ok()) << missing.status();
        EXPECT_EQ(*missing, *ResolvedFolderPath(tree.Path("MISSING")));
        return;
    }
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.kind(), FailureKind::NotFound);
    EXPECT_EQ(missing.status().operation(), "resolve");
    EXPECT_EQ(missing.status().path(), tree.Path("missing"));
}

}  // namespace
}  // namespace tessik
