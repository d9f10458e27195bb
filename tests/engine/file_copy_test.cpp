// Copying one file: up-to-date checks, the copy itself with its progress
// values, links, every failure prompt and what each leaves at the destination.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/run.h"
#include "engine/stopped_copy_text.h"
#include "platform/sys_status.h"
#include "support/as_nobody.h"
#include "support/engine_access.h"
#include "support/routine_run.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using test::ModeOf;
using test::Lstat;
using test::kNeedsRoot;

using test::AsNobody;
using test::kNobody;

using test::ScriptedPrompt;
using test::TempTree;

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The content has
// no long runs of zeros that could be stored as holes, which the full-disk tests need for their
// sizes to count.
std::string RandomBytes(std::size_t size) {
    std::mt19937 generator(12345);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(generator());
    return bytes;
}

// An engine in the running state with a scripted prompt.
struct Rig {
    explicit Rig(std::vector<PromptAnswer> answers = {}, PromptAnswer fallback = PromptAnswer::Cancel)
        : prompt(std::move(answers), fallback), engine(prompt) {}
    // Declared before engine, which is constructed from it, so that it is built first and
    // destroyed last.
    ScriptedPrompt prompt;
    test::RoutineRun engine;
};

// A prompt that acts on each question before it answers.
class ActingPrompt : public IPrompt {
public:
    using Action = std::function<PromptAnswer(const std::string&, PromptButtons)>;
    explicit ActingPrompt(Action action) : m_action(std::move(action)) {}
    PromptAnswer Ask(const Question& question) override {
        // Recorded before the action runs, so the list holds the question even when the action
        // changes the tree or a check inside it fails.
        m_texts.push_back(question.m_strText);
        return m_action(question.m_strText, question.m_buttons);
    }
    std::vector<std::string> m_texts;

private:
    Action m_action;
};

class FileCopyTest : public ::testing::Test {
protected:
    FileCopyTest() : m_src(m_tree.Path("src/f")), m_dst(m_tree.Path("dst/f")) {
        m_tree.MakeDir("src");
        m_tree.MakeDir("dst");
    }

    // The names in dst (or the folder `relative`) that are not the real
    // ones: temporaries left behind.
    std::vector<std::string> Leftovers(const std::string& relative = "dst") const {
        // A folder that cannot be opened gives an empty list, the same as one without temporaries.
        std::vector<std::string> names;
        DIR* dir = ::opendir(m_tree.Path(relative).c_str());
        if (dir == nullptr) return names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // rfind with position 0 can match only at the start of the name, so this is a prefix
            // test; the same text further along does not count.
            if (name.rfind(".tessik~", 0) == 0) names.push_back(name);
        }
        ::closedir(dir);
        return names;
    }

    // Must stay ahead of m_src and m_dst, whose initialisers call m_tree.Path.
    TempTree m_tree;
    std::string m_src;
    std::string m_dst;
};

// --- Up to date or not -----------------------------------------------------

TEST_F(FileCopyTest, UpToDateRules) {
    struct Row {
        const char* name;
        std::int64_t srcSec;
        long srcNsec;
        std::int64_t dstSec;
        long dstNsec;
        // As long as the source's content in every row but "other size", so that the size check
        // cannot decide and the text left at the destination tells whether the file was copied.
        const char* dstContent;  // the source holds "aaaa"
        mode_t srcMode;
        mode_t dstMode;
        bool copied;
        // True with copied false where the modes alone differ: the mode and time are brought over
        // without writing the content again.
        bool statusWritten;
    };
    // Times are compared in whole seconds. 1000.9 at the source against 1000.1 counts as equal and
    // is not copied, while 1001.1 against 1000.9 is copied although the gap is only 0.2 seconds. A
    // different size brings a copy even when the destination is newer by 1000 seconds.
    const Row rows[] = {
        {"same whole second, later fraction at the source", 1000, 900000000, 1000, 100000000, "bbbb", 0644, 0644,
         false, false},
        {"destination a second newer", 1000, 900000000, 1001, 0, "bbbb", 0644, 0644, false, false},
        {"destination a second older", 1001, 100000000, 1000, 900000000, "bbbb", 0644, 0644, true, true},
        {"other size", 1000, 0, 2000, 0, "bbbbb", 0644, 0644, true, true},
        {"read-only destination, writable source", 1000, 0, 1000, 0, "bbbb", 0644, 0444, false, true},
        {"source made private", 1000, 0, 1000, 500, "bbbb", 0600, 0644, false, true},
        {"source made executable", 1000, 0, 1000, 500, "bbbb", 0755, 0644, false, true},
        {"source made read-only", 1000, 0, 1000, 500, "bbbb", 0444, 0644, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_tree.WriteFile("src/f", "aaaa", row.srcMode);
        m_tree.SetTimes("src/f", row.srcSec, row.srcNsec);
        m_tree.WriteFile("dst/f", row.dstContent, row.dstMode);
        m_tree.SetTimes("dst/f", row.dstSec, row.dstNsec);

        Rig rig;
        EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), 1);
        EXPECT_TRUE(rig.prompt.Questions().empty());
        EXPECT_EQ(rig.engine->m_nCopied, row.copied ? 1 : 0);
        EXPECT_EQ(m_tree.ReadFile("dst/f"), row.copied ? "aaaa" : row.dstContent);
        const struct stat st = Lstat(m_dst);
        EXPECT_EQ(st.st_mode & 07777, row.statusWritten ? row.srcMode : row.dstMode);
        EXPECT_EQ(st.st_mtim.tv_sec, row.statusWritten ? row.srcSec : row.dstSec);
        // A written time has no fraction: the source's 1001.1 arrives as 1001.0. In the rows that
        // change the mode alone, the destination's 500 nanoseconds becoming 0 shows that the time
        // was written as well.
        EXPECT_EQ(st.st_mtim.tv_nsec, row.statusWritten ? 0 : row.dstNsec);
        ::chmod(m_dst.c_str(), 0644);
    }
}

