// The guard before mass overwrites: a run that would overwrite most of the
// destination's files is refused (or asked about) before anything is
// written, and says why so much changed where its plan shows it.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// The expected messages below spell this number out ("20 of the 20 files", "checked 20"), so a
// change here needs the same change there.
constexpr int kFiles = 20;
// Seconds since the epoch. File i gets kTime + i, so that no two files share a time and each shift
// a test makes is exact.
constexpr std::int64_t kTime = 1'700'000'000;

std::string Name(int i) { return "docs/letter" + std::to_string(i) + ".txt"; }
// Readable text, so that a revised letter does not look like random data. Whole sentences are
// added until 3000 bytes are reached: for i = 3 a sentence has 45 bytes, so 67 of them make 3015.
std::string Text(int i) {
    std::string text;
    while (text.size() < 3000) text += "Dear reader, this is letter " + std::to_string(i) + " of the mirror. ";
    return text;
}
// The same seed gives the same bytes in every run of the test, so the verdict on the content does
// not vary. Each byte is the low eight bits of one draw.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// SetUp mirrors twenty letters and keeps a snapshot of the result. The tests then change only the
// source and compare the destination with that snapshot to show that a refused run wrote nothing.
class OverwriteGuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i) Write(Name(i), Text(i), kTime + i);
        const RunResult first = RunMirrorProgram({"--quiet", Src(), Dst()});
        ASSERT_EQ(first.exitCode, 0) << first.Describe();
        m_before = SnapshotTree(Dst());
    }
    // The time is set after the content, since writing the file would set it to the present.
    void Write(const std::string& name, const std::string& content, std::int64_t time) const {
        m_tree.WriteFile("src/" + name, content);
        m_tree.SetTimes("src/" + name, time);
    }
    std::string Src() const { return m_tree.Path("src"); }
    std::string Dst() const { return m_tree.Path("dst"); }
    // Compares paths, content and times, but not modes or inodes, so a file rewritten with the
    // same bytes and time would count as unchanged.
    bool DestUnchanged() const {
        const auto now = SnapshotTree(Dst());
        // The loop below looks only for the old paths. With the counts equal and each old path
        // found, there can be no added entry either.
        if (now.size() != m_before.size()) return false;
        for (const auto& [path, entry] : m_before) {
            const auto found = now.find(path);
            if (found == now.end() || found->second.content != entry.content || found->second.mtime != entry.mtime)
                return false;
        }
        return true;
    }

    TempTree m_tree;
    std::map<std::string, EntryInfo> m_before;
};

TEST_F(OverwriteGuardTest, MassOverwriteIsRefusedWithNothingWritten) {
    // Each time moves on by 100 seconds, which is no whole number of hours, and the text stays
    // readable. Neither special reason may therefore appear in the message, as checked below.
    for (int i = 0; i < kFiles; ++i) Write(Name(i), Text(i) + " Revised.", kTime + 100 + i);
    const RunResult run = RunMirrorProgram({Src(), Dst()});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err.find("The run would overwrite 20 of the 20 files of the destination folder"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Give --force to overwrite them"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("looks encrypted"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("whole number of hours"), std::string::npos) << run.err;
    EXPECT_TRUE(DestUnchanged());

    // The same change goes through once --force is given, so it was the guard alone that held it
    // back.
    const RunResult forced = RunMirrorProgram({"--force", Src(), Dst()});
    EXPECT_EQ(forced.exitCode, 0) << forced.Describe();
    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), Dst())), "");
}

TEST_F(OverwriteGuardTest, FewOverwritesGoAheadUnlessOverTheLimit) {
    for (int i = 0; i < 8; ++i) Write(Name(i), Text(i) + " Revised.", kTime + 100 + i);
    // An explicit limit holds even against --force: 8 overwrites are over 5, and the run is
    // refused.
    const RunResult limited = RunMirrorProgram({"--max-overwrite=5", "--force", Src(), Dst()});
    EXPECT_EQ(limited.exitCode, 2) << limited.Describe();
    EXPECT_NE(limited.err.find("The run would overwrite 8 of the 20 files"), std::string::npos) << limited.err;
    EXPECT_NE(limited.err.find("That is more than --max-overwrite=5; nothing was written."), std::string::npos)
        << limited.err;
    EXPECT_TRUE(DestUnchanged());

    // The limit itself is still allowed: 8 overwrites pass with --max-overwrite=8.
    const RunResult run = RunMirrorProgram({"--max-overwrite=8", Src(), Dst()});
    EXPECT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(JoinLines(MirrorDifferences(Src(), Dst())), "");
}

TEST_F(OverwriteGuardTest, HourShiftIsNamedAndTimeShiftOkTakesItAsEqual) {
    // The destination's times an hour behind its sources' (or two, or
    // fourteen): a time zone changed, not the files.
    for (int i = 0; i < kFiles; ++i) m_tree.SetTimes("src/" + Name(i), kTime + i + 3600 * (1 + i % 14));
    // The shifts run from 1 hour for file 0 to 14 hours for file 13, then start again at 1 for
    // file 14. They need not be the same for all files, only whole hours.
    const RunResult run = RunMirrorProgram({Src(), Dst()});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err.find("Every changed file differs from its copy by a whole number of hours"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("--time-shift-ok"), std::string::npos) << run.err;
    EXPECT_TRUE(DestUnchanged());

    const RunResult shifted = RunMirrorProgram({"--time-shift-ok", Src(), Dst()});
    EXPECT_EQ(shifted.exitCode, 0) << shifted.Describe();
    EXPECT_EQ(shifted.LastOutLine(), "checked 20, to copy 0, copied 0");
    // The times are compared here too: the shifted ones are accepted as they are and not written
    // to the destination.
    EXPECT_TRUE(DestUnchanged());
}

TEST_F(OverwriteGuardTest, EncryptedLookingSourceIsNamed) {
    struct Row {
        const char* name;
        bool renamed;  // ransomware that renames (a new extension) or keeps the names
    };
    // Both rows can use the one destination from SetUp, because each run is refused and leaves it
    // as it was.
    for (const Row row : {Row{"content like random data", false}, Row{"new extension", true}}) {
        SCOPED_TRACE(row.name);
        // Clears the files of the row before. Otherwise the second row would find the plain names
        // still there beside the ".locked" ones, and nothing would look renamed.
        test::RemoveTreeForce(Src());
        for (int i = 0; i < kFiles; ++i)
            Write(row.renamed ? Name(i) + ".locked" : Name(i), RandomBytes(3000, static_cast<unsigned>(i)), kTime + 500);
        // In the renamed row no source name matches a copy, so nothing would be overwritten in
        // place: the run would add twenty files and delete twenty. The refusal has to cover that
        // case as well.
        const RunResult run = RunMirrorProgram({"--delete", Src(), Dst()});
        EXPECT_EQ(run.exitCode, 2) << run.Describe();
        // The renamed files hold random bytes too, yet the reason expected for them is the new
        // extension.
        EXPECT_NE(run.err.find(row.renamed ? "Most changed files have a new extension that their copies do not have"
                                           : "The changed files' content cannot be told from random data"),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("the source looks encrypted"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
        EXPECT_TRUE(DestUnchanged());
    }
}

}  // namespace
}  // namespace tessik::e2e
