// The record every run of tessik-mirror leaves in the runs folder: each
// action in the text and in its JSON twin, the items passed over, the end;
// a killed run's record that says it is not finished; --log-file,
// --no-record; the removal of old records; names that stay in the folder;
// and a record that cannot be written, which never holds the run up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "engine/record_store.h"
#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// Used as both user and group id. GiveTreeToNobody spells the same number out in its chown
// argument, so the two must change together.
constexpr uid_t kNobody = 65534;

// Splits at "\n", which is dropped. A closing newline adds no empty line, so "a\n" gives one line
// and "" gives none. Calling front() or back() on the result therefore needs text that is not
// empty.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A plain substring search with no notion of lines. Callers put "\n" on both sides of a piece to
// match a whole line, so "delete extra/" is not satisfied by "delete extra/gone.txt".
bool Has(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

// The fixture points the program's state folder into the test's own tree, so the records a test
// counts are only those it seeded or its own runs left.
class RunRecordTest : public ::testing::Test {
protected:
    // Has to agree with the state folder set in Mirror: the program puts tessik/runs below it.
    std::string Runs() const { return m_tree.Path("state/tessik/runs"); }
    // The stems of the records in the runs folder, newest first.
    std::vector<std::string> Records() const {
        std::vector<std::string> stems;
        for (const RecordFileName& r : ListRecords(Runs())) stems.push_back(r.m_strStem);
        return stems;
    }
    // The two forms of one record share a stem and differ only in the extension.
    std::string Text(const std::string& stem) const { return m_tree.ReadFile("state/tessik/runs/" + stem + ".txt"); }
    std::string Json(const std::string& stem) const { return m_tree.ReadFile("state/tessik/runs/" + stem + ".jsonl"); }
    // Runs the program with the tree's state folder; as user 65534 when
    // `asNobody`, the whole tree then given to that user first.
    RunResult Mirror(std::vector<std::string> args, bool asNobody = false, ProcessOptions options = {}) {
        // Set on the local copy of the options, replacing whatever state folder the caller had put
        // there.
        options.stateHome = m_tree.Path("state");
        if (asNobody) {
            options.uid = kNobody;
            options.gid = kNobody;
        }
        return RunMirrorProgram(args, options);
    }
    // Gives the tree to user 65534; empty when the program can run as it.
    std::string GiveTreeToNobody() {
        // Changes only what exists by now: entries the test makes afterwards belong to root again.
        // Tests call it once their files and folders are in place.
        RunResult chown = RunProgram({"chown", "-R", "65534:65534", m_tree.Root()});
        if (chown.exitCode != 0) return "chown failed: " + chown.Describe();
        return WhyUserCannotRun(kNobody, kNobody, m_tree.Path("dst"));
    }
    // Every line of the JSON twin parses as one object (python3 as the oracle).
    void ExpectJsonLines(const std::string& stem) {
        const std::string path = Runs() + "/" + stem + ".jsonl";
        // A line that is not JSON, or not an object, raises in python and gives a non-zero exit.
        // The path goes in as an argument, so it needs no quoting inside the script.
        RunResult check = RunProgram({"python3", "-c",
                                      "import json,sys\n"
                                      "for line in open(sys.argv[1], encoding='utf-8'):\n"
                                      "    assert isinstance(json.loads(line), dict)\n",
                                      path});
        // 127 is the usual exit code for a command that was not found. The skip returns from this
        // helper only: the calling test goes on with its other checks.
        if (check.exitCode == 127) GTEST_SKIP() << "python3 is not installed";
        EXPECT_EQ(check.exitCode, 0) << check.Describe();
    }
    TempTree m_tree;
};

TEST_F(RunRecordTest, AMixedRunHoldsEveryActionInBothForms) {
    // Root reads folders whatever their mode, so src/locked would not stop it. As root, the test
    // hands the tree over and runs the program as the other user.
    const bool asNobody = test::RunningAsRoot();
    m_tree.WriteFile("src/new.txt", "new\n");
    m_tree.WriteFile("src/changed.txt", "changed now\n");
    m_tree.WriteFile("src/sub/deep.txt", "deep\n");
    // The byte FF never occurs in UTF-8, so this name cannot stand in the record as it is. The
    // escape ends at "n", which is no hex digit.
    m_tree.WriteFile(std::string("src/bad\xFFname"), "x");
    m_tree.MakeFifo("src/fifo");
    m_tree.WriteFile("src/locked/inside", "hidden\n");
    m_tree.WriteFile("dst/changed.txt", "old\n");
    // The file now differs from the source's in length (4 bytes against 12) and in time, which
    // makes it an update and not a copy.
    m_tree.SetTimes("dst/changed.txt", 1000000000);
    m_tree.WriteFile("dst/extra/gone.txt", "gone\n");
    // Made before the tree changes hands, so that the user the program runs as owns the folder
    // that takes both the record and the log.
    m_tree.MakeDir("state");
    if (asNobody) {
        if (const std::string why = GiveTreeToNobody(); !why.empty()) GTEST_SKIP() << why;
    }
    // Comes after every write and the change of owner. With mode 0 even the folder's owner cannot
    // list it.
    ASSERT_EQ(chmod(m_tree.Path("src/locked").c_str(), 0), 0);

    const std::string log = m_tree.Path("state/copy.txt");
    RunResult run = Mirror({"--itemize", "--delete", "--force", "--jobs=1", "--log-file=" + log, m_tree.Path("src"),
                            m_tree.Path("dst")},
                           asNobody);
    // Opened again before the first assertion that can leave the test, so that the folder never
    // stays locked for the tree's removal.
    chmod(m_tree.Path("src/locked").c_str(), 0755);
    ASSERT_EQ(run.exitCode, 1) << run.Describe();

    const std::vector<std::string> stems = Records();
    ASSERT_EQ(stems.size(), 1u);
    const std::string text = Text(stems[0]);
    // The log is the same text as the record, byte for byte.
    EXPECT_EQ(m_tree.ReadFile("state/copy.txt"), text);
    EXPECT_TRUE(Has(text, "\nSource:       " + m_tree.Path("src") + "\n")) << text;
    EXPECT_TRUE(Has(text, "delete extra entries: yes")) << text;

    // Every action line of --itemize stands in the record, the name that is
    // not UTF-8 escaped.
    int actions = 0;
    // rfind(word, 0) == 0 asks whether the line starts with the word. The closing counts and the
    // skip lines are no actions; the rest are counted for comparison with the JSON twin below.
    for (const std::string& line : Lines(run.out)) {
        if (line.rfind("checked ", 0) == 0 || line.rfind("skip ", 0) == 0) continue;
        ++actions;
        // Standard output carries the raw byte, 8 bytes for the name, while the record spells it
        // as a backslash and "xFF", 11 characters.
        const std::string expected = line == std::string("copy bad\xFFname") ? "copy bad\\xFFname" : line;
        EXPECT_TRUE(Has(text, "\n" + expected + "\n")) << expected << "\n" << text;
    }
    // The loop above would pass on empty output; this fixed list makes sure the expected actions
    // happened at all.
    for (const char* line : {"copy new.txt", "update changed.txt", "mkdir sub/", "copy sub/deep.txt",
                             "delete extra/gone.txt", "delete extra/", "copy bad\\xFFname"}) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(Has(text, std::string("\n") + line + "\n")) << text;
    }
    EXPECT_TRUE(Has(text, "\npassed over " + m_tree.Path("src/fifo") + ": FIFOs, sockets and devices are not copied\n"))
        << text;
    // The piece stops at the colon because the reason after it is left unchecked.
    EXPECT_TRUE(Has(text, "\npassed over " + m_tree.Path("src/locked") + "/: the folder cannot be read: ")) << text;
    EXPECT_TRUE(Has(text, "Outcome:      finished, some items left out")) << text;
    EXPECT_TRUE(Has(text, "\nEnd of record.\n"));
    EXPECT_FALSE(Has(text, "not finished"));

    const std::string json = Json(stems[0]);
    ExpectJsonLines(stems[0]);
    int jsonActions = 0;
    // Each line with an action object adds one, so the sum must equal the action lines counted
    // from standard output.
    for (const std::string& line : Lines(json)) jsonActions += Has(line, "{\"type\": \"action\"") ? 1 : 0;
    EXPECT_EQ(jsonActions, actions) << json;
    // In a raw string both backslashes are really in the file; JSON reads them as one, giving the
    // text record's spelling. The hex form keeps the exact bytes: 626164 is "bad", ff the odd
    // byte, 6e616d65 "name".
    EXPECT_TRUE(Has(json, R"("path": "bad\\xFFname", "path_hex": "626164ff6e616d65")")) << json;
    EXPECT_TRUE(Has(json, R"({"type": "unreadable_folder")")) << json;
    EXPECT_TRUE(Has(json, R"({"type": "passed_over")")) << json;
    EXPECT_TRUE(Has(Lines(json).front(), "\"finished\": true")) << json;
    EXPECT_TRUE(Has(Lines(json).back(), R"({"type": "end", "outcome": "left_out")")) << json;
}

