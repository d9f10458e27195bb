// The status query and status write as both systems give them: whole-second
// times, the write of a source's record onto a copy, the attribute word with
// the differences between the systems in one table.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/common/platform_facts.h"
#include "platform/last_error.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"

namespace tessik {
namespace {

using test::OnThisSystem;

// Puts known times and modes on files, reads them with GetFileStatus and writes a FileStatus back
// with SetFileStatus to see which fields take effect. A status read from one path is also the
// record written to another, so reading and writing must agree on what the fields mean.
// GetFileStatus returns a bool and leaves its reason in LastSystemError, while SetFileStatus and
// GetFileAttributes return theirs. Where the systems differ, OnThisSystem picks the expected
// value.
constexpr TimeValue kSomeTime = 1'600'000'000;  // 2020-09-13

TEST(StatusBoth, TimesAreWholeSecondsAndTravelToACopy) {
    test::TempTree tree;
    tree.WriteFile("src", "12345");
    tree.WriteFile("copy", "12345");
    // The 0.7 seconds must be cut off, not rounded up to the next second. The copy starts 5000
    // seconds earlier, so a status write that did nothing would show.
    tree.SetTimes("src", kSomeTime, 700'000'000);
    tree.SetTimes("copy", kSomeTime - 5000);

    FileStatus source;
    ASSERT_TRUE(GetFileStatus(tree.Path("src"), source));
    EXPECT_EQ(source.m_mtime, kSomeTime);
    EXPECT_NE(source.m_atime, 0);
    EXPECT_NE(source.m_ctime, 0);
    EXPECT_EQ(source.m_size, 5u);
    EXPECT_EQ(source.m_kind, EntryKind::File);
    EXPECT_FALSE(source.IsDirectory());

    ASSERT_TRUE(SetFileStatus(tree.Path("copy"), source).ok());
    FileStatus copy;
    ASSERT_TRUE(GetFileStatus(tree.Path("copy"), copy));
    EXPECT_EQ(copy.m_mtime, source.m_mtime);
    EXPECT_EQ(copy.m_atime, source.m_atime);
    EXPECT_EQ(copy.Attributes(), source.Attributes());
}

TEST(StatusBoth, TimeBeforeNineteenSeventyKeepsItsSign) {
    test::TempTree tree;
    tree.WriteFile("old", "x");
    // The time is half a second after -31'536'000. Rounding down gives that number back, while
    // cutting toward zero would give -31'535'999.
    tree.SetTimes("old", -86'400 * 365, 500'000'000);
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(tree.Path("old"), status));
    EXPECT_EQ(status.m_mtime, -86'400 * 365);
}

TEST(StatusBoth, ZeroWriteTimeWritesAttributesOnly) {
    test::TempTree tree;
    tree.WriteFile("f", "x");
    tree.SetTimes("f", kSomeTime);
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(tree.Path("f"), status));
    FileStatus record = status;
    // A write time of zero means "leave the times alone"; taken as a real time it would move the
    // file to 1970, which the check on m_mtime below would catch.
    record.m_mtime = 0;
    record.m_atime = 0;
    record.m_ctime = 0;
    // The word and the mode are made to agree: the word gains the read-only bit and the mode loses
    // its three write bits, as 0644 would become 0444.
    record.m_attribute |= kAttrReadOnly;
    record.m_mode &= ~0222u;
    ASSERT_TRUE(SetFileStatus(tree.Path("f"), record).ok());

    FileStatus after;
    ASSERT_TRUE(GetFileStatus(tree.Path("f"), after));
    EXPECT_EQ(after.m_mtime, kSomeTime);
    EXPECT_TRUE(after.IsReadOnly());
    // Back to writable, the times written as well, through the read-only state.
    ASSERT_TRUE(SetFileStatus(tree.Path("f"), status).ok());
    ASSERT_TRUE(GetFileStatus(tree.Path("f"), after));
    EXPECT_FALSE(after.IsReadOnly());
    EXPECT_EQ(after.m_mtime, kSomeTime);
}

TEST(StatusBoth, AttributeWordOnEachSystem) {
    test::TempTree tree;
    tree.MakeDir("folder");
    tree.WriteFile("plain", "x");
    tree.WriteFile(".dotted", "x");
    tree.WriteFile("locked", "x", 0444);
    const struct {
        const char* name;
        std::uint32_t mask;
        bool posix;
        bool windows;
    } cases[] = {
        {"folder", kAttrDirectory, true, true},
        {"plain", kAttrDirectory, false, false},
        {"plain", kAttrReadOnly, false, false},
        {"locked", kAttrReadOnly, true, true},
        {"plain", kAttrHidden, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " mask " << c.mask);
        FileStatus status;
        ASSERT_TRUE(GetFileStatus(tree.Path(c.name), status));
        EXPECT_EQ((status.m_attribute & c.mask) != 0, OnThisSystem(c.posix, c.windows));
        // The row is put to the second reader as well, so the short attribute read and the full
        // status cannot drift apart.
        const auto attributes = GetFileAttributes(tree.Path(c.name));
        ASSERT_TRUE(attributes.ok());
        EXPECT_EQ((attributes->word & c.mask) != 0, OnThisSystem(c.posix, c.windows));
    }
}

TEST(StatusBoth, LeadingDotHidesOnlyOnPosix) {
    // Windows hides by the attribute alone (see the Windows attribute tests).
    if (test::kWindows && test::RunningUnderWine())
        GTEST_SKIP() << "Wine marks names that begin with a dot hidden, as a Unix file manager would; "
                        "a real Windows does not";
    test::TempTree tree;
    tree.WriteFile(".dotted", "x");
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(tree.Path(".dotted"), status));
    EXPECT_EQ((status.m_attribute & kAttrHidden) != 0, OnThisSystem(true, false));
}

TEST(StatusBoth, NamesMatchByCaseOnlyOnPosix) {
    test::TempTree tree;
    tree.WriteFile("Report.TXT", "x");
    FileStatus status;
    EXPECT_TRUE(GetFileStatus(tree.Path("Report.TXT"), status));
    EXPECT_EQ(GetFileStatus(tree.Path("report.txt"), status), OnThisSystem(false, true));
}

TEST(StatusBoth, MissingEntryFailsAndWriteOntoItFails) {
    test::TempTree tree;
    FileStatus status;
    EXPECT_FALSE(GetFileStatus(tree.Path("missing"), status));
    // Read straight after the failed call, since a later system call may overwrite the last error.
    EXPECT_NE(LastSystemError(), 0);
    EXPECT_FALSE(GetFileAttributes(tree.Path("missing")).ok());
    // With a write time of zero the times would be skipped; a set one makes this a full write onto
    // the missing entry.
    status.m_mtime = kSomeTime;
    const SysStatus written = SetFileStatus(tree.Path("missing"), status);
    EXPECT_EQ(written.kind(), FailureKind::NotFound) << written;
    EXPECT_EQ(written.path(), tree.Path("missing"));
}

TEST(StatusBoth, PathsJoinWithTheSystemsSeparator) {
    const char* sep = OnThisSystem("/", "\\");
    // Three cases: a separator is put between, one already at the end is not doubled, and an empty
    // folder gives the bare name.
    EXPECT_EQ(JoinPath("a", "b"), std::string("a") + sep + "b");
    EXPECT_EQ(JoinPath(std::string("a") + sep, "b"), std::string("a") + sep + "b");
    EXPECT_EQ(JoinPath("", "b"), "b");
    EXPECT_TRUE(IsPathSeparator('/'));
    // On POSIX a backslash is an ordinary character in a file name, so splitting there would cut
    // names apart.
    EXPECT_EQ(IsPathSeparator('\\'), test::kWindows);
    EXPECT_FALSE(IsPathSeparator(':'));
}

}  // namespace
}  // namespace tessik
