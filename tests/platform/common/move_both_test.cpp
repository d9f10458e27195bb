// Moving an entry between two folder handles, on both systems: the entry
// goes over with everything in it, and a taken name fails with Exists and
// is never replaced, whatever stands there.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_tree.h"
#include "platform/file_move.h"
#include "platform/folder.h"
#include "platform/common/platform_facts.h"

namespace tessik {
namespace {

// Each test starts from two sibling folders, filled afresh and opened as handles, whose entries
// share no name across the two sides. MoveEntry gets names relative to those handles, while the
// checks look at the tree by path through m_tree, so a move is judged by what is on disk as well
// as by its status. The handles are declared after the tree and so are destroyed before it.
class MoveBoth : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.WriteFile("from/file", "file");
        m_tree.WriteFile("from/dir/inner", "inner");
        m_tree.WriteFile("to/taken-file", "taken");
        m_tree.WriteFile("to/taken-dir/kept", "kept");
        m_tree.MakeDir("to/taken-empty");
        ASSERT_TRUE(m_from.OpenRoot(m_tree.Path("from")).ok());
        ASSERT_TRUE(m_to.OpenRoot(m_tree.Path("to")).ok());
    }
    test::TempTree m_tree;
    CFolder m_from;
    CFolder m_to;
};

TEST_F(MoveBoth, EntriesGoOverWithWhatTheyHold) {
    const SysStatus file = MoveEntry(m_from, "file", m_to, "file.~1~");
    EXPECT_TRUE(file.ok()) << file;
    EXPECT_EQ(m_tree.ReadFile("to/file.~1~"), "file");
    EXPECT_FALSE(m_tree.Exists("from/file"));
    const SysStatus dir = MoveEntry(m_from, "dir", m_to, "dir");
    EXPECT_TRUE(dir.ok()) << dir;
    EXPECT_EQ(m_tree.ReadFile("to/dir/inner"), "inner");
    EXPECT_FALSE(m_tree.Exists("from/dir"));
}

TEST_F(MoveBoth, ATakenNameIsNeverReplaced) {
    struct Case {
        const char* from;
        const char* to;
    };
    // The pair "dir" onto "taken-empty" matters most: a plain POSIX rename puts a folder over an
    // empty one without an error.
    const Case cases[] = {
        {"file", "taken-file"}, {"file", "taken-dir"}, {"file", "taken-empty"},
        {"dir", "taken-file"},  {"dir", "taken-dir"},  {"dir", "taken-empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " onto " + c.to);
        const SysStatus moved = MoveEntry(m_from, c.from, m_to, c.to);
        EXPECT_EQ(moved.kind(), FailureKind::Exists) << moved;
        EXPECT_FALSE(IsOtherVolume(moved));
        // The failure names the entry that was to move, not the taken name that stopped it.
        EXPECT_EQ(moved.path(), m_from.PathOf(c.from));
    }
    EXPECT_EQ(m_tree.ReadFile("from/file"), "file");
    EXPECT_EQ(m_tree.ReadFile("from/dir/inner"), "inner");
    EXPECT_EQ(m_tree.ReadFile("to/taken-file"), "taken");
    EXPECT_EQ(m_tree.ReadFile("to/taken-dir/kept"), "kept");
    EXPECT_TRUE(m_tree.Exists("to/taken-empty"));
}

TEST_F(MoveBoth, NamesThatAreNoSingleEntryAreRefused) {
    // "dir/inner" does exist below the source folder, so its refusal comes from the shape of the
    // name and not from a missing entry.
    for (const char* name : {"", ".", "..", "dir/inner"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(MoveEntry(m_from, name, m_to, "new").ok());
        EXPECT_FALSE(MoveEntry(m_from, "file", m_to, name).ok());
    }
    EXPECT_EQ(m_tree.ReadFile("from/file"), "file");
    EXPECT_FALSE(m_tree.Exists("to/new"));
}

}  // namespace
}  // namespace tessik