TEST_F(RunRecordTest, AKilledRunsRecordHoldsWhatItDidAndSaysItIsNotFinished) {
    for (int i = 0; i < 20; ++i) m_tree.WriteFile("src/f" + std::to_string(i), "content " + std::to_string(i));
    // Mode 0000 makes this the file the run stops at. Root would read it all the same, hence the
    // change of user below.
    m_tree.WriteFile("src/secret", "no one may read this\n", 0000);
    m_tree.MakeDir("dst");
    m_tree.MakeDir("state");
    const bool asNobody = test::RunningAsRoot();
    if (asNobody) {
        if (const std::string why = GiveTreeToNobody(); !why.empty()) GTEST_SKIP() << why;
    }
    // The run asks about the file it cannot read and waits for the answer:
    // it is killed there, with whatever it had done.
    ProcessOptions options;
    options.terminal = true;
    bool killed = false;
    // SIGKILL cannot be caught, so the program gets no chance to complete its record. The flag
    // keeps the signal to one and later proves that the question was reached.
    options.onTick = [&](pid_t pid, const std::string& err) {
        if (!killed && Has(err, "Can't Read Open File")) {
            killed = true;
            ::kill(pid, SIGKILL);
        }
    };
    RunResult run = Mirror({"--on-error=ask", "--jobs=1", m_tree.Path("src"), m_tree.Path("dst")}, asNobody, options);
    ASSERT_TRUE(killed) << run.Describe();
    ASSERT_EQ(run.termSignal, SIGKILL) << run.Describe();

    const std::vector<std::string> stems = Records();
    ASSERT_EQ(stems.size(), 1u);
    const std::string text = Text(stems[0]);
    EXPECT_TRUE(Has(text, "Outcome:      not finished")) << text;
    EXPECT_FALSE(Has(text, "End of record.")) << text;
    // Each file the run had copied by then has its line.
    int copied = 0;
    // How many files were done before the question depends on the order the run took them in, so
    // the destination decides which lines must be there.
    for (int i = 0; i < 20; ++i) {
        const std::string name = "f" + std::to_string(i);
        if (!m_tree.Exists("dst/" + name)) continue;
        ++copied;
        EXPECT_TRUE(Has(text, "\ncopy " + name + "\n")) << name << "\n" << text;
    }
    // Without at least one copy the loop above would have checked nothing.
    EXPECT_GT(copied, 0) << text;
    const std::optional<RecordHeader> header = ReadRecordHeader(Runs() + "/" + stems[0] + ".txt");
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->m_bFinished);

    const std::string json = Json(stems[0]);
    // The brace shows that the mark is the last key of the first line. A finished run has true in
    // that line, so the mark has to say false until the run ends.
    EXPECT_TRUE(Has(Lines(json).front(), "\"finished\": false}")) << json;
    EXPECT_FALSE(Has(json, "{\"type\": \"end\"")) << json;
}

