// The attribute word as Windows gives it, and the FILETIME conversion.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/win32/file_time.h"
#include "win32/win32_fixture.h"

namespace tessik {
namespace {


// Moves attribute words and times between files on disk and the layer's records, with the test
// helpers setting or reading the raw values on the other side. The status record carries the low
// bits of the word and can be written onto another file, while FileAttributes carries the word
// with its higher bits. The last test needs no file and checks the tick arithmetic alone. Tests of
// values that Wine does not store are skipped there.
TEST(WindowsAttributes, HiddenSystemAndReadOnlyTravelWithTheStatus) {
    test::TempTree tree;
    tree.WriteFile("src", "x");
    tree.WriteFile("copy", "x");
    const struct {
        const char* what;
        std::uint32_t word;
    } cases[] = {
        // Every case keeps the archive bit: Wine reports it on every file.
        {"hidden", kAttrHidden | kAttrArchive},
        {"system", kAttrSystem | kAttrArchive},
        {"read-only and hidden", kAttrReadOnly | kAttrHidden | kAttrArchive},
        {"all three", kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive},
        {"archive alone", kAttrArchive},
    };
    // All rows share the two files, so bits left by one row must be gone after the next. The rows
    // after a read-only one also need SetFileStatus to succeed on a copy that is read-only at that
    // moment.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::SetAttributeWord(tree.Path("src"), c.word);
        FileStatus source;
        ASSERT_TRUE(GetFileStatus(tree.Path("src"), source));
        EXPECT_EQ(source.m_attribute, c.word);
        ASSERT_TRUE(SetFileStatus(tree.Path("copy"), source).ok());
        // The mask keeps the bits a status can hold, so a higher bit set by the system does not
        // fail the row.
        EXPECT_EQ(test::AttributeWordOf(tree.Path("copy")) & 0x7F, c.word);
        FileStatus copy;
        ASSERT_TRUE(GetFileStatus(tree.Path("copy"), copy));
        EXPECT_EQ(copy.m_attribute, c.word);
        EXPECT_EQ(copy.m_mtime, source.m_mtime);
    }
}

TEST(WindowsAttributes, AttributeCallsWriteTheWordAndClearOnlyReadOnly) {
    test::TempTree tree;
    tree.WriteFile("f", "x");
    ASSERT_TRUE(SetFileAttributes(tree.Path("f"), {kAttrReadOnly | kAttrHidden, 0}).ok());
    EXPECT_EQ(test::AttributeWordOf(tree.Path("f")) & ~kAttrArchive, kAttrReadOnly | kAttrHidden);
    // ClearReadOnly gets the attributes and no path, so the file itself changes only at the
    // SetFileAttributes call that follows.
    const FileAttributes cleared = ClearReadOnly(*GetFileAttributes(tree.Path("f")));
    EXPECT_EQ(cleared.word & ~kAttrArchive, kAttrHidden);
    ASSERT_TRUE(SetFileAttributes(tree.Path("f"), cleared).ok());
    EXPECT_EQ(test::AttributeWordOf(tree.Path("f")) & ~kAttrArchive, kAttrHidden);
}

TEST(WindowsAttributes, BitsAboveTheRecordsByteAreSeenAndWritten) {
    test::TempTree tree;
    tree.WriteFile("f", "x");
    test::SetAttributeWord(tree.Path("f"), kAttrTemporary | kAttrArchive);
    const auto attributes = GetFileAttributes(tree.Path("f"));
    ASSERT_TRUE(attributes.ok());
    // Both conditions are needed: on Windows itself a missing temporary bit must still fail the
    // test.
    if (test::RunningUnderWine() && (attributes->word & kAttrTemporary) == 0)
        GTEST_SKIP() << "Wine keeps only the read-only, hidden, system and archive bits";
    EXPECT_NE(attributes->word & kAttrTemporary, 0u);
    // The status record holds 0x7F of the word: a target with a bit above
    // it has its attributes written, which takes that bit away.
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(tree.Path("f"), status));
    // With the Windows values the word is 0x100 | 0x20 = 0x120, and 0x120 & 0x7F leaves 0x20, the
    // archive bit.
    EXPECT_EQ(status.m_attribute, kAttrArchive);
    ASSERT_TRUE(SetFileStatus(tree.Path("f"), status).ok());
    EXPECT_EQ(test::AttributeWordOf(tree.Path("f")), kAttrArchive);
}

TEST(WindowsAttributes, CreationTimeIsWrittenWhereTheSystemKeepsIt) {
    test::TempTree tree;
    tree.WriteFile("f", "x");
    // The write and creation times differ, so a creation time that merely repeats the write time
    // is noticed.
    test::SetWriteTime(tree.Path("f"), 1'500'000'000, 0, 1'400'000'000);
    FileStatus status;
    ASSERT_TRUE(GetFileStatus(tree.Path("f"), status));
    if (test::RunningUnderWine() && status.m_ctime != 1'400'000'000)
        GTEST_SKIP() << "Wine keeps no creation time of its own: it reports the last-write time";
    EXPECT_EQ(status.m_ctime, 1'400'000'000);
    status.m_ctime = 1'300'000'000;
    ASSERT_TRUE(SetFileStatus(tree.Path("f"), status).ok());
    ASSERT_TRUE(GetFileStatus(tree.Path("f"), status));
    EXPECT_EQ(status.m_ctime, 1'300'000'000);
}

// A tick is 100 nanoseconds counted from 1601, so 10,000,000 make a second. Zero ticks mean no
// time and give 0, not the seconds of 1601. The last row adds 2^31 seconds, one more than a signed
// 32-bit value holds.
TEST(WindowsAttributes, FileTimeTicksAndSeconds) {
    const struct {
        std::uint64_t ticks;
        TimeValue seconds;
    } cases[] = {
        {0, 0},                                  // no time
        {116'444'736'000'000'000ULL, 0},          // 1970-01-01 itself
        {116'444'736'000'000'000ULL + 15'000'000, 1},   // a second and a half: the half drops
        {116'444'736'000'000'000ULL - 5'000'000, -1},   // half a second before 1970 rounds down
        {116'444'736'000'000'000ULL + 21'474'836'480'000'000ULL, 2'147'483'648},  // past 2038
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(win32::TimeFromTicks(c.ticks), c.seconds);
    }
    // Only whole seconds can make this round trip, since TimeFromTicks drops the fraction.
    for (const TimeValue seconds : {TimeValue{1}, TimeValue{-86'400}, TimeValue{1'700'000'000}, TimeValue{5'000'000'000}}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(win32::TimeFromTicks(win32::TicksFromTime(seconds)), seconds);
    }
    // This is one second before tick zero; the count would be -10,000,000, which an unsigned value
    // cannot hold.
    EXPECT_EQ(win32::TicksFromTime(-11'644'473'601), 0u);  // before 1601: no stamp
}

}  // namespace
}  // namespace tessik
