// An open file's status on both systems: the status of a file opened for
// reading as it was at its open, and the status write of a file just created
// through its own handle, which no later lookup of its name stands in for.
#include <gtest/gtest.h>

#include <string>

#include "platform/common/platform_facts.h"
#include "support/temp_tree.h"
#include "platform/file.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/folder.h"

namespace tessik {
namespace {

// Checks the status calls of an open CFile against what a lookup by name gives, each test in its
// own temporary tree or with no file at all. The write test keeps a fixed order: create the file,
// write its data, set the status through the handle, close, and only then look the name up. The
// data goes first because a later write would move the modification time again. The last test
// shows that the same call on an object that opened nothing reports a failure.
TEST(FileHandleStatus, AFileOpenedWithItsStatusTellsTheStatusItsNameTells) {
    test::TempTree tree;
    tree.WriteFile("f", "twelve bytes");
    tree.SetTimes("f", 1'500'000'000);
    FileStatus byName;
    // Taken before the open, and nothing is read from the file in between, so even the access time
    // has to match.
    ASSERT_TRUE(GetFileStatus(tree.Path("f"), byName));

    CFolder folder;
    ASSERT_TRUE(folder.OpenRoot(tree.Root()).ok());
    CFile file;
    FileStatus open;
    ASSERT_TRUE(file.OpenRead(folder, "f", open).ok());
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(open.m_size, 12u);
    EXPECT_EQ(open.m_mtime, byName.m_mtime);
    EXPECT_EQ(open.m_atime, byName.m_atime);
    EXPECT_EQ(open.m_ctime, byName.m_ctime);
    EXPECT_EQ(open.m_attribute, byName.m_attribute);
    EXPECT_EQ(open.m_mode, byName.m_mode);
    EXPECT_EQ(open.m_kind, EntryKind::File);

    tree.MakeDir("folder");
    for (const char* name : {"missing", "folder"}) {
        SCOPED_TRACE(name);
        // The same CFile still holds "f" when the first row runs, so a failed open has to leave it
        // closed rather than holding on to the earlier file.
        const SysStatus failure = file.OpenRead(folder, name, open);
        EXPECT_FALSE(failure.ok());
        EXPECT_EQ(failure.path(), folder.PathOf(name));
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST(FileHandleStatus, TheStatusWriteOfANewFileGivesWhatItsPartsSay) {
    constexpr TimeValue kWrite = 1'600'000'000;
    constexpr TimeValue kAccess = 1'650'000'000;
    constexpr TimeValue kCreation = 1'550'000'000;
    const struct Case {
        const char* what;
        std::uint8_t attribute;
        std::uint32_t mode;
        CFile::StatusParts parts;
        bool readOnlyAfter;
        // Read-only takes the three write bits away: 0644 without 0222 is 0444. Times alone leaves
        // mode and attributes as they were, so the wanted 0755 never shows.
        std::uint32_t modeAfter;  // POSIX only; 0600 is what a new file has
    } cases[] = {
        {"times and a plain file's attributes", kAttrArchive, 0754, CFile::StatusParts::TimesAndAttributes, false,
         0754},
        {"times and read-only", kAttrArchive | kAttrReadOnly, 0644, CFile::StatusParts::TimesAndAttributes, true,
         0444},
        {"times alone", kAttrArchive | kAttrReadOnly, 0755, CFile::StatusParts::Times, false, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempTree tree;
        CFolder folder;
        ASSERT_TRUE(folder.OpenRoot(tree.Root()).ok());
        CFile file;
        ASSERT_TRUE(file.CreateNew(folder, "new").ok());
        ASSERT_TRUE(file.Write("data", 4).ok());
        FileStatus wanted;
        wanted.m_mtime = kWrite;
        wanted.m_atime = kAccess;
        wanted.m_ctime = kCreation;
        wanted.m_attribute = c.attribute;
        // The second value is the one for Windows, where the mode is not compared below.
        wanted.m_mode = test::OnThisSystem<std::uint32_t>(c.mode, 0);
        ASSERT_TRUE(file.SetStatus(wanted, c.parts).ok());
        ASSERT_TRUE(file.Close().ok());

        FileStatus after;
        ASSERT_TRUE(GetFileStatus(folder, "new", after));
        EXPECT_EQ(after.m_size, 4u);
        EXPECT_EQ(after.m_mtime, kWrite);
        EXPECT_EQ(after.m_atime, kAccess);
        // Wine keeps no creation time of its own.
        if (test::kWindows && !test::RunningUnderWine()) EXPECT_EQ(after.m_ctime, kCreation);
        EXPECT_EQ(after.IsReadOnly(), c.readOnlyAfter);
        if (!test::kWindows) EXPECT_EQ(after.m_mode, c.modeAfter);
        if (after.IsReadOnly()) {
            // Writable again, so that the tree can be removed on Windows too.
            FileStatus writable = after;
            // Only the read-only bit is cleared. The mask widens the byte, hence the cast back.
            writable.m_attribute = static_cast<std::uint8_t>(after.m_attribute & ~kAttrReadOnly);
            writable.m_mode = test::OnThisSystem<std::uint32_t>(0600, 0);
            ASSERT_TRUE(SetFileStatus(folder, "new", writable).ok());
        }
    }
}

TEST(FileHandleStatus, AStatusWriteWithoutAnOpenFileFails) {
    CFile file;
    FileStatus status;
    status.m_mtime = 1'600'000'000;
    // The modification time is set, so the missing file is the only reason left to fail.
    const SysStatus failure = file.SetStatus(status, CFile::StatusParts::Times);
    EXPECT_FALSE(failure.ok());
    EXPECT_EQ(failure.operation(), "write the status of");
}

}  // namespace
}  // namespace tessik