TEST_F(RunRecordTest, NoRecordLogFileAndDryRun) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool recorded;
        bool logWritten;
    };
    // LOG stands for a path known only once the tree exists. The option is tried both as one
    // argument with "=" and as two.
    const Case cases[] = {
        {"a plain run", {}, true, false},
        {"--no-record", {"--no-record"}, false, false},
        {"--no-record with --log-file", {"--no-record", "--log-file=LOG"}, false, true},
        {"--log-file", {"--log-file", "LOG"}, true, true},
        {"a dry run", {"--dry-run", "--log-file=LOG"}, false, false},
    };
    m_tree.WriteFile("src/a.txt", "a\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three outputs go before each case, so the counts speak for this run alone and a.txt
        // has to be copied anew, which the log check relies on.
        test::RemoveTreeForce(m_tree.Path("state"));
        test::RemoveTreeForce(m_tree.Path("dst"));
        test::RemoveTreeForce(m_tree.Path("log"));
        std::vector<std::string> args;
        for (std::string arg : c.args) {
            // In "--log-file=LOG" the mark is found at 11 and its three characters give way to the
            // path. The search minds case, so the option's own "log" is left alone.
            if (const std::size_t at = arg.find("LOG"); at != std::string::npos) arg.replace(at, 3, m_tree.Path("log"));
            args.push_back(arg);
        }
        args.push_back(m_tree.Path("src"));
        args.push_back(m_tree.Path("dst"));
        RunResult run = Mirror(args);
        ASSERT_EQ(run.exitCode, 0) << run.Describe();
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Records().size(), c.recorded ? 1u : 0u);
        ASSERT_EQ(m_tree.Exists("log"), c.logWritten);
        if (c.logWritten) {
            const std::string log = m_tree.ReadFile("log");
            EXPECT_TRUE(Has(log, "\ncopy a.txt\n")) << log;
            EXPECT_TRUE(Has(log, "\nEnd of record.\n")) << log;
            if (c.recorded) EXPECT_EQ(log, Text(Records()[0]));
        }
    }
}

