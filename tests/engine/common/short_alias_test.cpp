// Source names a destination could take for another file's 8.3 short name
// ("ZZZZZZ~1.TXT" finds "zzzzzzzzzz1.txt" on vfat): the rule alone, the
// names of one folder it passes over, and whole runs against a stand-in
// that gives short names (a local folder, where the alias is its own file,
// shows which one the run passes over and that it keeps the long one).
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/fat_stand_in.h"
#include "engine/destination_rules.h"
#include "support/temp_tree.h"
#include "platform/volume_caps.h"

namespace tessik {
namespace {

using test::FatStandIn;
using test::RunAgainst;

VolumeCaps WithShortNames() {
    VolumeCaps caps = FatStandIn();
    caps.m_bShortNames = true;
    return caps;
}

TEST(ShortAlias, ShapeOfAShortName) {
    struct Case {
        const char* name;
        bool shaped;
    };
    const Case cases[] = {
        {"ZZZZZZ~1.TXT", true},   {"zzzzzz~1.txt", true},  {"ZZZZZZ~1", true},      {"A~1", true},
        {"PROGRA~1", true},       {"ZZZZZ~10.TXT", true},  {"ZZ1A2B~3.DOC", true},  {"AB~123.X", true},
        {"ZZZZZZZ~1.TXT", false},  // 9 characters before the dot
        {"ZZZZZZ~1.HTML", false},  // 4 after it
        {"~1.TXT", false},         // no base
        {"ZZZZZZ~.TXT", false},    // no digits
        {"ZZZZZZ~X.TXT", false},
        {"ZZZ~1.TAR.GZ", false},   // two dots
        {"ZZZZZZ~1.", false},
        {"A B~1.TXT", false},      // a space
        {"ZZZZZZ1.TXT", false},    {"readme.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsShortAliasShape(c.name), c.shaped);
    }
}

TEST(ShortAlias, ShortNamesGivenToLongNames) {
    struct Case {
        const char* alias;
        const char* longName;
        bool could;
    };
    const Case cases[] = {
        {"ZZZZZZ~1.TXT", "zzzzzzzzzz1.txt", true},
        {"zzzzzz~1.txt", "zzzzzzzzzz1.txt", true},     // in either case
        {"ZZZZZZ~7.TXT", "zzzzzzzzzz1.txt", true},     // any tail: other names may hold the first
        {"ZZZZZ~12.TXT", "zzzzzzzzzz1.txt", true},     // a longer tail leaves a shorter base
        {"ZZ3F0A~1.TXT", "zzzzzzzzzz1.txt", true},     // two characters and four hex digits
        {"ZZZZZZ~1.TEX", "zzzzzzzzzz1.text", true},    // the first 3 of the extension
        {"ZZZZZZ~1.TXT", "zzz zzz.zzz.txt", true},     // spaces and dots dropped
        {"MYFILE~1.GZ", "my.file.tar.gz", true},       // the last extension only
        {"AB~1.TXT", "a b.txt", true},                 // a base shorter than 6
        {"A_B_C_~1", "a+b=c;d", true},                 // what 8.3 cannot hold becomes _
        {"BASHRC~1", ".bashrc", true},                 // leading dots only: no extension
        {"DOCUME~1", "Documents and Settings", true},
        {"CAF_NO~1.TXT", "caf\xc3\xa9 noir.txt", true},  // é outside the code page
        {"CAF\xc3\x89NO~1.TXT", "caf\xc3\xa9 noir.txt", true},  // É within it
        {"ZZZZZZ~1", "zzzzzzzzzz1.txt", false},        // the extension differs
        {"ZZZZZZ~1.DOC", "zzzzzzzzzz1.txt", false},
        {"ZZZZZY~1.TXT", "zzzzzzzzzz1.txt", false},    // the base differs
        {"ZZZZZ~1.TXT", "zzzzzzzzzz1.txt", false},     // cut shorter than FAT cuts it
        {"ZZZZZZ~1.TXT", "zzzzzz.txt", false},         // an 8.3 name has no alias
        {"README~1.TXT", "README.TXT", false},
        {"ZZZZZZ~1.TXT", "ZZZZZZ~2.TXT", false},       // nor has an alias-shaped one
        {"ZZXYZW~1.TXT", "zzzzzzzzzz1.txt", false},    // not four hex digits
        {"ZZZZZZ1.TXT", "zzzzzzzzzz1.txt", false},     // not alias-shaped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alias) + " for " + c.longName);
        EXPECT_EQ(CouldBeShortAlias(c.alias, c.longName), c.could);
    }
}

TEST(ShortAlias, NamesOfAFolderPassedOver) {
    using Clashes = std::unordered_map<std::string, std::string>;
    VolumeCaps exfatLike = FatStandIn();  // folds case, gives no short names
    struct Case {
        const char* what;
        std::vector<std::string> names;
        VolumeCaps caps;
        Clashes clashes;
    };
    const Case cases[] = {
        {"alias listed after its long name",
         {"zzzzzzzzzz1.txt", "ZZZZZZ~1.TXT"}, WithShortNames(), {{"ZZZZZZ~1.TXT", "zzzzzzzzzz1.txt"}}},
        {"alias listed before it", {"ZZZZZZ~1.TXT", "zzzzzzzzzz1.txt"}, WithShortNames(),
         {{"ZZZZZZ~1.TXT", "zzzzzzzzzz1.txt"}}},
        {"the first long name in byte order is named",
         {"zzzzzzzzzz2.txt", "ZZZZZZ~1.TXT", "zzzzzzzzzz1.txt", "zzzzzz9999.txt"}, WithShortNames(),
         {{"ZZZZZZ~1.TXT", "zzzzzz9999.txt"}}},
        {"no long name it could be", {"ZZZZZZ~1.TXT", "other long name.txt", "zzzzzz.txt"}, WithShortNames(), {}},
        {"a long name the destination refuses is never there", {"ZZZZZZ~1.TXT", "zzzzzz:zzz1.txt"},
         WithShortNames(), {}},
        {"two aliases, one long name", {"zzzzzzzzzz1.txt", "ZZZZZZ~1.TXT", "zzzzzz~2.txt", "ZZZZZZ~3.DOC"},
         WithShortNames(), {{"ZZZZZZ~1.TXT", "zzzzzzzzzz1.txt"}, {"zzzzzz~2.txt", "zzzzzzzzzz1.txt"}}},
        {"no short names (exFAT)", {"zzzzzzzzzz1.txt", "ZZZZZZ~1.TXT"}, exfatLike, {}},
        {"local disk", {"zzzzzzzzzz1.txt", "ZZZZZZ~1.TXT"}, VolumeCaps{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShortAliasClashes(c.names, c.caps), c.clashes);
    }
}

// Every run passes over the alias and names both names; the long name is
// mirrored with its own bytes and the purge leaves it be. Without short
// names both are mirrored.
TEST(ShortAliasRun, AliasIsPassedOverAndTheLongNameKept) {
    test::TempTree tree;
    tree.WriteFile("src/dir/zzzzzzzzzz1.txt", "the long one");
    tree.WriteFile("src/dir/ZZZZZZ~1.TXT", "the alias");
    tree.WriteFile("src/dir/ZZZZZZ~1.DOC", "another extension");
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        test::StandInOutcome outcome = RunAgainst(tree.Path("src"), tree.Path("dst"), WithShortNames());
        ASSERT_EQ(outcome.report.m_refusedEntries.size(), 1u);
        const RefusedEntry& refused = outcome.report.m_refusedEntries[0];
        EXPECT_EQ(refused.m_strPath, tree.Path("src/dir/ZZZZZZ~1.TXT"));
        EXPECT_NE(refused.m_strReason.find("zzzzzzzzzz1.txt"), std::string::npos) << refused.m_strReason;
        EXPECT_NE(refused.m_strReason.find("ZZZZZZ~1.TXT"), std::string::npos) << refused.m_strReason;
        EXPECT_EQ(outcome.report.m_nPassedOver, 1);
        EXPECT_EQ(outcome.report.m_nCopied, run == 1 ? 2 : 0);
        EXPECT_EQ(tree.ReadFile("dst/dir/zzzzzzzzzz1.txt"), "the long one");
        EXPECT_EQ(tree.ReadFile("dst/dir/ZZZZZZ~1.DOC"), "another extension");
        EXPECT_FALSE(tree.Exists("dst/dir/ZZZZZZ~1.TXT"));
    }
    VolumeCaps exfatLike = FatStandIn();
    const test::StandInOutcome both = RunAgainst(tree.Path("src"), tree.Path("exfat"), exfatLike);
    EXPECT_TRUE(both.report.m_refusedEntries.empty());
    EXPECT_EQ(tree.ReadFile("exfat/dir/ZZZZZZ~1.TXT"), "the alias");
}

}  // namespace
}  // namespace tessik