TEST_F(FileCopyTest, LinkOfTheSameSizeNeverStandsInForAFile) {
    m_tree.WriteFile("src/f", "abcd");
    m_tree.SetTimes("src/f", 1000);
    // lstat gives the length of a link's target text as its size, so this link is 4 bytes like the
    // file, and it is given a later time below. Size and time both say up to date; only the kind
    // of entry tells them apart.
    m_tree.MakeLink("wxyz", "dst/f");  // target text as long as the file
    m_tree.SetTimes("dst/f", 2000);

    Rig rig;
    EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), 1);
    EXPECT_TRUE(S_ISREG(Lstat(m_dst).st_mode));
    EXPECT_EQ(m_tree.ReadFile("dst/f"), "abcd");
    EXPECT_EQ(rig.engine->m_nCopied, 1);
}

// --- Copying ---------------------------------------------------------------

TEST_F(FileCopyTest, CopiesContentModeAndTimes) {
    const std::string content = RandomBytes(100000);
    m_tree.WriteFile("src/f", content, 0750);
    m_tree.SetTimes("src/f", 1234567890, 987654321);
    m_tree.WriteFile("dst/f", "older", 0444);  // read-only, older: deleted first
    m_tree.SetTimes("dst/f", 1000);

    Rig rig;
    // Starts the byte counter at 7 so that the total shows whether the copy adds to it or sets it:
    // 7 + 100000 is expected below.
    RunTestAccess::SetBytesCopied(rig.engine.run(), 7);
    EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), 1);
    EXPECT_TRUE(rig.prompt.Questions().empty());
    EXPECT_EQ(m_tree.ReadFile("dst/f"), content);
    const struct stat st = Lstat(m_dst);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    // Only the seconds are checked; the fraction set on the source is not expected to arrive.
    EXPECT_EQ(st.st_mtim.tv_sec, 1234567890);
    EXPECT_EQ(rig.engine->m_nCopied, 1);
    EXPECT_EQ(rig.engine->m_nBytesCopied, 7 + 100000);
    EXPECT_EQ(rig.engine.FileText(), m_dst);
    EXPECT_EQ(rig.engine->m_nPassedOver, 0);
}

TEST_F(FileCopyTest, ProgressRangeAndPositionBySize) {
    struct Row {
        std::uint64_t size;
        std::int32_t range;
        std::int32_t lastPos;  // -5: left as it was
    };
    // The ranges fit halving the size until it is below 32767: 32766 stays, 32767 halves once to
    // 16383, and 8 MiB comes down to 16384. For 20 MiB a step stands for 1024 bytes, so the last
    // position, 16384, means 16 MiB: it is still short of the end when the copy is done.
    const Row rows[] = {
        {0, 0, -5},
        {32766, 32766, 0},
        {32767, 16383, 0},
        {8u << 20, 16384, 0},
        {20u << 20, 20480, 16384},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        m_tree.WriteSparseFile("src/f", row.size);
        ::unlink(m_dst.c_str());
        Rig rig;
        // A value the copy would not set by itself. It is still there after the empty file, which
        // shows that such a file sets the range but leaves the position alone.
        RunTestAccess::SetFilePos(rig.engine.run(), -5);
        EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), 1);
        EXPECT_EQ(rig.engine->m_nFileRange, row.range);
        EXPECT_EQ(rig.engine->m_nFilePos, row.lastPos);
        EXPECT_EQ(rig.engine->m_nBytesCopied, static_cast<std::int64_t>(row.size));
        EXPECT_EQ(rig.engine->m_nCopied, 1);
        EXPECT_EQ(static_cast<std::uint64_t>(Lstat(m_dst).st_size), row.size);
    }
}