TEST_F(RunRecordTest, OldRecordsGoBeyondAHundredRunsAndNinetyDays) {
    // Read once: the checks below rebuild the seeded names from the same value.
    const TimeValue now = static_cast<TimeValue>(std::time(nullptr));
    m_tree.WriteFile("src/a.txt", "a\n");
    // A hundred records of the last days, one older than ninety days, and a
    // file of the user's own.
    for (int i = 1; i <= 100; ++i) {
        // Ten minutes apart, the oldest is 60000 seconds back, under a day, so only the limit on
        // their number can remove one of these.
        const std::string stem = RecordStem(now - i * 600, "/x/earlier");
        m_tree.WriteFile("state/tessik/runs/" + stem + ".txt", "Tessik run record\n");
        m_tree.WriteFile("state/tessik/runs/" + stem + ".jsonl", "{}\n");
    }
    const std::string aged = RecordStem(now - 91 * 86400, "/x/earlier");
    m_tree.WriteFile("state/tessik/runs/" + aged + ".txt", "Tessik run record\n");
    // Not named as a record, so it must be neither counted nor removed.
    m_tree.WriteFile("state/tessik/runs/mine.txt", "mine\n");

    RunResult run = Mirror({m_tree.Path("src"), m_tree.Path("dst")});
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    const std::vector<std::string> stems = Records();
    // The run's own record makes 102 with the 101 seeded. The new one and those for i = 1 to 99
    // stay; i = 100 and the aged one go.
    ASSERT_EQ(stems.size(), 100u);
    EXPECT_TRUE(Has(stems[0], "-dst")) << stems[0];
    EXPECT_EQ(stems.back(), RecordStem(now - 99 * 600, "/x/earlier"));
    EXPECT_FALSE(m_tree.Exists("state/tessik/runs/" + RecordStem(now - 100 * 600, "/x/earlier") + ".txt"));
    // Both forms of a removed record go together.
    EXPECT_FALSE(m_tree.Exists("state/tessik/runs/" + RecordStem(now - 100 * 600, "/x/earlier") + ".jsonl"));
    EXPECT_FALSE(m_tree.Exists("state/tessik/runs/" + aged + ".txt"));
    EXPECT_TRUE(m_tree.Exists("state/tessik/runs/mine.txt"));
}

TEST_F(RunRecordTest, ADestinationsNameNeverTakesTheRecordOutOfTheRunsFolder) {
    // None has a slash, as each must be the name of one folder. A backslash is an ordinary
    // character in a Linux name, and the newline is a real one.
    const char* names[] = {"..x..", "a\\b", "-", "line\nbreak", ".hidden", "..\\..\\up"};
    m_tree.WriteFile("src/a.txt", "a\n");
    m_tree.MakeDir("dests");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        test::RemoveTreeForce(m_tree.Path("state"));
        // The "--" ends the options, so what follows is taken as paths.
        RunResult run = Mirror({"--", m_tree.Path("src"), m_tree.Path("dests/" + std::string(name))});
        ASSERT_EQ(run.exitCode, 0) << run.Describe();
        // Nothing stands in the state folder but the runs folder and the
        // two files of one record in it.
        std::vector<std::string> found;
        // The iterator yields folders as well as files, in no set order, hence the sort. A folder
        // sorts before what it holds, and ".jsonl" before ".txt", which fixes the four places
        // checked below.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_tree.Path("state")))
            found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found.size(), 4u) << ::testing::PrintToString(found);
        EXPECT_EQ(found[0], m_tree.Path("state/tessik"));
        EXPECT_EQ(found[1], Runs());
        const std::vector<std::string> stems = Records();
        ASSERT_EQ(stems.size(), 1u);
        EXPECT_EQ(found[2], Runs() + "/" + stems[0] + ".jsonl");
        EXPECT_EQ(found[3], Runs() + "/" + stems[0] + ".txt");
    }
}

