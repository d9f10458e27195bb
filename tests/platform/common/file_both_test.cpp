// The file object on both systems: chunked copy, emptying on create, and
// refusal of what is not a plain file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"
#include "platform/file.h"
#include "platform/file_exception.h"

namespace tessik {
namespace {

TEST(FileBoth, CopiesInChunksToTheEnd) {
    test::TempTree tree;
    std::string content;
    for (int i = 0; i < 100'000; ++i) content += static_cast<char>('a' + i % 26);
    tree.WriteFile("src", content);
    tree.WriteFile("dst", std::string(300'000, 'z'));  // emptied by the create

    CFile source;
    CFile dest;
    ASSERT_TRUE(source.OpenRead(tree.Path("src")));
    ASSERT_EQ(source.GetLength(), content.size());
    ASSERT_TRUE(dest.OpenCreate(tree.Path("dst")));
    std::vector<char> buffer(30'000);
    std::size_t total = 0;
    for (std::size_t n; (n = source.CopyChunkTo(dest, buffer.data(), buffer.size())) > 0;) total += n;
    EXPECT_EQ(total, content.size());
    EXPECT_EQ(source.CopyChunkTo(dest, buffer.data(), buffer.size()), 0u);
    source.Close();
    dest.Close();
    EXPECT_FALSE(dest.IsOpen());
    EXPECT_EQ(tree.ReadFile("dst"), content);
}

TEST(FileBoth, ReadAndWriteDirectly) {
    test::TempTree tree;
    CFile out;
    ASSERT_TRUE(out.OpenCreate(tree.Path("f")));
    out.Write("hello", 5);
    out.Close();
    CFile in;
    ASSERT_TRUE(in.OpenRead(tree.Path("f")));
    char buffer[16] = {};
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(in.Read(buffer, sizeof buffer), 0u);
}

TEST(FileBoth, OpensFailWithoutRaisingOnWhatIsNoFile) {
    test::TempTree tree;
    tree.MakeDir("folder");
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"a folder", tree.Path("folder")},
        {"nothing", tree.Path("missing")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CFile file;
        EXPECT_FALSE(file.OpenRead(c.path));
        EXPECT_NE(LastSystemError(), 0);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.GetLength().has_value());
    }
    CFile file;
    EXPECT_FALSE(file.OpenCreate(tree.Path("folder")));
    EXPECT_FALSE(file.OpenCreate(tree.Path("missing/below")));
}

}  // namespace
}  // namespace tessik
