// The journal's text: lines checked one by one, a torn last line left out,
// anything else out of place taken as damage, paths with every byte kept.
#include <ostream>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/run_journal.h"

namespace tessik {
namespace {

std::string Head() {
    return JournalLine({"tessik-journal", "1"}) + JournalLine({"dest", "/d", "7", "42", "1700000000"});
}

TEST(JournalLineTest, FieldsComeBackAndAChangedByteIsCaught) {
    const std::string line = JournalLine({"made", "3", "a b", "f", "12", "1700000000"});
    ASSERT_EQ(line.back(), '\n');
    const std::string text = line.substr(0, line.size() - 1);
    EXPECT_EQ(ParseJournalLine(text), (std::vector<std::string>{"made", "3", "a b", "f", "12", "1700000000"}));
    // Flipping the lowest bit always gives a different byte, so each round is a real change. The
    // loop runs over the whole line, so the tabs between fields and the check value at the end are
    // covered as well.
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::string changed = text;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        EXPECT_FALSE(ParseJournalLine(changed).has_value()) << "byte " << i;
    }
    EXPECT_FALSE(ParseJournalLine(text.substr(0, text.size() - 3)).has_value());
}

struct JournalCase {
    const char* name;
    std::string text;
    // An end line is not counted: "Whole" holds three lines after the head and expects 2. Entries
    // before a damaged place still count, so "GapInTheNumbers" expects 1.
    std::size_t entries;  // what is read
    bool torn;            // the last line was left out
    const char* damage;   // a part of the damage's text; empty for none
};

// Names the row in the test's name, the same in every build.
void PrintTo(const JournalCase& row, std::ostream* os) { *os << row.name; }

class ParseJournalTest : public ::testing::TestWithParam<JournalCase> {};

TEST_P(ParseJournalTest, ReadsWhatIsWhole) {
    const JournalCase& c = GetParam();
    const JournalContent content = ParseJournal(c.text);
    EXPECT_EQ(content.m_entries.size(), c.entries);
    EXPECT_EQ(content.m_bTornTail, c.torn);
    // The destination is compared only for undamaged rows, since a damaged text may break off
    // before its dest line.
    if (*c.damage == '\0') {
        EXPECT_EQ(content.m_strDamage, "");
        EXPECT_EQ(content.m_strDest, "/d");
        EXPECT_EQ(content.m_destIdentity, (EntryIdentity{7, 42}));
    } else {
        EXPECT_NE(content.m_strDamage.find(c.damage), std::string::npos) << content.m_strDamage;
    }
}

// The numbers 1, 2 and 3 follow on from each other, so these lines pass the check for gaps only
// when joined in this order.
const std::string kMade = JournalLine({"made", "1", "a", "f", "3", "100"});
const std::string kAside = JournalLine({"aside", "2", "b", "b.~1~", "d", "0", "200"});
const std::string kEnd = JournalLine({"end", "3", "completed"});

// A bad last line counts as torn, with or without its line end: kAside.substr(0, 9) stops after
// "aside", "2" and "b", and the deadbeef row has a wrong check value. The same fault with a line
// after it is damage, and nothing behind it is read. The rows with bad paths are built by
// JournalLine, so their check values hold and only the path can be the reason for the refusal. In
// "x/../../a" the first ".." undoes x and the second leaves the folder.
INSTANTIATE_TEST_SUITE_P(
    Journal, ParseJournalTest,
    ::testing::Values(
        JournalCase{"Whole", Head() + kMade + kAside + kEnd, 2, false, ""},
        JournalCase{"KilledWithoutAnEnd", Head() + kMade + kAside, 2, false, ""},
        JournalCase{"LastLineWithoutItsEnd", Head() + kMade + kAside.substr(0, 9), 1, true, ""},
        JournalCase{"LastLineGarbled", Head() + kMade + "aside\t2\tb\tb\td\t0\t2\tdeadbeef\n", 1, true, ""},
        JournalCase{"LineInTheMiddleGarbled", Head() + "made\t1\ta\tf\t3\t100\t00000000\n" + kAside, 0, false,
                    "line 3 of the journal is damaged"},
        JournalCase{"GapInTheNumbers", Head() + kMade + JournalLine({"mkdir", "3", "c"}), 1, false,
                    "entries are missing"},
        JournalCase{"LaterVersion", JournalLine({"tessik-journal", "2"}) + kMade, 0, false, "format 2"},
        JournalCase{"NoJournalAtAll", "hello\n", 0, false, "line 1 of the journal is damaged"},
        JournalCase{"HeadOnlyTorn", JournalLine({"tessik-journal", "1"}) + "dest\t/d", 0, true,
                    "names no destination"},
        JournalCase{"UnknownEntry", Head() + JournalLine({"spin", "1", "a"}), 0, false, "not understood"},
        JournalCase{"EntryAfterTheEnd", Head() + kMade + JournalLine({"end", "2", "stopped"}) +
                                            JournalLine({"mkdir", "3", "c"}),
                    1, false, "after its end"},
        // Paths edited by hand to lead out of the destination or backup folder.
        JournalCase{"MadeUpAFolder", Head() + JournalLine({"made", "1", "../a", "f", "3", "100"}), 0, false,
                    "leads out"},
        JournalCase{"MadeUpThroughAMissingFolder", Head() + JournalLine({"made", "1", "x/../../a", "f", "3", "100"}),
                    0, false, "leads out"},
        JournalCase{"AbsoluteMade", Head() + JournalLine({"made", "1", "/etc/passwd", "f", "3", "100"}), 0, false,
                    "leads out"},
        JournalCase{"AsideIntoTheBackupsParent", Head() + JournalLine({"aside", "1", "b", "../b", "f", "0", "2"}), 0,
                    false, "leads out"},
        JournalCase{"MoveFromDot", Head() + JournalLine({"move", "1", "./a", "b", "f", "0", "2"}), 0, false,
                    "leads out"},
        JournalCase{"EmptyPart", Head() + JournalLine({"mkdir", "1", "a//b"}), 0, false, "leads out"},
        JournalCase{"EmptyPath", Head() + JournalLine({"gone", "1", ""}), 0, false, "leads out"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseJournalTest, PathsKeepEveryByte) {
    // A tab, a line end, a backslash, a CR and a byte that is no UTF-8, as
    // the writer escapes them.
    const std::string text =
        Head() + JournalLine({"aside", "1", "x\\ty\\nz\\\\w\\r\xFF", "b", "l", "5", "-7"});
    const JournalContent content = ParseJournal(text);
    ASSERT_EQ(content.m_strDamage, "");
    ASSERT_EQ(content.m_entries.size(), 1u);
    EXPECT_EQ(content.m_entries[0].m_strPath, "x\ty\nz\\w\r\xFF");
    EXPECT_EQ(content.m_entries[0].m_status, (JournalStatus{EntryKind::Link, 5, -7}));
    // The line's check value is right, so the damage can come only from the unknown escape.
    EXPECT_NE(ParseJournal(Head() + JournalLine({"gone", "1", "bad\\q"})).m_strDamage, "")
        << "an escape the writer never makes";
}

}  // namespace
}  // namespace tessik