TEST_F(FileCopyTest, DirectoryInTheWayIsDeletedWhole) {
    m_tree.WriteFile("src/f", "data");
    m_tree.WriteFile("dst/f/inner/deep", "x", 0444);
    // Following this link while deleting dst/f would lead into the machine's own root directory,
    // so the deletion has to remove the link as an entry.
    m_tree.MakeLink("/", "dst/f/root-link");
    ::chmod(m_tree.Path("dst/f/inner").c_str(), 0555);

    Rig rig;
    EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), 1);
    EXPECT_TRUE(rig.prompt.Questions().empty());
    EXPECT_EQ(m_tree.ReadFile("dst/f"), "data");
}

// --- Links -----------------------------------------------------------------

TEST_F(FileCopyTest, LinkIsCopiedAsALink) {
    m_tree.WriteFile("src/target", "the target");
    m_tree.MakeLink("target", "src/f");
    m_tree.SetTimes("src/f", 5000);
    m_tree.WriteFile("dst/f", "a file in the way");

    Rig rig;
    EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), 1);
    const struct stat st = Lstat(m_dst);
    ASSERT_TRUE(S_ISLNK(st.st_mode));
    char target[64] = {};
    // readlink adds no terminating zero. The zeroed buffer and the length one short of its size
    // leave one in place for the comparison below, and 6 is the length of "target".
    ASSERT_EQ(::readlink(m_dst.c_str(), target, sizeof target - 1), 6);
    EXPECT_STREQ(target, "target");
    EXPECT_EQ(st.st_mtim.tv_sec, 5000);
    EXPECT_EQ(rig.engine->m_nCopied, 1);
    // A link counts as one copied item but adds no bytes.
    EXPECT_EQ(rig.engine->m_nBytesCopied, 0);
    EXPECT_FALSE(m_tree.Exists("dst/target"));  // never followed

    // Copied again: the link in place is up to date.
    Rig again;
    EXPECT_EQ(again.engine.CopyOneFile(m_src, m_dst), 1);
    EXPECT_EQ(again.engine->m_nCopied, 0);
    EXPECT_TRUE(again.prompt.Questions().empty());
}

// --- Source-side failures --------------------------------------------------

TEST_F(FileCopyTest, MissingSourceAnswers) {
    struct Row {
        PromptAnswer answer;
        int result;
        int passedOver;
    };
    // Cancel is not among the three buttons offered but ends the run just as Abort does. Only
    // Ignore gives 1 and counts the file as passed over.
    const Row rows[] = {{PromptAnswer::Ignore, 1, 1}, {PromptAnswer::Abort, 0, 0}, {PromptAnswer::Cancel, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.answer));
        Rig rig({row.answer});
        EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), row.result);
        const auto questions = rig.prompt.Questions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text, "Can't Get Status " + m_src + "\n" + SystemErrorText(ENOENT));
        EXPECT_EQ(questions[0].buttons, PromptButtons::AbortRetryIgnore);
        EXPECT_EQ(rig.engine->m_nPassedOver, row.passedOver);
        // The destination path is shown although the source was never found, so it has to be set
        // before the source is looked at.
        EXPECT_EQ(rig.engine.FileText(), m_dst);
    }
}

TEST_F(FileCopyTest, RetryQueriesTheSourceAgain) {
    ActingPrompt prompt([&](const std::string&, PromptButtons) {
        // The file appears while the question is open. Retry has to look at the source again;
        // using the first failure a second time would bring another question.
        m_tree.WriteFile("src/f", "arrived");
        return PromptAnswer::Retry;
    });
    test::RoutineRun engine(prompt);
    EXPECT_EQ(engine.CopyOneFile(m_src, m_dst), 1);
    ASSERT_EQ(prompt.m_texts.size(), 1u);
    EXPECT_EQ(prompt.m_texts[0], "Can't Get Status " + m_src + "\n" + SystemErrorText(ENOENT));
    EXPECT_EQ(m_tree.ReadFile("dst/f"), "arrived");
    EXPECT_EQ(engine->m_nCopied, 1);
}

