// How two folders lie to each other, through links, "..", doubled and
// trailing slashes and folders that do not exist yet.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

// Each row is two names for folders in one tree. The answer must depend on where the names lead
// and not on how they are spelled.
TEST(RelateFoldersTest, Table) {
    test::TempTree tree;
    tree.MakeDir("src/sub/deep");
    tree.MakeDir("src2");
    tree.MakeDir("other");
    tree.MakeLink("src", "to-src");
    tree.MakeLink("src/sub", "to-sub");
    tree.MakeLink("../other", "src/to-other");
    tree.WriteFile("src/file", "x");
    // The next two links point to folders that do not exist, one by a relative and one by a full
    // target. The link "loop" points to itself and can never be resolved.
    tree.MakeLink("src/later", "to-later");
    tree.MakeLink(tree.Path("src/sub/later"), "abs-to-later");
    tree.MakeLink("loop", "loop");

    using R = FolderRelation;
    struct Case {
        const char* first;
        const char* second;
        R relation;
    };
    // In "src/sub/new/../../new" the missing "new" is entered and left, the second ".." leads to
    // "src", and the result is "src/new", inside "src". "src2" begins with the text "src" but is
    // another component, so it is Distinct. "src/to-other/new" lies in "other" in spite of its
    // spelling.
    const Case cases[] = {
        {"src", "src", R::Same},
        {"src/", "src", R::Same},
        {"src//", "./src", R::Same},
        {"src/sub/..", "src", R::Same},
        {"to-src", "src", R::Same},
        {"to-src/", "src/sub/../", R::Same},
        {"src/new/..", "src", R::Same},
        {"src/new", "src/new/", R::Same},
        {"src", "src/sub", R::SecondInsideFirst},
        {"src/sub", "src", R::FirstInsideSecond},
        {"src//sub/deep", "src", R::FirstInsideSecond},
        {"to-sub", "src", R::FirstInsideSecond},
        {"src", "to-sub/deep", R::SecondInsideFirst},
        {"src", "src/new/deeper", R::SecondInsideFirst},
        {"src", "to-src/new", R::SecondInsideFirst},
        {"src/new", "src/new/deeper", R::SecondInsideFirst},
        {"src/sub/new/../../new", "src", R::FirstInsideSecond},
        {"src", "src2", R::Distinct},
        {"src2", "src", R::Distinct},
        {"src", "other", R::Distinct},
        {"src/to-other", "other", R::Same},
        {"src/to-other/new", "src", R::Distinct},
        {"other/new", "src", R::Distinct},
        {"src/new", "src/newer", R::Distinct},
        {"src/file/below", "src", R::FirstInsideSecond},
        {"src", "to-later", R::SecondInsideFirst},
        {"src", "to-later/new", R::SecondInsideFirst},
        {"abs-to-later/new", "src/sub", R::FirstInsideSecond},
        {"to-later", "src/later/", R::Same},
        {"loop/new", "src", R::Distinct},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " vs " + c.second);
        EXPECT_EQ(RelateFolders(tree.Path(c.first), tree.Path(c.second)), c.relation);
    }
}

TEST(RelateFoldersTest, RootHoldsEverything) {
    test::TempTree tree;
    EXPECT_EQ(RelateFolders("/", tree.Root()), FolderRelation::SecondInsideFirst);
    // Neither "not" nor "yet" exists, but the part of the path that does exist already places them
    // below the root.
    EXPECT_EQ(RelateFolders(tree.Path("not/yet"), "/"), FolderRelation::FirstInsideSecond);
    EXPECT_EQ(RelateFolders("/", "//"), FolderRelation::Same);
}

TEST(RelateFoldersTest, BindMountOfTheSourceIsStillTheSource) {
    test::TempTree tree;
    tree.MakeDir("src/sub");
    tree.MakeDir("view");
    // A bind mount needs privileges, so the test is skipped where it is refused.
    if (::mount(tree.Path("src").c_str(), tree.Path("view").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here: " << std::strerror(errno);
    // The mount shows the same folder under a second path with no link to resolve, so comparing
    // resolved paths would call the two Distinct. Device and inode number are what they share.
    EXPECT_EQ(RelateFolders(tree.Path("src"), tree.Path("view")), FolderRelation::Same);
    // "new" does not exist, so its nearest existing parent, "view/sub", has to be recognised as
    // "src/sub".
    EXPECT_EQ(RelateFolders(tree.Path("src"), tree.Path("view/sub/new")), FolderRelation::SecondInsideFirst);
    EXPECT_EQ(RelateFolders(tree.Path("view/sub"), tree.Path("src")), FolderRelation::FirstInsideSecond);
    ::umount2(tree.Path("view").c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace tessik
