// The cursor on its own: a worker's chain of folder handles from a tree's
// root down to the folder of its last job, and what it does when the tree
// changes under the handles it holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/folder_cursor.h"
#include "platform/last_error.h"
#include "platform/file_ops.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::TempTree;

class FolderCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.MakeDir("root/a/b");
        m_cursor.SetRoot(m_tree.Path("root"));
    }
    TempTree m_tree;
    CFolderCursor m_cursor;
};

TEST_F(FolderCursorTest, OpensTheFolderOfAPathBelowTheRoot) {
    const CFolder* folder = m_cursor.Open(m_tree.Path("root/a/b")).value_or(nullptr);
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(CreateDirectory(*folder, "made").ok());
    EXPECT_TRUE(m_tree.Exists("root/a/b/made"));
    std::string name;
    const CFolder* parent = m_cursor.OpenParent(m_tree.Path("root/a/b/file"), name).value_or(nullptr);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(name, "file");
    EXPECT_EQ(parent->Path(), folder->Path());
}

// A held folder removed (and made again under its name) never takes the
// next entries: they would be lost with the removed folder.
TEST_F(FolderCursorTest, AHeldFolderRemovedIsOpenedAgain) {
    struct Case {
        const char* what;
        const char* removed;  // the folder removed and made again, below the root
    };
    const Case cases[] = {
        {"the deepest folder held", "a/b"},
        {"a folder above it", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(m_cursor.Open(m_tree.Path("root/a/b")).value_or(nullptr), nullptr);
        test::RemoveTreeForce(m_tree.Path("root/" + std::string(c.removed)));
        m_tree.MakeDir("root/a/b");
        const CFolder* folder = m_cursor.Open(m_tree.Path("root/a/b")).value_or(nullptr);
        ASSERT_NE(folder, nullptr);
        const SysStatus made = CreateDirectory(*folder, "after");
        ASSERT_TRUE(made.ok()) << made;
        EXPECT_TRUE(m_tree.Exists("root/a/b/after"));
        test::RemoveTreeForce(m_tree.Path("root/a/b/after"));
    }
}

// A link swapped in for a folder below the root is refused, and named.
TEST_F(FolderCursorTest, ALinkInPlaceOfAFolderIsRefused) {
    m_tree.MakeDir("outside");
    ASSERT_NE(m_cursor.Open(m_tree.Path("root/a")).value_or(nullptr), nullptr);
    test::RemoveTreeForce(m_tree.Path("root/a"));
    m_tree.MakeLink(m_tree.Path("outside"), "root/a");
    const SysResult<const CFolder*> refused = m_cursor.Open(m_tree.Path("root/a/b"));
    EXPECT_EQ(refused.kind(), FailureKind::FoundLink);
    EXPECT_EQ(refused.status().path(), m_tree.Path("root/a"));
    EXPECT_FALSE(m_tree.Exists("outside/b"));
}

// A path that is not below the root is the user's own: it is opened as a
// root of its own, links in it followed.
TEST_F(FolderCursorTest, APathOutsideTheRootIsOpenedAsItsOwnRoot) {
    m_tree.MakeDir("elsewhere/inner");
    m_tree.MakeLink(m_tree.Path("elsewhere"), "link");
    const CFolder* folder = m_cursor.Open(m_tree.Path("link/inner")).value_or(nullptr);
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(CreateDirectory(*folder, "made").ok());
    EXPECT_TRUE(m_tree.Exists("elsewhere/inner/made"));
    // The chain below the root is kept meanwhile.
    const CFolder* below = m_cursor.Open(m_tree.Path("root/a/b")).value_or(nullptr);
    ASSERT_NE(below, nullptr);
    const SysResult<const CFolder*> nowhere = m_cursor.Open(m_tree.Path("nowhere"));
    EXPECT_EQ(nowhere.kind(), FailureKind::NotFound);
    EXPECT_EQ(nowhere.status().path(), m_tree.Path("nowhere"));
}

// After CloseBelow, a folder replaced below the kept level is opened anew.
TEST_F(FolderCursorTest, CloseBelowLetsAReplacedFolderBeOpenedAnew) {
    ASSERT_NE(m_cursor.Open(m_tree.Path("root/a/b")).value_or(nullptr), nullptr);
    m_cursor.CloseBelow(m_tree.Path("root/a"));
    ASSERT_EQ(::rename(m_tree.Path("root/a/b").c_str(), m_tree.Path("root/moved").c_str()), 0);
    m_tree.MakeDir("root/a/b");
    const CFolder* folder = m_cursor.Open(m_tree.Path("root/a/b")).value_or(nullptr);
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(CreateDirectory(*folder, "new").ok());
    EXPECT_TRUE(m_tree.Exists("root/a/b/new"));
    EXPECT_FALSE(m_tree.Exists("root/moved/new"));
}

// The folders of the last few jobs stay held, so jobs of several folders
// mixed in the queue open each once: a held folder moved meanwhile is still
// the one reached (what lands in it lands where it went, inside the tree),
// and one that other folders pushed out is looked for afresh by its names.
TEST_F(FolderCursorTest, HeldFoldersStayHeldWhileOthersAreOpened) {
    m_tree.MakeDir("root/c");
    ASSERT_NE(m_cursor.Open(m_tree.Path("root/a/b")).value_or(nullptr), nullptr);
    ASSERT_NE(m_cursor.Open(m_tree.Path("root/c")).value_or(nullptr), nullptr);
    ASSERT_EQ(::rename(m_tree.Path("root/a/b").c_str(), m_tree.Path("root/moved").c_str()), 0);
    m_tree.MakeDir("root/a/b");
    const CFolder* held = m_cursor.Open(m_tree.Path("root/a/b")).value_or(nullptr);
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(CreateDirectory(*held, "followed").ok());
    EXPECT_TRUE(m_tree.Exists("root/moved/followed"));

    // Enough other folders push it out; it is then the folder at its names.
    for (std::size_t i = 0; i <= CFolderCursor::kHeldFolders; ++i) {
        m_tree.MakeDir("root/other" + std::to_string(i));
        ASSERT_NE(m_cursor.Open(m_tree.Path("root/other" + std::to_string(i))).value_or(nullptr), nullptr);
    }
    const CFolder* fresh = m_cursor.Open(m_tree.Path("root/a/b")).value_or(nullptr);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(CreateDirectory(*fresh, "anew").ok());
    EXPECT_TRUE(m_tree.Exists("root/a/b/anew"));
}

// A folder deeper than any path can name (longer than the system's path
// limit) is reached one level at a time, and a link deep down is refused.
TEST_F(FolderCursorTest, AFolderDeeperThanAPathCanNameIsReached) {
    const std::string level(60, 'd');
    constexpr int kLevels = 120;  // some 7,300 bytes of path below the root
    std::string path = m_tree.Path("root");
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < kLevels; ++i) {
        ASSERT_EQ(::mkdirat(fd, level.c_str(), 0755), 0);
        const int next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        path = JoinPath(path, level);
    }
    ASSERT_EQ(::symlinkat("/", fd, "link"), 0);
    ::close(fd);

    const SysResult<const CFolder*> opened = m_cursor.Open(path);
    ASSERT_TRUE(opened.ok()) << opened.status();
    const CFolder* deep = *opened;
    ASSERT_TRUE(CreateDirectory(*deep, "bottom").ok());
    EXPECT_NE(m_cursor.Open(JoinPath(path, "bottom")).value_or(nullptr), nullptr);
    const SysResult<const CFolder*> refused = m_cursor.Open(JoinPath(JoinPath(path, "link"), "tmp"));
    EXPECT_EQ(refused.kind(), FailureKind::FoundLink);
    EXPECT_EQ(refused.status().path(), JoinPath(path, "link"));
}

}  // namespace
}  // namespace tessik