// The worker keeps the source folders of its last jobs open and takes them
// as they are; one removed since and made again under its name is looked for
// afresh once its file cannot be found: the new file is copied, nothing asked.
TEST_F(FileCopyTest, ASourceFolderMadeAgainUnderItsNameIsLookedForAfresh) {
    m_tree.WriteFile("src/sub/a", "first");
    m_tree.MakeDir("dst/sub");
    // These tests name both roots in the options, which Rig has no way to take, so they build the
    // engine directly.
    RunOptions options;
    options.m_strSource = m_tree.Path("src");
    options.m_strDest = m_tree.Path("dst");
    ScriptedPrompt prompt({}, PromptAnswer::Cancel);
    test::RoutineRun engine(prompt, options);
    ASSERT_EQ(engine.CopyOneFile(m_tree.Path("src/sub/a"), m_tree.Path("dst/sub/a")), 1);

    // The name comes back below, but as a different directory. A descriptor still open on the old
    // one finds nothing in it, so "b" would give ENOENT there although the path exists.
    test::RemoveTreeForce(m_tree.Path("src/sub"));
    m_tree.WriteFile("src/sub/b", "second");
    EXPECT_EQ(engine.CopyOneFile(m_tree.Path("src/sub/b"), m_tree.Path("dst/sub/b")), 1);
    // Taking that ENOENT as final would ask about a missing source, so a question here means the
    // folder was not looked for again.
    EXPECT_TRUE(prompt.Questions().empty());
    EXPECT_EQ(m_tree.ReadFile("dst/sub/b"), "second");
    EXPECT_EQ(engine->m_nCopied, 2);
}

// The same on the destination side: a folder removed and made again under
// its name since the worker opened it takes the next file, nothing asked.
TEST_F(FileCopyTest, ADestinationFolderMadeAgainUnderItsNameIsLookedForAfresh) {
    m_tree.WriteFile("src/sub/a", "first");
    m_tree.WriteFile("src/sub/b", "second");
    m_tree.MakeDir("dst/sub");
    RunOptions options;
    options.m_strSource = m_tree.Path("src");
    options.m_strDest = m_tree.Path("dst");
    // Both hints are run because the engine treats the destination name differently: with Look it
    // checks for an entry first, with FolderMadeEmpty it does not before placing the copy. The
    // stale folder must be noticed either way.
    for (const DestHint hint : {DestHint::Look, DestHint::FolderMadeEmpty}) {
        SCOPED_TRACE(hint == DestHint::Look ? "looked for" : "in a folder made empty");
        ScriptedPrompt prompt({}, PromptAnswer::Cancel);
        test::RoutineRun engine(prompt, options);
        ASSERT_EQ(engine.CopyOneFile(m_tree.Path("src/sub/a"), m_tree.Path("dst/sub/a"), hint), 1);

        test::RemoveTreeForce(m_tree.Path("dst/sub"));
        m_tree.MakeDir("dst/sub");
        EXPECT_EQ(engine.CopyOneFile(m_tree.Path("src/sub/b"), m_tree.Path("dst/sub/b"), hint), 1);
        EXPECT_TRUE(prompt.Questions().empty());
        EXPECT_EQ(m_tree.ReadFile("dst/sub/b"), "second");
        // "a" went with the old folder and is not brought back, which shows that "b" landed in the
        // new one.
        EXPECT_FALSE(m_tree.Exists("dst/sub/a"));
        EXPECT_EQ(engine->m_nCopied, 2);
        // Takes "b" away again, so that the next hint starts with an empty folder, as
        // FolderMadeEmpty says it is.
        test::RemoveTreeForce(m_tree.Path("dst/sub"));
        m_tree.MakeDir("dst/sub");
    }
}

