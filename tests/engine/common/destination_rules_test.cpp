// The rules that follow from what a destination keeps, alone and in whole
// runs against a stand-in: a local folder given the answers a FAT volume's
// probe gives (2-second times, case folded, Windows names, no modes), since
// this kernel mounts no FAT of its own and fusefat resets every time on rename.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/common/fat_stand_in.h"
#include "engine/destination_rules.h"
#include "engine/mirror_engine.h"
#include "engine/mirror_rules.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"
#include "platform/file_status.h"
#include "platform/volume_caps.h"

namespace tessik {
namespace {

using test::FatStandIn;
using test::RunAgainst;
using Outcome = test::StandInOutcome;

FileStatus File(std::uint64_t size, TimeValue mtime, std::uint32_t mode) {
    FileStatus status;
    status.m_kind = EntryKind::File;
    status.m_size = size;
    status.m_mtime = mtime;
    status.m_mode = mode;
    status.m_attribute = kAttrArchive | ((mode & 0222) == 0 ? kAttrReadOnly : 0);
    return status;
}

TEST(DestinationRules, FileStepWithinTheDestinationsLikeness) {
    const Likeness exact = LikenessFor(VolumeCaps{}, 0);
    const Likeness fat = LikenessFor(FatStandIn(), 0);
    const Likeness window3 = LikenessFor(VolumeCaps{}, 3);
    const FileStatus source = File(10, 1001, 0644);
    struct Case {
        const char* what;
        FileStatus dest;
        Likeness likeness;
        FileStep step;
    };
    const Case cases[] = {
        {"one second older, exact times", File(10, 1000, 0644), exact, FileStep::Replace},
        {"one second older on FAT (its even second)", File(10, 1000, 0644), fat, FileStep::UpToDate},
        {"two seconds older on FAT", File(10, 999, 0644), fat, FileStep::Replace},
        {"three seconds older, --modify-window=3", File(10, 998, 0644), window3, FileStep::UpToDate},
        {"four seconds older, --modify-window=3", File(10, 997, 0644), window3, FileStep::Replace},
        {"other size within the window", File(11, 1001, 0644), fat, FileStep::Replace},
        {"other mode, modes kept", File(10, 1001, 0777), exact, FileStep::WriteStatus},
        {"other mode, modes not kept", File(10, 1001, 0777), fat, FileStep::UpToDate},
        {"read-only source, modes not kept", File(10, 1001, 0777), fat, FileStep::UpToDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileStatus from = source;
        if (std::string(c.what).rfind("read-only", 0) == 0) from = File(10, 1001, 0444);
        EXPECT_EQ(DecideFileStep(from, DestLook{true, c.dest}, c.likeness), c.step);
    }
}

TEST(DestinationRules, NamesAndSizesTheDestinationCannotHold) {
    const VolumeCaps fat = FatStandIn();
    const char* const windows = kWindowsNameReason;
    const char* const notUnicode = kNotUnicodeNameReason;
    struct Case {
        const char* name;
        const char* reason;  // empty where the destination holds the name
    };
    const Case cases[] = {
        {"plain.txt", ""},         {"forbidden dir:x", windows}, {"what?.txt", windows}, {"star*", windows},
        {"quote\"", windows},      {"<less", windows},           {"more>", windows},     {"pipe|", windows},
        {"trailing dot.", windows}, {"trailing space ", windows}, {".hidden", ""},        {"dot.in.middle", ""},
        {"caf\xc3\xa9", ""},                   // café
        {"\xe6\x97\xa5\xe6\x9c\xac.txt", ""},    // 日本.txt
        {"emoji \xf0\x9f\x98\x80", ""},        // U+1F600, four bytes
        {"lone \xed\xa0\x80", ""},              // a lone surrogate, as the Windows layer lists one
        {"latin-1 caf\xe9", notUnicode},        // a byte of another code page
        {"stray \xff", notUnicode},
        {"cut off \xe6\x97", notUnicode},
        {"overlong \xc0\xaf", notUnicode},      // "/" in two bytes
        {"beyond \xf4\x90\x80\x80", notUnicode},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameRefusal(c.name, fat), c.reason);
        EXPECT_EQ(NameRefusal(c.name, VolumeCaps{}), "");
    }
    EXPECT_EQ(SizeRefusal(0xFFFFFFFFull, fat), "");
    EXPECT_EQ(SizeRefusal(0x100000000ull, fat), "the file system holds no file of 4 GiB or more");
    EXPECT_EQ(SizeRefusal(0x100000000ull, VolumeCaps{}), "");
}

TEST(DestinationRules, FoldCaseComparesAsACaseFoldingFileSystem) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Readme.txt", "README.TXT", true},
        {"Photos", "photos", true},
        {"\xc3\x84rger", "\xc3\xa4rger", true},        // Ärger, ärger
        {"\xce\xa3\xce\xb1", "\xcf\x83\xce\x91", true},  // Σα, σΑ
        {"a.txt", "b.txt", false},
        {"caf\xc3\xa9", "cafe", false},
        {"raw\xff", "RAW\xff", true},  // a byte that is no UTF-8 stays as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same);
    }
}

TEST(DestinationRulesRun, FatTimesAreUpToDateOnTheNextRun) {
    test::TempTree tree;
    tree.WriteFile("src/odd.txt", "odd");
    tree.WriteFile("src/even.txt", "even");
    tree.SetTimes("src/odd.txt", 1700000001, 700000000);
    tree.SetTimes("src/even.txt", 1700000002);
    ASSERT_EQ(RunAgainst(tree.Path("src"), tree.Path("dst"), FatStandIn()).report.m_nCopied, 2);
    // As FAT keeps them: the even second at or below.
    tree.SetTimes("dst/odd.txt", 1700000000);
    const Outcome second = RunAgainst(tree.Path("src"), tree.Path("dst"), FatStandIn());
    EXPECT_EQ(second.report.m_end, RunEnd::Completed);
    EXPECT_EQ(second.report.m_nToCopy, 0);
    EXPECT_EQ(second.report.m_nCopied, 0);
}

// FAT keeps local time: after a change of daylight saving every time it
// shows is an hour off. Same-size files then look up to date; the run says so.
TEST(DestinationRulesRun, TimesAllAnHourOffAreToldAtTheEnd) {
    struct Case {
        const char* what;
        TimeValue shift;
        bool told;
    };
    const Case cases[] = {
        {"an hour ahead", 3600, true},
        {"two hours behind", -7200, true},
        {"exact", 0, false},
        {"a minute ahead", 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempTree tree;
        for (int i = 0; i < 6; ++i) {
            tree.WriteFile("src/f" + std::to_string(i), "same size");
            tree.SetTimes("src/f" + std::to_string(i), 1700000000 + 10 * i);
        }
        ASSERT_EQ(RunAgainst(tree.Path("src"), tree.Path("dst"), FatStandIn()).report.m_nCopied, 6);
        for (int i = 0; i < 6; ++i) tree.SetTimes("dst/f" + std::to_string(i), 1700000000 + 10 * i + c.shift);
        const Outcome run = RunAgainst(tree.Path("src"), tree.Path("dst"), FatStandIn());
        bool told = false;
        for (const std::string& note : run.report.m_destNotes)
            if (note.find("hour") != std::string::npos) told = true;
        EXPECT_EQ(told, c.told);
        // Only for a destination that keeps local time.
        const Outcome local = RunAgainst(tree.Path("src"), tree.Path("dst"), VolumeCaps{});
        EXPECT_TRUE(local.report.m_destNotes.empty());
    }
}

}  // namespace
}  // namespace tessik
