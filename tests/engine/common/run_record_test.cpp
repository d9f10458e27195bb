// The record of a run: its text and JSON twin as written action by action,
// the header mended only at the end, names that cannot leave the runs
// folder, the removal of old records, and a record that cannot be written.
#include "engine/run_record.h"

#include <gtest/gtest.h>

#include <ctime>

#include "engine/record_store.h"
#include "engine/record_text.h"
#include "support/temp_tree.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

using test::TempTree;

// Checks the record of a run from its small parts up to whole files on disk. The first tests take
// the helpers alone: the escaping of names for text and JSON, and the building and parsing of
// record file names. The RunRecordTest cases then open a CRunRecord in a temporary tree, pass it
// actions through Record, close it with Finish and read the files back with ReadRecordText,
// ReadRecordHeader and ListRecords. Opening comes first and also removes old records, and a
// failure there is reported through TakeWarning.
TEST(RecordTextTest, NamesAreWrittenUnambiguouslyAndComeBack) {
    struct Case {
        const char* name;
        std::string raw;
        std::string text;
    };
    // A backslash is escaped only where the name would otherwise read as an escape. The four
    // characters \x41 become \x5Cx41, which comes back as the same four characters and not as "A",
    // while the backslash in a\b stays. Bytes that do not form valid UTF-8 are written one by one,
    // so the cut sequence gives two escapes.
    const Case cases[] = {
        {"plain", "a/b.txt", "a/b.txt"},
        {"UTF-8 passes", "写真/é.jpg", "写真/é.jpg"},
        {"control bytes", "a\nb\x1b", "a\\x0Ab\\x1B"},
        {"a byte that is not UTF-8", "bad\xFFname", "bad\\xFFname"},
        {"a cut sequence", "x\xE5\x86", "x\\xE5\\x86"},
        {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"an overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"a name that reads as an escape", "\\x41", "\\x5Cx41"},
        {"a lone backslash stays", "a\\b", "a\\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordText(c.raw), c.text);
        EXPECT_EQ(UnescapeRecordText(RecordText(c.raw)), c.raw);
    }
}

TEST(RecordTextTest, JsonKeepsValidNamesWholeAndInvalidOnesAsHex) {
    EXPECT_EQ(JsonPathField("path", "a\"b\\c\n"), R"("path": "a\"b\\c\n")");
    // The hex field holds the raw bytes, 62 61 64 for "bad" and then ff. It appears only for names
    // that are not valid UTF-8; the path beside it holds the escaped text, with its backslash
    // doubled for JSON.
    EXPECT_EQ(JsonPathField("path", "bad\xFF"), R"("path": "bad\\xFF", "path_hex": "626164ff")");
}

TEST(RecordNamesTest, DestinationNamesStayInsideTheRunsFolder) {
    struct Case {
        const char* name;
        std::string dest;
        std::string part;
    };
    // Only the last part of the path is used, dots at its ends are dropped, and "folder" stands in
    // when nothing is left. Where a backslash is no separator, "..\..\evil" loses its leading dots
    // and each backslash becomes "_", which gives "_.._evil"; the dots left inside are harmless
    // without a separator beside them.
    const Case cases[] = {
        {"a plain name", "/media/disk/Photos", "Photos"},
        {"a trailing separator", "/media/disk/Photos/", "Photos"},
        {"dot dot", "/media/disk/..", "folder"},
        {"dot", ".", "folder"},
        {"the root", "/", "folder"},
        {"hidden", "/home/a/.backup", "backup"},
        {"dots at both ends", "/x/..name..", "name"},
        // A separator on Windows, a byte of the name elsewhere.
        {"a backslash", "/x/..\\..\\evil", IsPathSeparator('\\') ? "evil" : "_.._evil"},
        {"characters Windows refuses", "/x/a:b*c?d<e>f|g\"h", "a_b_c_d_e_f_g_h"},
        {"control and non-UTF-8 bytes", std::string("/x/a\nb\xFF"), "a_b_"},
        {"Japanese stays", "/x/写真", "写真"},
        {"blanks", "/x/My Photos", "My_Photos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordNamePart(c.dest), c.part);
    }
    // However long, the name is cut, never a character in half.
    const std::string part = RecordNamePart("/x/" + std::string(40, 'a') + std::string(20, '\xE5') + "写写写写写写写写写写");
    // The 40 letters and 20 stray bytes, each replaced by one "_", take 60 bytes. One three-byte
    // character brings that to 63, and a cut at exactly 64 would split the next, so the name has
    // to end earlier.
    EXPECT_LE(part.size(), 64u);
    EXPECT_TRUE(IsValidUtf8(part));
}

TEST(RecordNamesTest, StemsSortByStartAndParseBack) {
    const TimeValue start = 1798249470;  // 2026-12-26T01:44:30Z
    EXPECT_EQ(RecordStem(start, "/x/dst"), "20261226-014430-dst");
    // The serial is written after a dot and only when it is above 1. A name without one parses
    // back as serial 1.
    EXPECT_EQ(RecordStem(start, "/x/dst", 3), "20261226-014430.3-dst");
    const auto parsed = ParseRecordFileName("20261226-014430.3-dst.jsonl");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->m_strStem, "20261226-014430.3-dst");
    EXPECT_EQ(parsed->m_tStart, start);
    EXPECT_EQ(parsed->m_nSerial, 3);
    // A destination whose name begins with digits is no serial.
    EXPECT_EQ(ParseRecordFileName("20261226-014430-3-dst.txt")->m_nSerial, 1);
    // In turn: no start time at all, something after the extension, a letter within the date, and
    // month 13.
    for (const char* other : {"notes.txt", "20261226-014430-dst.txt.bak", "2026122x-010430-dst.txt", "20261326-010430-dst.txt"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(ParseRecordFileName(other));
    }
}

// Leaves m_strMovedFrom at its default, so a Move needs it set afterwards.
RunAction Action(ActionKind kind, std::string path, bool folder = false, std::uint64_t size = 0) {
    RunAction a;
    a.m_kind = kind;
    a.m_strPath = std::move(path);
    a.m_bFolder = folder;
    a.m_nSize = size;
    return a;
}

// Each test gets a fixture, and so a tree, of its own. Records are locals of the test body and are
// destroyed before m_tree.
class RunRecordTest : public ::testing::Test {
protected:
    // Nothing here creates this folder, so opening a record has to make it, along with its parent.
    std::string Runs() const { return m_tree.Path("state/runs"); }
    // Source and destination are the same on each call, so records opened within one second differ
    // only by their serial.
    std::unique_ptr<CRunRecord> OpenRecord(const std::string& extra = {}) {
        RecordSettings settings;
        settings.m_strRunsFolder = Runs();
        settings.m_strExtraTextPath = extra;
        return CRunRecord::Open(settings, "test 1", m_tree.Path("src"), m_tree.Path("dst"),
                                {{"delete extra entries", "yes"}});
    }
    // A file that cannot be read gives a text holding none of the expected parts, so those
    // searches fail with a message instead of using an empty optional.
    std::string Read(const std::string& path) const { return ReadRecordText(path).value_or("(unreadable)"); }
    TempTree m_tree;
};

TEST_F(RunRecordTest, HoldsEveryActionAndSaysWhenItIsComplete) {
    auto record = OpenRecord(m_tree.Path("copy.txt"));
    ASSERT_EQ(record->TakeWarning(), "");
    // The folder flag decides the trailing slash in the text, "mkdir sub/", while the JSON keeps
    // the bare path and a separate "folder" field.
    record->Record(Action(ActionKind::MakeFolder, "sub", true));
    record->Record(Action(ActionKind::Copy, "sub/new.txt", false, 12));
    record->Record(Action(ActionKind::Update, std::string("bad\xFF"), false, 3));
    record->Record(Action(ActionKind::Delete, "old", true));
    RunAction move = Action(ActionKind::Move, "renamed", true);
    move.m_strMovedFrom = "before";
    record->Record(move);

    // Before the end: what was done is there, and the header says the
    // record is not finished.
    const std::string partial = Read(record->TextPath());
    EXPECT_NE(partial.find("\ncopy sub/new.txt\n"), std::string::npos) << partial;
    EXPECT_NE(partial.find("Outcome:      not finished"), std::string::npos) << partial;
    EXPECT_EQ(partial.find("End of record."), std::string::npos);
    EXPECT_NE(Read(record->JsonPath()).find("\"finished\": false}"), std::string::npos);
    const std::optional<RecordHeader> unfinished = ReadRecordHeader(record->TextPath());
    ASSERT_TRUE(unfinished);
    EXPECT_FALSE(unfinished->m_bFinished);

    // The run itself ends as Completed, but the FIFO and the locked folder were passed over, so
    // the outcome has to read "finished, some items left out", and "left_out" in the JSON.
    RunReport report;
    report.m_end = RunEnd::Completed;
    report.m_nChecked = 3;
    report.m_specialFiles = {m_tree.Path("src/fifo")};
    report.m_unreadableDirs = {{m_tree.Path("src/locked"), 13}};
    report.m_totals.m_nFilesToCopy = 2;
    ProgressSnapshot final;
    final.m_nBytesCopied = 15;
    record->Finish(report, final, false);

    const std::string text = Read(record->TextPath());
    for (const std::string line : {"mkdir sub/", "copy sub/new.txt", "update bad\\xFF", "delete old/", "move before/ -> renamed/",
                                   "Outcome:      finished, some items left out", "End of record."}) {
        SCOPED_TRACE(line);
        // The line end in front ties each text to the start of a line, so a match inside a longer
        // line does not count.
        EXPECT_NE(text.find("\n" + line), std::string::npos) << text;
    }
    EXPECT_NE(text.find("passed over " + m_tree.Path("src/fifo") + ": FIFOs"), std::string::npos) << text;
    EXPECT_NE(text.find("passed over " + m_tree.Path("src/locked") + "/: the folder cannot be read"),
              std::string::npos);
    // The header's old outcome must be overwritten, not followed by a second one.
    EXPECT_EQ(text.find("not finished"), std::string::npos) << text;
    EXPECT_EQ(Read(m_tree.Path("copy.txt")), text);

    const std::string json = Read(record->JsonPath());
    // The blank after "true" makes it as long as "false", so the header can be changed in place
    // without moving the lines behind it.
    EXPECT_NE(json.find("\"finished\": true }"), std::string::npos) << json;
    EXPECT_NE(json.find(R"({"type": "action", "action": "copy", "path": "sub/new.txt", "folder": false, "size": 12})"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find(R"("path": "bad\\xFF", "path_hex": "626164ff")"), std::string::npos);
    // The closing brace right after "moved_from" also shows that no size is written for a moved
    // folder.
    EXPECT_NE(json.find(R"("path": "renamed", "folder": true, "moved_from": "before"})"), std::string::npos) << json;
    EXPECT_NE(json.find(R"({"type": "unreadable_folder")"), std::string::npos);
    EXPECT_NE(json.find(R"({"type": "end", "outcome": "left_out")"), std::string::npos);

    const std::optional<RecordHeader> header = ReadRecordHeader(record->TextPath());
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->m_bFinished);
    EXPECT_EQ(header->m_strSource, m_tree.Path("src"));
    EXPECT_EQ(header->m_strDest, m_tree.Path("dst"));
}

TEST_F(RunRecordTest, RunsInTheSameSecondGetRecordsOfTheirOwn) {
    auto first = OpenRecord();
    auto second = OpenRecord();
    auto third = OpenRecord();
    EXPECT_NE(first->TextPath(), second->TextPath());
    EXPECT_FALSE(second->TextPath().empty());
    // Newest first, however the names sort.
    const std::vector<RecordFileName> records = ListRecords(Runs());
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(JoinPath(Runs(), records[0].m_strStem + ".txt"), third->TextPath());
    EXPECT_EQ(JoinPath(Runs(), records[2].m_strStem + ".txt"), first->TextPath());
}

TEST_F(RunRecordTest, OldRecordsGoByCountAndByAge) {
    // Taken before the record is opened, so the new record cannot start earlier than any of the
    // files made here.
    const TimeValue now = static_cast<TimeValue>(std::time(nullptr));
    m_tree.MakeDir("state/runs");
    // Five of the last hours, two older than the limit, and files that are
    // not records.
    for (int i = 1; i <= 5; ++i) {
        const std::string stem = RecordStem(now - i * 3600, "/x/d");
        m_tree.WriteFile("state/runs/" + stem + ".txt", "x");
        m_tree.WriteFile("state/runs/" + stem + ".jsonl", "x");
    }
    for (int days : {91, 400}) m_tree.WriteFile("state/runs/" + RecordStem(now - days * 86400, "/x/d") + ".txt", "x");
    m_tree.WriteFile("state/runs/notes.txt", "mine");
    m_tree.WriteFile("state/runs/" + RecordStem(now - 500 * 86400, "/x/d") + ".txt.keep", "mine");

    RecordSettings settings;
    settings.m_strRunsFolder = Runs();
    // The limit counts the record being opened. That one and those of 1, 2 and 3 hours ago make
    // four; those of 4 and 5 hours ago and the two old ones go.
    settings.m_nMaxRuns = 4;
    auto record = CRunRecord::Open(settings, "test", "/s", "/x/d", {});
    // Finish has not been called, so the removal has to be done by the time Open returns.
    const std::vector<RecordFileName> kept = ListRecords(Runs());
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(JoinPath(Runs(), kept[0].m_strStem + ".txt"), record->TextPath());
    // Index 0 is the new record, so index i is the one started i hours ago.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(kept[i].m_strStem, RecordStem(now - i * 3600, "/x/d"));
    // The JSON twin has to go together with its text.
    EXPECT_FALSE(m_tree.Exists("state/runs/" + RecordStem(now - 4 * 3600, "/x/d") + ".jsonl"));
    EXPECT_TRUE(m_tree.Exists("state/runs/notes.txt"));
    // At 500 days it is older than any record here, but the added ".keep" means its name does not
    // parse as a record's.
    EXPECT_TRUE(m_tree.Exists("state/runs/" + RecordStem(now - 500 * 86400, "/x/d") + ".txt.keep"));
}

TEST_F(RunRecordTest, ARecordThatCannotBeWrittenWarnsOnceAndKeepsNothingHeldUp) {
    // With a plain file at "state", the folder "state/runs" cannot be created, so opening the
    // record fails.
    m_tree.WriteFile("state", "a file where the state folder should be");
    auto record = OpenRecord();
    const std::string warning = record->TakeWarning();
    EXPECT_NE(warning.find("cannot be written"), std::string::npos) << warning;
    // Taking the warning also clears it, so a caller that asks again does not report it twice.
    EXPECT_EQ(record->TakeWarning(), "");
    // Open still returns an object after the failure, and Record and Finish have to accept calls
    // on it without a file and without a new warning.
    record->Record(Action(ActionKind::Copy, "a"));
    record->Finish(RunReport{}, ProgressSnapshot{}, false);
    EXPECT_TRUE(record->TextPath().empty());
    EXPECT_EQ(record->TakeWarning(), "");
}

}  // namespace
}  // namespace tessik