// A file of a folder this run made is not looked for before its copy is
// placed; the rename that places it refuses a name something took in the
// meantime, which then goes the way any older entry goes: into the backup
// folder here, the new copy in its place.
TEST_F(FileCopyTest, ANameTakenInAFolderMadeEmptyIsNotReplacedUnseen) {
    const struct {
        const char* what;
        std::function<void(const TempTree&)> take;  // what another program puts there meanwhile
        const char* kept;                           // where the backup holds it
        const char* keptContent;
    } cases[] = {
        {"nothing", [](const TempTree&) {}, nullptr, nullptr},
        {"a file", [](const TempTree& t) { t.WriteFile("dst/new/f", "another program's"); }, "bak/new/f",
         "another program's"},
        {"a folder", [](const TempTree& t) { t.WriteFile("dst/new/f/inner", "inside"); }, "bak/new/f/inner", "inside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the copy placed by the previous case would still be in dst/new, and the
        // folder would not be empty as the hint says.
        test::RemoveTreeForce(m_tree.Path("dst/new"));
        test::RemoveTreeForce(m_tree.Path("bak"));
        m_tree.WriteFile("src/new/f", "source's");
        m_tree.MakeDir("dst/new");
        m_tree.MakeDir("bak");
        RunOptions options;
        options.m_strSource = m_tree.Path("src");
        options.m_strDest = m_tree.Path("dst");
        options.m_strBackupDir = m_tree.Path("bak");
        // Runs once the copy is written but before it gets its real name, the gap in which another
        // program could take that name. It captures c and the fixture by reference, which is sound
        // because the engine lives only inside this loop pass.
        options.m_fnAfterCopyWritten = [&](const std::string&) { c.take(m_tree); };
        ScriptedPrompt prompt({}, PromptAnswer::Ok);
        test::RoutineRun engine(prompt, options);
        EXPECT_EQ(engine.CopyOneFile(m_tree.Path("src/new/f"), m_tree.Path("dst/new/f"), DestHint::FolderMadeEmpty),
                  1);
        EXPECT_TRUE(prompt.Questions().empty());
        EXPECT_EQ(m_tree.ReadFile("dst/new/f"), "source's");
        // The backup keeps the path relative to the destination root: dst/new/f goes to bak/new/f.
        // In the folder case the file "inner" is found below it, so the folder was moved with its
        // contents.
        if (c.kept != nullptr) EXPECT_EQ(m_tree.ReadFile(c.kept), c.keptContent);
        EXPECT_EQ(engine->m_nCopied, 1);
        EXPECT_TRUE(Leftovers("dst/new").empty());
    }
}

TEST_F(FileCopyTest, FifoSourceIsNeverOpenedAndTheDestinationStays) {
    // Opening a FIFO for reading normally waits until something opens it for writing, so a copy
    // that did so would hang this test. The kind has to be known from the status first.
    m_tree.MakeFifo("src/f");
    m_tree.WriteFile("dst/f", "keep me");

    Rig rig({PromptAnswer::Ignore});
    EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), 1);
    const auto questions = rig.prompt.Questions();
    ASSERT_EQ(questions.size(), 1u);
    // No reason line follows, unlike in the other source failures: no system call failed, the
    // entry is just not of a kind that can be copied.
    EXPECT_EQ(questions[0].text, "Can't Read Open File " + m_src);
    EXPECT_EQ(questions[0].buttons, PromptButtons::AbortRetryIgnore);
    EXPECT_EQ(m_tree.ReadFile("dst/f"), "keep me");
    EXPECT_EQ(rig.engine->m_nPassedOver, 1);
}