TEST_F(RunRecordTest, ARecordThatCannotBeWrittenIsToldOnceAndTheRunGoesOn) {
    struct Case {
        const char* name;
        bool stateIsFile;
        std::string logFile;
    };
    // A file in the folder's place lets nothing be made below it, /dev/full fails writes with "no
    // space left", and opening a FIFO for writing normally waits for a reader.
    const Case cases[] = {
        {"the state folder cannot be made", true, ""},
        {"a full disk", false, "/dev/full"},
        {"a FIFO no one reads", false, m_tree.Path("log.fifo")},
    };
    m_tree.WriteFile("src/a.txt", "a\n");
    // Stands outside state and dst, so the clearing at each case leaves it in place.
    ASSERT_EQ(mkfifo(m_tree.Path("log.fifo").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RemoveTreeForce(m_tree.Path("state"));
        test::RemoveTreeForce(m_tree.Path("dst"));
        if (c.stateIsFile) m_tree.WriteFile("state", "not a folder");
        std::vector<std::string> args;
        if (!c.logFile.empty()) args.push_back("--log-file=" + c.logFile);
        args.push_back(m_tree.Path("src"));
        args.push_back(m_tree.Path("dst"));
        ProcessOptions options;
        // Bounds the wait, should the run hang on the FIFO.
        options.timeoutSeconds = 20;
        RunResult run = Mirror(args, false, options);
        EXPECT_EQ(run.exitCode, 0) << run.Describe();
        EXPECT_EQ(m_tree.ReadFile("dst/a.txt"), "a\n");
        // One line in all: a record that fails is told of once, and it changes neither the exit
        // code nor the counts.
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_TRUE(Has(run.err, "the record of this run cannot be written")) << run.err;
        EXPECT_EQ(run.LastOutLine(), "checked 1, to copy 1, copied 1");
    }
}

TEST_F(RunRecordTest, ALogFileInsideTheDestinationIsNotWrittenAndTheRunSaysSo) {
    // The run would delete such a log as an extra entry, or the log would
    // stand in place of a copy the run takes as done.
    struct Case {
        const char* name;
        const char* log;
    };
    const Case cases[] = {
        {"a name the source lacks", "dst/run.log"},
        {"a file of the source's", "dst/a.txt"},
        {"below a folder of the destination", "dst/sub/run.log"},
    };
    m_tree.WriteFile("src/a.txt", "a\n");
    m_tree.WriteFile("src/sub/b.txt", "b\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RemoveTreeForce(m_tree.Path("dst"));
        // Fills the destination without leaving a record, so that the single record expected below
        // is the second run's.
        RunResult first = Mirror({"--no-record", m_tree.Path("src"), m_tree.Path("dst")});
        ASSERT_EQ(first.exitCode, 0) << first.Describe();
        // With --delete, a log the source lacks would itself be an extra entry of the destination.
        RunResult run = Mirror({"--delete", "--force", "--log-file=" + m_tree.Path(c.log), m_tree.Path("src"),
                                m_tree.Path("dst")});
        EXPECT_EQ(run.exitCode, 0) << run.Describe();
        EXPECT_TRUE(Has(run.err, "the record of this run cannot be written to " + m_tree.Path(c.log))) << run.err;
        EXPECT_TRUE(Has(run.err, "inside the destination")) << run.err;
        // When the log names this very file, its content shows that the copy was not overwritten.
        EXPECT_EQ(m_tree.ReadFile("dst/a.txt"), "a\n");
        EXPECT_EQ(m_tree.ReadFile("dst/sub/b.txt"), "b\n");
        EXPECT_FALSE(m_tree.Exists("dst/run.log"));
        EXPECT_FALSE(m_tree.Exists("dst/sub/run.log"));
        EXPECT_EQ(Records().size(), 1u) << "the runs folder still has its record";
        // Cleared at the end of each case, as the next one again expects exactly one record; the
        // first starts with a fresh tree.
        test::RemoveTreeForce(m_tree.Path("state"));
    }
}

}  // namespace
}  // namespace tessik::e2e
