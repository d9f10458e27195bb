// Content checks over real trees: --checksum finds a file changed with its
// size and time kept, --verify catches a copy that the disk stored
// otherwise (and keeps the old copy), and the verify slice covers the whole
// mirror in the promised number of runs, finds a flipped byte, keeps its
// dates in a record that a damaged copy of does not fail the run, and ends
// the run where the answer says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include "engine/check_dates.h"
#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"
#include "platform/resolved_path.h"

namespace tessik {
namespace {

using test::ScriptedPrompt;
using test::TempTree;

// Whole seconds, given to both sides of a pair so that size and time agree and only the content
// can tell the files apart.
constexpr std::int64_t kTime = 1'500'000'000;

// What one run leaves for the checks, held by value because the engine and the prompt are gone
// once RunWith returns.
struct Checked {
    RunReport report;
    std::vector<ScriptedPrompt::Question> questions;
};

// One whole run of `options` (source and destination set here) with every
// question answered `answer`.
Checked RunWith(const TempTree& tree, RunOptions options, PromptAnswer answer = PromptAnswer::Ok) {
    // Declared before the engine, which is built on it, so it is destroyed after the engine.
    ScriptedPrompt prompt({}, answer);
    CMirrorEngine engine(prompt);
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_nStartPauseMillis = 0;
    options.m_bSyncAtEnd = false;
    engine.StartRun(options);
    bool finished = false;
    // At most 600 waits of 100 ms, which is 60 seconds, so a hang becomes a failed check instead
    // of a stalled test.
    for (int i = 0; i < 600 && !finished; ++i) finished = engine.WaitForRunEnd(std::chrono::milliseconds(100));
    EXPECT_TRUE(finished) << "the run did not end within a minute";
    // A run that has not ended must be asked to stop first, or the join below could wait for it
    // without end.
    if (!finished) engine.RequestStop();
    engine.JoinThreads();
    // Read only after the join, when the run's threads no longer change the report or add
    // questions.
    return {engine.Report(), prompt.Questions()};
}

// A file on both sides with the same size and time, its content as given.
void WritePair(const TempTree& tree, const std::string& name, const std::string& source, const std::string& dest) {
    tree.WriteFile("src/" + name, source);
    tree.WriteFile("dst/" + name, dest);
    // The times come after both writes, since writing a file sets its time anew. Equal sizes are
    // up to the caller, who must pass texts of one length.
    tree.SetTimes("src/" + name, kTime);
    tree.SetTimes("dst/" + name, kTime);
}

// Overwrites one byte of the file at `path` in place: size and (once the
// time is set again) time stay.
void FlipByte(const std::string& path, std::streamoff at) {
    // Opening for both reading and writing keeps the existing content. Output mode alone would cut
    // the file to nothing.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(at);
    char c = 0;
    file.get(c);
    // Reading moved the position one byte on, so it is set back to overwrite the byte just read. A
    // file stream also needs a seek between a read and a write.
    file.seekp(at);
    // Flipping one bit makes the byte differ whatever it was: 'a' (0x61) becomes 'A' (0x41).
    file.put(static_cast<char>(c ^ 0x20));
}

bool AnyQuestionHas(const Checked& run, const std::string& words) {
    for (const auto& q : run.questions)
        if (q.text.find(words) != std::string::npos) return true;
    return false;
}

TEST(ChecksumTest, FindsChangeThatKeptSizeAndTime) {
    struct Row {
        const char* name;
        bool checksum;
        const char* source;
        const char* dest;
        int copied;
        const char* after;
    };
    // "new text" and "old text" are eight bytes each, so with equal times the second row's run
    // sees nothing to do, while the first row's run must read both files.
    const Row rows[] = {
        {"changed_found", true, "new text", "old text", 1, "new text"},
        {"changed_unseen_without_option", false, "new text", "old text", 0, "old text"},
        {"same_content_left_alone", true, "same text", "same text", 0, "same text"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempTree tree;
        WritePair(tree, "sub/file.txt", row.source, row.dest);
        tree.SetTimes("src/sub", kTime);
        RunOptions options;
        options.m_bChecksum = row.checksum;
        const Checked run = RunWith(tree, options);
        EXPECT_EQ(run.report.m_end, RunEnd::Completed);
        EXPECT_TRUE(run.questions.empty());
        EXPECT_EQ(run.report.m_nCopied, row.copied);
        // The count is of files compared, not of differences found: with the option on, the row
        // with the same content also gives 1.
        EXPECT_EQ(run.report.m_nContentCompared, row.checksum ? 1 : 0);
        EXPECT_EQ(tree.ReadFile("dst/sub/file.txt"), row.after);
        // A copied file must carry the source's time, not the moment of the copy.
        EXPECT_EQ(test::Lstat(tree.Path("dst/sub/file.txt")).st_mtime, kTime);
    }
}

TEST(ChecksumTest, FileWithSeveralNamesIsComparedToo) {
    TempTree tree;
    WritePair(tree, "a", "new text", "old text");
    // A hard link shares content and time with the first name, so the times set by WritePair hold
    // for "b" too.
    ASSERT_EQ(link(tree.Path("src/a").c_str(), tree.Path("src/b").c_str()), 0);
    ASSERT_EQ(link(tree.Path("dst/a").c_str(), tree.Path("dst/b").c_str()), 0);
    RunOptions options;
    options.m_bChecksum = true;
    const Checked run = RunWith(tree, options);
    EXPECT_EQ(run.report.m_end, RunEnd::Completed);
    EXPECT_EQ(tree.ReadFile("dst/a"), "new text");
    EXPECT_EQ(tree.ReadFile("dst/b"), "new text");
    // Two separate copies would pass both content checks above, so only the equal inode number
    // shows that the link between the names survived.
    EXPECT_EQ(test::Lstat(tree.Path("dst/a")).st_ino, test::Lstat(tree.Path("dst/b")).st_ino)
        << "the two names stay one file";
}

TEST(ChecksumTest, PlanShowsTheCopyAndWritesNothing) {
    TempTree tree;
    WritePair(tree, "file.txt", "new text", "old text");
    RunOptions options;
    options.m_bChecksum = true;
    options.m_mode = RunMode::Plan;
    const Checked run = RunWith(tree, options);
    EXPECT_EQ(run.report.m_totals.m_nFilesToCopy, 1);
    EXPECT_EQ(tree.ReadFile("dst/file.txt"), "old text");
}

TEST(VerifyTest, CopyStoredOtherwiseFailsAndOldCopyStays) {
    struct Row {
        const char* name;
        bool fault;
        bool destBefore;
    };
    const Row rows[] = {
        {"sound_write_copied", false, true},
        {"bad_write_old_copy_kept", true, true},
        {"bad_write_no_copy_left", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempTree tree;
        // Larger than one chunk of the read-back, so the flip lies past it.
        const std::string content(3 * 1024 * 1024 + 7, 'a');
        tree.WriteFile("src/big.bin", content);
        // Ten seconds newer than the old copy, and of another size, so the run has a reason to
        // copy even without comparing content.
        tree.SetTimes("src/big.bin", kTime + 10);
        tree.MakeDir("dst");
        if (row.destBefore) {
            tree.WriteFile("dst/big.bin", "the old copy");
            tree.SetTimes("dst/big.bin", kTime);
        }
        RunOptions options;
        options.m_bVerify = true;
        int written = 0;
        if (row.fault) {
            // Damages the written copy before it is read back. The counter is captured by
            // reference, which works because RunWith joins the threads before it returns.
            options.m_fnAfterCopyWritten = [&written](const std::string& path) {
                ++written;
                FlipByte(path, 2 * 1024 * 1024 + 3);
            };
        }
        const Checked run = RunWith(tree, options);
        if (!row.fault) {
            EXPECT_TRUE(run.questions.empty());
            EXPECT_EQ(run.report.m_nCopied, 1);
            EXPECT_EQ(tree.ReadFile("dst/big.bin"), content);
            continue;
        }
        // One call and one question: after the OK answer the file is passed over, not copied a
        // second time.
        EXPECT_EQ(written, 1);
        ASSERT_EQ(run.questions.size(), 1u);
        EXPECT_NE(run.questions[0].text.find("read back differs"), std::string::npos) << run.questions[0].text;
        EXPECT_EQ(run.report.m_nCopied, 0);
        EXPECT_EQ(run.report.m_nPassedOver, 1);
        if (row.destBefore) {
            EXPECT_EQ(tree.ReadFile("dst/big.bin"), "the old copy");
        } else {
            EXPECT_FALSE(tree.Exists("dst/big.bin"));
        }
        // No temporary is left beside it.
        std::vector<std::string> left;
        // The iterator also lists names that begin with a dot, so a hidden temporary would be
        // counted here.
        for (const auto& entry : std::filesystem::directory_iterator(tree.Path("dst")))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left.size(), row.destBefore ? 1u : 0u);
    }
}

TEST(VerifyTest, HolesAndLinksReadBackAsCopied) {
    TempTree tree;
    tree.WriteSparseFile("src/sparse.img", 20u << 20);
    {
        std::fstream file(tree.Path("src/sparse.img"), std::ios::in | std::ios::out | std::ios::binary);
        // Puts 18 bytes of data at 9 MiB into a file of 20 MiB, leaving a hole on either side.
        file.seekp(9u << 20);
        file << "data between holes";
    }
    tree.MakeLink("sparse.img", "src/link");
    RunOptions options;
    options.m_bVerify = true;
    const Checked run = RunWith(tree, options);
    // The message is built only if the check fails, and then there is a first question to show.
    EXPECT_TRUE(run.questions.empty()) << run.questions.front().text;
    EXPECT_EQ(run.report.m_nCopied, 2);
    EXPECT_EQ(tree.ReadFile("dst/sparse.img"), tree.ReadFile("src/sparse.img"));
    // The link counts as copied but not as compared, so two copies give one comparison.
    EXPECT_EQ(run.report.m_nContentCompared, 1);
    // The holes count as well: the figure is the full length, 20,971,520 bytes, not just the data
    // written.
    EXPECT_EQ(run.report.m_nBytesCompared, 20 << 20);
}

class VerifySliceTest : public ::testing::Test {
protected:
    // With ten files a percentage reads straight off as a count: 30 percent is 3 files.
    static constexpr int kFiles = 10;
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = "f" + std::to_string(i) + ".txt";
            WritePair(tree, name, "content " + std::to_string(i), "content " + std::to_string(i));
        }
        tree.SetTimes("src", kTime);
        // The record lies outside both src and dst, so it is no part of what is mirrored.
        datesFile = tree.Path("state/checks/dst.dates");
    }
    // Tree and record stay between calls within one test, so each call goes on from the dates the
    // last one left.
    Checked Slice(int percent, PromptAnswer answer = PromptAnswer::Ok) {
        RunOptions options;
        options.m_nVerifySlicePercent = percent;
        options.m_strCheckDatesFile = datesFile;
        return RunWith(tree, options, answer);
    }
    CheckDates Dates() const {
        std::string text;
        bool missing = false;
        EXPECT_TRUE(ReadCheckDatesFile(datesFile, text, missing).ok());
        // The record is tied to its destination, so it parses only with the resolved path of dst
        // as its key.
        const std::optional<CheckDates> dates = ParseCheckDates(text, ResolvedFolderPath(tree.Path("dst")).value());
        EXPECT_TRUE(dates.has_value()) << text;
        // An unreadable record gives an empty set after the failed check, so the caller's own
        // checks still run.
        return dates.value_or(CheckDates{});
    }
    TempTree tree;
    std::string datesFile;
};

TEST_F(VerifySliceTest, CoversTheMirrorInPromisedRunsAndFindsFlippedByte) {
    // 30 percent: 3 of the 10 files a run, every file within 4 runs.
    std::vector<std::size_t> checked;
    for (int run = 0; run < 4; ++run) {
        const Checked result = Slice(30);
        EXPECT_EQ(result.report.m_end, RunEnd::Completed);
        EXPECT_EQ(result.report.m_nContentCompared, 3);  // the last run: the one left, then the two oldest
        checked.push_back(Dates().size());
    }
    // Checking a file again renews its date without adding an entry, so the fourth run's three
    // files add only one: 9 becomes 10.
    EXPECT_EQ(checked, (std::vector<std::size_t>{3, 6, 9, 10}));

    // A byte flips on the destination, size and time kept: one of the next
    // four runs finds it, names it and copies it again.
    FlipByte(tree.Path("dst/f4.txt"), 2);
    // The write changed the time. Left so, the file would no longer match its source in size and
    // time, which is the case under test.
    tree.SetTimes("dst/f4.txt", kTime);
    int found = 0;
    for (int run = 0; run < 4; ++run) {
        const Checked result = Slice(30);
        EXPECT_EQ(result.report.m_end, RunEnd::Completed);
        // A slice that does not reach f4 has nothing to report.
        if (result.report.m_damagedFiles.empty()) continue;
        ++found;
        EXPECT_EQ(result.report.m_damagedFiles, std::vector<std::string>{tree.Path("dst/f4.txt")});
        EXPECT_TRUE(AnyQuestionHas(result, "content differs, size and time the same: possible damage"));
        EXPECT_EQ(result.report.m_nCopied, 1);
    }
    // Four runs of three reach all ten files, so f4 is met at least once. The OK answer had it
    // copied again, so if it is met twice the second look finds it whole.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(tree.ReadFile("dst/f4.txt"), "content 4");
}

TEST_F(VerifySliceTest, DamagedRecordStartsAfresh) {
    Slice(50);
    ASSERT_EQ(Dates().size(), 5u);
    struct Damage {
        const char* name;
        std::string text;
    };
    // The first text lacks its end line, and the last has the right destination but an end count
    // of 7 for one entry. The garbage needs its length of 9 given, since it begins with a zero
    // byte that would otherwise end the string at once.
    const Damage damages[] = {
        {"cut_short", "tessik check dates 1\ndest x\n1 f0.txt\n"},
        {"garbage", std::string("\x00\x01garbage", 9)},
        {"count_wrong", "tessik check dates 1\ndest " + ResolvedFolderPath(tree.Path("dst")).value() + "\n1 f0.txt\nend 7\n"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // The temporary stream closes at the end of the statement, so the damaged text is in the
        // file before the run reads it.
        std::ofstream(datesFile, std::ios::binary | std::ios::trunc) << damage.text;
        const Checked run = Slice(50);
        EXPECT_EQ(run.report.m_end, RunEnd::Completed);
        EXPECT_NE(run.report.m_strCheckDatesNote.find("was damaged; this run starts it afresh"), std::string::npos)
            << run.report.m_strCheckDatesNote;
        EXPECT_TRUE(run.questions.empty());
        // Five again and not ten: had the earlier dates survived, this slice would have added the
        // other five files to them.
        EXPECT_EQ(Dates().size(), 5u);  // the record is whole again
    }
    EXPECT_FALSE(tree.Exists("dst/.tessik")) << "nothing of the record goes into the destination";
}

TEST_F(VerifySliceTest, StopAnswerLeavesDamageAndEndsRun) {
    FlipByte(tree.Path("dst/f0.txt"), 0);
    tree.SetTimes("dst/f0.txt", kTime);
    // At 100 percent the slice is sure to include f0.
    const Checked run = Slice(100, PromptAnswer::Cancel);
    EXPECT_EQ(run.report.m_end, RunEnd::Stopped);
    // The damage is reported even though the run was stopped over it and repaired nothing.
    EXPECT_EQ(run.report.m_damagedFiles, std::vector<std::string>{tree.Path("dst/f0.txt")});
    EXPECT_EQ(run.report.m_nCopied, 0);
    EXPECT_NE(tree.ReadFile("dst/f0.txt"), "content 0");
    // The damaged file keeps no date: the next run looks at it first.
    EXPECT_EQ(Dates().count("f0.txt"), 0u);
}

TEST(CheckDatesTest, TextRoundTripsAnyName) {
    // The record holds one entry a line, so a newline within a name must not end its entry. The
    // percent sign and the bytes outside plain text must come back unchanged too.
    const CheckDates dates{{"plain", 5}, {"with space/and\nnewline", 7}, {"100%\x7f\xff", 9}};
    const std::string text = CheckDatesText("/dest key", dates);
    EXPECT_EQ(ParseCheckDates(text, "/dest key"), dates);
    // Dates kept for one destination say nothing about another, so a different key gives no result
    // rather than an empty set.
    EXPECT_FALSE(ParseCheckDates(text, "/another dest").has_value());
}

TEST(CheckDatesTest, SliceTakesOldestFirst) {
    const CheckDates dates{{"a", 30}, {"b", 10}, {"c", 20}};
    // d was never checked: it comes first; then b, the oldest.
    EXPECT_EQ(PickSlice({"a", "b", "c", "d"}, dates, 50), (std::vector<std::string>{"d", "b"}));
    // One percent of three files is far less than one file, yet one is still picked, so a small
    // slice makes progress on each run.
    EXPECT_EQ(PickSlice({"a", "b", "c"}, dates, 1), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(PickSlice({}, dates, 100).empty());
}

}  // namespace
}  // namespace tessik