TEST_F(FileCopyTest, UnreadableSourceKeepsTheOlderDestination) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << kNeedsRoot;
    ::chmod(m_tree.Root().c_str(), 0755);
    m_tree.WriteFile("src/f", "secret", 0600);  // root's, unreadable to 65534
    // 65534 may write to dst and to the older copy, so the unreadable source is the one obstacle.
    // The older text staying then shows that the source is opened before the destination is
    // touched.
    ASSERT_EQ(::chown(m_tree.Path("dst").c_str(), kNobody, kNobody), 0);
    m_tree.WriteFile("dst/f", "older");
    ASSERT_EQ(::chown(m_dst.c_str(), kNobody, kNobody), 0);
    m_tree.SetTimes("dst/f", 1000);

    const std::string report = AsNobody([&]() -> std::string {
        Rig rig({PromptAnswer::Ignore});
        if (rig.engine.CopyOneFile(m_src, m_dst) != 1) return "result not 1";
        const auto questions = rig.prompt.Questions();
        if (questions.size() != 1) return "questions: " + std::to_string(questions.size());
        if (questions[0].text != "Can't Read Open File " + m_src + "\n" + SystemErrorText(EACCES))
            return "text: " + questions[0].text;
        if (rig.engine->m_nCopied != 0) return "counted as copied";
        return {};
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(m_tree.ReadFile("dst/f"), "older");
}

// --- Destination-side failures ---------------------------------------------

TEST_F(FileCopyTest, DestinationThatCannotBeCreated) {
    m_tree.WriteFile("src/f", "data");
    m_tree.WriteFile("dst/plain", "a file, not a folder");
    const std::string dest = m_tree.Path("dst/plain/f");
    struct Row {
        PromptAnswer answer;
        int result;
    };
    for (const Row row : {Row{PromptAnswer::Ok, 1}, Row{PromptAnswer::Cancel, 0}}) {
        SCOPED_TRACE(static_cast<int>(row.answer));
        Rig rig({row.answer});
        EXPECT_EQ(rig.engine.CopyOneFile(m_src, dest), row.result);
        const auto questions = rig.prompt.Questions();
        ASSERT_EQ(questions.size(), 1u);
        // A destination failure is worded as the path, a space and the reason, where a source
        // failure starts with "Can't" and puts its reason on a second line. The buttons differ
        // too: OK and Cancel.
        EXPECT_EQ(questions[0].text, dest + " " + SystemErrorText(ENOTDIR));
        EXPECT_EQ(questions[0].buttons, PromptButtons::OkCancel);
        EXPECT_EQ(rig.engine->m_nCopied, 0);
        // The count equals the result in both rows: OK gives 1 and one item passed over, Cancel
        // gives 0 and none.
        EXPECT_EQ(rig.engine->m_nPassedOver, row.result);
        EXPECT_EQ(m_tree.ReadFile("dst/plain"), "a file, not a folder");
    }
}

// A 10 GiB file holding 1 MiB of data takes about 1 MiB at the destination
// too, and its length, bytes and status are those of the whole file.
TEST_F(FileCopyTest, SparseFileStaysSparse) {
    constexpr std::uint64_t kLength = std::uint64_t{10} << 30;
    constexpr off_t kDataAt = off_t{3} << 30;
    const std::string data(1u << 20, 'd');
    m_tree.WriteSparseFile("src/f", kLength);
    const int fd = ::open(m_src.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), kDataAt), static_cast<ssize_t>(data.size()));
    ::close(fd);
    m_tree.SetTimes("src/f", 1'300'000'000);
    // st_blocks counts units of 512 bytes whatever the file system's block size. If the source
    // already takes up its full length, no holes were kept and there is nothing to test.
    if (static_cast<std::uint64_t>(Lstat(m_src).st_blocks) * 512 >= kLength)
        GTEST_SKIP() << "this file system keeps no holes";

    Rig rig;
    ASSERT_EQ(rig.engine.CopyOneFile(m_src, m_dst), 1);
    EXPECT_TRUE(rig.prompt.Questions().empty());
    const struct stat copy = Lstat(m_dst);
    EXPECT_EQ(static_cast<std::uint64_t>(copy.st_size), kLength);
    // 1 MiB of data plus 256 KiB of slack is 1,310,720 bytes, or 2560 blocks, so a file system may
    // round up a little, but writing out the holes would go far past it.
    EXPECT_LE(copy.st_blocks * 512, static_cast<blkcnt_t>(data.size() + (256u << 10)));
    EXPECT_EQ(copy.st_mtime, 1'300'000'000);
    // Holes count as copied bytes, so the total is the full 10 GiB and not the 1 MiB of data.
    EXPECT_EQ(rig.engine->m_nBytesCopied, static_cast<std::int64_t>(kLength));
    std::string back(data.size(), '\0');
    const int in = ::open(m_dst.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    EXPECT_EQ(::pread(in, back.data(), back.size(), kDataAt), static_cast<ssize_t>(back.size()));
    // Starts as a value the hole cannot give, so the zero expected at the end has to come from the
    // read. The byte just before the data being zero shows that the data was not placed too early.
    char before = 'x';
    EXPECT_EQ(::pread(in, &before, 1, kDataAt - 1), 1);
    ::close(in);
    EXPECT_TRUE(back == data);
    EXPECT_EQ(before, '\0');
}

TEST_F(FileCopyTest, StopBeforeTheFirstChunkKeepsTheOlderDestination) {
    m_tree.WriteSparseFile("src/f", 20u << 20);
    struct Row {
        PromptAnswer answer;
        int result;
    };
    for (const Row row : {Row{PromptAnswer::Ok, 1}, Row{PromptAnswer::Cancel, 0}}) {
        SCOPED_TRACE(static_cast<int>(row.answer));
        // Written again for each row, with an old time so that the copy counts as needed; both
        // rows must then find it untouched.
        m_tree.WriteFile("dst/f", "older");
        m_tree.SetTimes("dst/f", 1000);
        Rig rig({row.answer});
        rig.engine.RequestStop();
        EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), row.result);
        const auto questions = rig.prompt.Questions();
        ASSERT_EQ(questions.size(), 1u);
        // The older copy stays, and the question says so.
        EXPECT_EQ(questions[0].text, m_dst + "\n" + StoppedCopyText(CutShortLeaves::OlderCopy));
        EXPECT_EQ(questions[0].kind, QuestionKind::CopyCutShort);
        EXPECT_EQ(questions[0].buttons, PromptButtons::OkCancel);
        EXPECT_EQ(m_tree.ReadFile("dst/f"), "older");
        EXPECT_EQ(Lstat(m_dst).st_mtim.tv_sec, 1000);
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        EXPECT_EQ(rig.engine->m_nCopied, 0);
        EXPECT_EQ(rig.engine->m_nCopyMicros, 0);
        // 20 MiB at 1024 bytes a step. The range is set before the stop takes effect, although no
        // chunk is copied and no time is counted.
        EXPECT_EQ(rig.engine->m_nFileRange, 20480);
    }
}

