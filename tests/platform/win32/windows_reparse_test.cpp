// Reparse points are never followed: a junction or link is Special, carries
// no directory bit, and is deleted as itself with its target left whole.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/file.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/win32/win32_entry.h"
#include "win32/win32_fixture.h"

namespace tessik {
namespace {

// Checks how reparse points are classified, first from bare attribute and tag values, then with a
// real junction on disk. The table test touches no file, so it also covers links, deduplicated
// files and devices that a test machine may be unable to make. The fixture tests then follow one
// junction through status, listing, opening and deletion.
TEST(WindowsReparseKind, KindAndWordOfEachEntry) {
    const struct {
        const char* what;
        win32::EntryFacts facts;
        EntryKind kind;
        std::uint32_t word;
    } cases[] = {
        {"file", {FILE_ATTRIBUTE_ARCHIVE, 0}, EntryKind::File, FILE_ATTRIBUTE_ARCHIVE},
        {"folder", {FILE_ATTRIBUTE_DIRECTORY, 0}, EntryKind::Directory, FILE_ATTRIBUTE_DIRECTORY},
        {"junction", {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_MOUNT_POINT},
         EntryKind::Special, FILE_ATTRIBUTE_REPARSE_POINT},
        {"link to a folder", {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK},
         EntryKind::Special, FILE_ATTRIBUTE_REPARSE_POINT},
        {"link to a file", {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_SYMLINK},
         EntryKind::Special, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
        // A reparse point that names no other entry (deduplicated data, a
        // cloud file) is read as the file it is.
        {"deduplicated file", {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, IO_REPARSE_TAG_DEDUP},
         EntryKind::File, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT},
        {"device", {FILE_ATTRIBUTE_DEVICE, 0}, EntryKind::Special, FILE_ATTRIBUTE_DEVICE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(win32::KindOf(c.facts), c.kind);
        // For the junction 0x10 | 0x400 goes in and 0x400 comes out. The directory bit is dropped
        // from a Special entry, so code that tests only that bit does not descend into it; the
        // deduplicated file keeps its word whole.
        EXPECT_EQ(win32::AttributeWord(c.facts), c.word);
    }
}

// GoogleTest builds a new fixture for each test, so the junction that one test deletes is there
// again for another. A skip in SetUp also keeps the test body from running.
class WindowsReparse : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.WriteFile("target/keep.txt", "must survive");
        std::string why;
        if (!test::MakeJunction(m_tree.Path("target"), m_tree.Path("junction"), why))
            GTEST_SKIP() << "no junction can be made here: " << why;
    }
    test::TempTree m_tree;
};

TEST_F(WindowsReparse, JunctionIsSpecialInStatusAndListing) {
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(m_tree.Path("junction"), status));
    EXPECT_EQ(status.m_kind, EntryKind::Special);
    EXPECT_FALSE(status.IsDirectory());
    EXPECT_FALSE(GetFileAttributes(m_tree.Path("junction"))->word & kAttrDirectory);

    CFileFind find;
    bool more = find.FindFile(m_tree.Root());
    bool seen = false;
    // FindNextFile moves to the next entry and tells whether another follows it. The entry is
    // therefore read after the call, even when the call returned false, or the last one would be
    // missed.
    while (more) {
        more = find.FindNextFile();
        if (find.GetFileName() != "junction") continue;
        seen = true;
        EXPECT_EQ(find.Kind(), EntryKind::Special);
        // A caller that picks folders by mask must pass the junction by.
        EXPECT_FALSE(find.MatchesMask(kAttrDirectory));
    }
    EXPECT_TRUE(seen);
}

TEST_F(WindowsReparse, JunctionIsDeletedAsItselfAndNeverWrittenThrough) {
    CFile file;
    // Opening must fail both ways, as success would mean the call had reached through to the
    // target.
    EXPECT_FALSE(file.OpenCreate(m_tree.Path("junction")).ok());
    EXPECT_FALSE(file.OpenRead(m_tree.Path("junction")).ok());
    EXPECT_TRUE(DeleteFile(m_tree.Path("junction")).ok());
    EXPECT_FALSE(m_tree.Exists("junction"));
    // Had the deletion followed the junction, the file in the target folder would show it.
    EXPECT_EQ(m_tree.ReadFile("target/keep.txt"), "must survive");
}

}  // namespace
}  // namespace tessik
