// Whole runs on Windows: what the ANSI calls and the 259-character limit
// kept from being mirrored, the attribute word, and reparse points, which are
// passed over and named instead of followed.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/common/engine_run.h"
#include "support/temp_tree.h"
#include "platform/file_status.h"
#include "win32/win32_fixture.h"

namespace tessik {
namespace {

using test::RunEngine;

TEST(MirrorWindows, TreeDeeperThanTheOldPathLimit) {
    test::TempTree tree;
    // The loop below adds 30 characters a turn and stops at the first length of 330 or more, so
    // the folder's path is past the limit before the file name is joined to it.
    std::string relative = "src";
    while (tree.Path(relative).size() < 330) relative += "\\a folder named at some length";
    tree.WriteFile(relative + "\\deep file.txt", "deep");
    const auto outcome = RunEngine(tree.Path("src"), tree.Path("dst"));
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.questions.empty()) << outcome.questions.front().text;
    EXPECT_EQ(outcome.copied, 1);
    // substr(3) drops "src" and keeps the separator after it, so the copy's path is exactly as
    // long as the source's.
    const std::string copy = "dst" + relative.substr(3) + "\\deep file.txt";
    ASSERT_GT(tree.Path(copy).size(), 300u);
    EXPECT_EQ(tree.ReadFile(copy), "deep");
}

TEST(MirrorWindows, AttributeWordTravels) {
    test::TempTree tree;
    tree.WriteFile("src/hidden", "h");
    tree.WriteFile("src/system", "s");
    tree.WriteFile("src/locked", "r");
    tree.MakeDir("src/hidden folder");
    test::SetAttributeWord(tree.Path("src/hidden"), kAttrHidden | kAttrArchive);
    test::SetAttributeWord(tree.Path("src/system"), kAttrSystem | kAttrArchive);
    // The read-only bit is set once the content is written, since Windows refuses to open a
    // read-only file for writing.
    test::SetAttributeWord(tree.Path("src/locked"), kAttrReadOnly | kAttrArchive);
    test::SetAttributeWord(tree.Path("src/hidden folder"), kAttrHidden | kAttrDirectory);
    const auto outcome = RunEngine(tree.Path("src"), tree.Path("dst"));
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.questions.empty()) << outcome.questions.front().text;
    for (const char* name : {"hidden", "system", "locked", "hidden folder"}) {
        SCOPED_TRACE(name);
        // The mask keeps read-only (0x01), hidden (0x02), system (0x04), directory (0x10) and
        // archive (0x20); other bits may differ between the two sides. The file "hidden", for one,
        // was given 0x02 and 0x20, so 0x22 is compared.
        EXPECT_EQ(test::AttributeWordOf(tree.Path(std::string("dst/") + name)) & 0x37,
                  test::AttributeWordOf(tree.Path(std::string("src/") + name)) & 0x37);
    }
    // A second run finds the read-only copy up to date and leaves it alone.
    const auto second = RunEngine(tree.Path("src"), tree.Path("dst"));
    EXPECT_EQ(second.copied, 0);
    EXPECT_TRUE(second.questions.empty());
}

TEST(MirrorWindows, JunctionInTheSourceIsPassedOverAndNamed) {
    test::TempTree tree;
    tree.WriteFile("src/real.txt", "real");
    tree.WriteFile("elsewhere/outside.txt", "outside");
    std::string why;
    // A junction that points back up its own tree would be mirrored again
    // and again if it were followed.
    if (!test::MakeJunction(tree.Path("src"), tree.Path("src/loop"), why))
        GTEST_SKIP() << "no junction can be made here: " << why;
    // The first junction showed that junctions can be made here, so a failure now fails the test
    // instead of skipping it.
    ASSERT_TRUE(test::MakeJunction(tree.Path("elsewhere"), tree.Path("src/away"), why)) << why;
    const auto outcome = RunEngine(tree.Path("src"), tree.Path("dst"));
    ASSERT_TRUE(outcome.finished);
    // Only real.txt counts. Following "away" would add outside.txt, and following "loop" would add
    // real.txt again under dst/loop.
    EXPECT_EQ(outcome.copied, 1);
    EXPECT_FALSE(tree.Exists("dst/loop"));
    EXPECT_FALSE(tree.Exists("dst/away"));
    // Sorted so that the test does not depend on the order in which the run met the two junctions.
    auto named = outcome.passedOver;
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, (std::vector<std::string>{tree.Path("src/away"), tree.Path("src/loop")}));
}

TEST(MirrorWindows, JunctionInTheDestinationGoesAsItself) {
    test::TempTree tree;
    tree.WriteFile("src/x/file.txt", "new");
    tree.WriteFile("victim/precious.txt", "must stay");
    tree.MakeDir("dst");
    std::string why;
    if (!test::MakeJunction(tree.Path("victim"), tree.Path("dst/x"), why))
        GTEST_SKIP() << "no junction can be made here: " << why;
    const auto outcome = RunEngine(tree.Path("src"), tree.Path("dst"), {.purge = true});
    ASSERT_TRUE(outcome.finished);
    // The three checks work together: nothing was deleted through the junction, nothing was
    // written through it, and the new file is still found under dst/x. A junction left in place
    // would fail one of the last two.
    EXPECT_EQ(tree.ReadFile("victim/precious.txt"), "must stay");
    EXPECT_FALSE(tree.Exists("victim/file.txt"));
    EXPECT_EQ(tree.ReadFile("dst/x/file.txt"), "new");
}

}  // namespace
}  // namespace tessik