TEST_F(FileCopyTest, StopDuringTheCopyLeavesEitherTheWholeFileOrNone) {
    // A stop that comes once the first chunk is written: where it lands in
    // the later chunks is up to the scheduler, but the destination is never
    // left half-written.
    const std::string content = RandomBytes(40u << 20);
    m_tree.WriteFile("src/f", content);
    Rig rig({PromptAnswer::Ok});
    // Read by the stopper while this thread sets it. It ends the wait below should the copy finish
    // without a byte being counted; otherwise the join could block for good.
    std::atomic<bool> finished{false};
    std::thread stopper([&] {
        while (!finished && rig.engine->m_nBytesCopied == 0) std::this_thread::yield();
        rig.engine.RequestStop();
    });
    const int result = rig.engine.CopyOneFile(m_src, m_dst);
    finished = true;
    stopper.join();

    EXPECT_EQ(result, 1);
    const auto questions = rig.prompt.Questions();
    // Either outcome is right. A stop that comes after the last check lets the file finish, with
    // no question; an earlier one leaves no copy and asks. The checks follow whichever happened.
    if (rig.engine->m_nCopied == 1) {
        EXPECT_TRUE(questions.empty());
        EXPECT_EQ(m_tree.ReadFile("dst/f"), content);
    } else {
        ASSERT_EQ(questions.size(), 1u);
        // Nothing stood there: the question says no copy is left.
        EXPECT_EQ(questions[0].text, m_dst + "\n" + StoppedCopyText(CutShortLeaves::NoCopy));
        EXPECT_FALSE(m_tree.Exists("dst/f"));
        // The counter shows that the copy was cut short partway, so the missing file is not simply
        // one that was written in full and then lost.
        EXPECT_LT(rig.engine->m_nBytesCopied, static_cast<std::int64_t>(content.size()));
    }
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(FileCopyTest, EmptySourceWithAStopRequestIsFinished) {
    m_tree.WriteFile("src/f", "", 0640);
    m_tree.SetTimes("src/f", 4000);
    Rig rig;
    // An empty file has no chunks between which a stop could cut it short, so it is finished, mode
    // and time included. The 20 MiB file above, with the same early stop, is not.
    rig.engine.RequestStop();
    EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), 1);
    EXPECT_TRUE(rig.prompt.Questions().empty());
    EXPECT_EQ(rig.engine->m_nCopied, 1);
    EXPECT_EQ(ModeOf(m_dst), 0640u);
    EXPECT_EQ(Lstat(m_dst).st_mtim.tv_sec, 4000);
}

// A file that grows while it is copied is copied up to the length it had
// when it was opened (the next run brings the rest); one that shrinks is
// reported, and the older copy stays.
TEST_F(FileCopyTest, SourceThatChangesSizeWhileCopied) {
    struct Row {
        const char* what;
        std::int64_t newLength;
        bool copied;
    };
    constexpr std::uint64_t kLength = 64u << 20;
    const Row rows[] = {
        {"grows", static_cast<std::int64_t>(kLength + (1u << 20)), true},
        {"shrinks", 1u << 20, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Allocated, not sparse: a hole would be copied before the change.
        m_tree.WriteAllocatedFile("src/f", kLength);
        m_tree.WriteFile("dst/f", "older");
        m_tree.SetTimes("dst/f", 1000);
        Rig rig({PromptAnswer::Ok});
        std::atomic<bool> finished{false};
        // Changes the source once the first chunk is written, while the
        // copy still has most of the file ahead of it.
        std::thread changer([&] {
            while (!finished && rig.engine->m_nBytesCopied == 0) std::this_thread::yield();
            // truncate works both ways: it lengthens the file from 64 to 65 MiB or cuts it to 1
            // MiB. A failed assertion leaves only this thread's function, so the join below is
            // still reached.
            ASSERT_EQ(::truncate(m_src.c_str(), row.newLength), 0);
        });
        // 1 in both rows: the file that grew is copied, and the one that shrank is passed over by
        // the OK answer.
        EXPECT_EQ(rig.engine.CopyOneFile(m_src, m_dst), 1);
        finished = true;
        changer.join();
        const auto questions = rig.prompt.Questions();
        if (row.copied) {
            EXPECT_TRUE(questions.empty());
            // 64 MiB, the length at opening, although the source is 65 MiB by now.
            EXPECT_EQ(static_cast<std::uint64_t>(Lstat(m_dst).st_size), kLength);
            EXPECT_EQ(rig.engine->m_nCopied, 1);
        } else {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0].text, m_dst + " The source file changed size while it was copied.");
            EXPECT_EQ(questions[0].kind, QuestionKind::SourceChangedSize);
            EXPECT_EQ(m_tree.ReadFile("dst/f"), "older");
            EXPECT_EQ(rig.engine->m_nCopied, 0);
        }
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
    }
}

