// How two folders lie to each other on both systems: by their text where
// nothing is linked, with case telling folders apart only on POSIX.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/common/platform_facts.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

TEST(RelateBoth, Table) {
    test::TempTree tree;
    tree.MakeDir("src/sub/deep");
    tree.MakeDir("src2");
    tree.MakeDir("Other");
    tree.MakeDir("other");  // the same folder on Windows, a second one on POSIX
    using R = FolderRelation;
    const struct {
        const char* first;
        const char* second;
        R posix;
        R windows;
    } cases[] = {
        {"src", "src", R::Same, R::Same},
        {"src/sub/..", "src", R::Same, R::Same},
        {"src/sub", "src", R::FirstInsideSecond, R::FirstInsideSecond},
        {"src", "src/sub/deep", R::SecondInsideFirst, R::SecondInsideFirst},
        {"src", "src/not yet/made", R::SecondInsideFirst, R::SecondInsideFirst},
        {"src", "src2", R::Distinct, R::Distinct},
        {"Other", "other", R::Distinct, R::Same},
        {"SRC/SUB", "src", R::Distinct, R::FirstInsideSecond},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " vs " << c.second);
        EXPECT_EQ(RelateFolders(tree.Path(c.first), tree.Path(c.second)), test::OnThisSystem(c.posix, c.windows));
    }
}

}  // namespace
}  // namespace tessik