// Mounts a small tmpfs and unmounts it at the end of the test.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& path) : m_path(path) {
        // The 1 MiB limit is what the full-disk tests count on. Mounting needs privileges, so a
        // failure is kept as a flag and the tests skip instead of failing.
        m_mounted = ::mount("tessik-test", path.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    ~SmallDisk() {
        // MNT_DETACH takes the mount out of the tree even while something still uses it. The
        // object is local to the test body, so this runs before the fixture's m_tree is destroyed,
        // and the folder is no longer a mount point by then.
        if (m_mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }

private:
    std::string m_path;
    bool m_mounted = false;
};

TEST_F(FileCopyTest, FullDiskLeavesNoPartialFile) {
    m_tree.MakeDir("small");
    SmallDisk disk(m_tree.Path("small"));
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << SystemErrorText(errno);
    // Three times what the disk holds, so the write runs out of space partway whatever the file
    // system's own overhead is.
    m_tree.WriteFile("src/f", RandomBytes(3u << 20));
    const std::string dest = m_tree.Path("small/f");

    Rig rig({PromptAnswer::Ok});
    EXPECT_EQ(rig.engine.CopyOneFile(m_src, dest), 1);
    const auto questions = rig.prompt.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, dest + " " + SystemErrorText(ENOSPC));
    EXPECT_FALSE(m_tree.Exists("small/f"));
    EXPECT_EQ(rig.engine->m_nCopied, 0);
    EXPECT_EQ(rig.engine->m_nPassedOver, 1);
}

TEST_F(FileCopyTest, FullDiskDuringAnUpdateKeepsTheOldCopy) {
    m_tree.MakeDir("small");
    SmallDisk disk(m_tree.Path("small"));
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << SystemErrorText(errno);
    const std::string old = RandomBytes(600u << 10);
    m_tree.WriteFile("small/f", old);
    m_tree.SetTimes("small/f", 1000);
    // 600 KiB and 700 KiB make 1300 KiB on a disk of 1024 KiB, while the new file alone would fit.
    // ENOSPC therefore shows that the old copy was still there while the new one was being
    // written.
    m_tree.WriteFile("src/f", RandomBytes(700u << 10));  // the old and the new do not fit side by side
    const std::string dest = m_tree.Path("small/f");

    Rig rig({PromptAnswer::Ok});
    EXPECT_EQ(rig.engine.CopyOneFile(m_src, dest), 1);
    const auto questions = rig.prompt.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, dest + " " + SystemErrorText(ENOSPC));
    EXPECT_EQ(m_tree.ReadFile("small/f"), old);
    EXPECT_EQ(Lstat(dest).st_mtim.tv_sec, 1000);
    EXPECT_EQ(rig.engine->m_nCopied, 0);
    DIR* dir = ::opendir(m_tree.Path("small").c_str());
    ASSERT_NE(dir, nullptr);
    // Counts each name except "." and "..": one that does not start with a dot, or is longer than
    // two characters. Unlike Leftovers, it would notice an extra entry under any name.
    int entries = 0;
    while (const dirent* entry = ::readdir(dir)) entries += entry->d_name[0] != '.' || std::string(entry->d_name).size() > 2;
    ::closedir(dir);
    EXPECT_EQ(entries, 1);  // no temporary beside it
}

// A copy stands under its real name only with its security and status: one
// whose owner may not be given is removed, and the older copy stays.
TEST_F(FileCopyTest, SecurityRefusedKeepsTheOlderCopy) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << kNeedsRoot;
    ::chmod(m_tree.Root().c_str(), 0755);
    m_tree.WriteFile("src/f", "owned by someone else", 0644);
    // An owner that is neither root nor 65534. An unprivileged process may not give a file away,
    // so setting this owner on the copy fails with EPERM.
    ASSERT_EQ(::chown(m_src.c_str(), 4321, 4321), 0);
    m_tree.WriteFile("dst/f", "older");
    m_tree.SetTimes("dst/f", 1000);
    // Lets 65534 create and rename entries in dst, so the copy gets as far as its security before
    // it fails, and no earlier permission error hides that step.
    ASSERT_EQ(::chown(m_tree.Path("dst").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(m_dst.c_str(), kNobody, kNobody), 0);

    const std::string report = AsNobody([&]() -> std::string {
        Rig rig({PromptAnswer::Ok});
        rig.engine.Reset(test::CopyingSecurity());
        if (rig.engine.CopyOneFile(m_src, m_dst) != 1) return "result not 1";
        const auto questions = rig.prompt.Questions();
        if (questions.size() != 1) return "questions: " + std::to_string(questions.size());
        if (questions[0].text != m_dst + " " + SystemErrorText(EPERM)) return "text: " + questions[0].text;
        if (rig.engine->m_nCopied != 0) return "counted as copied";
        return {};
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(m_tree.ReadFile("dst/f"), "older");
    EXPECT_EQ(Lstat(m_dst).st_uid, kNobody);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tessik
