// A destination entry whose data is up to date but whose permission bits,
// owner or group are not the source's: a chmod or chown changes neither size
// nor time, yet the run must carry it over, writing the attributes alone.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;

constexpr uid_t kOtherId = 4321;
constexpr mode_t kUnchanged = 0;
constexpr int kNoId = -1;

enum class Kind { File, Folder };

struct Row {
    const char* name;
    Kind kind;
    mode_t sourceMode;
    mode_t destMode;
    int destUid;  // kNoId: the source's
    int destGid;
    bool security;
    bool carried;  // the destination ends up with the source's mode, owner and group
};

constexpr Row kRows[] = {
    {"chmod of a file", Kind::File, 0600, 0644, kNoId, kNoId, false, true},
    {"chmod of a file, security on", Kind::File, 0640, 0644, kNoId, kNoId, true, true},
    {"chmod of a folder", Kind::Folder, 0700, 0755, kNoId, kNoId, false, true},
    {"owner of a file", Kind::File, 0644, 0644, kOtherId, kNoId, true, true},
    {"group of a file", Kind::File, 0644, 0644, kNoId, kOtherId, true, true},
    {"owner of a folder", Kind::Folder, 0755, 0755, kOtherId, kNoId, true, true},
    {"owner of a file, security off", Kind::File, 0644, 0644, kOtherId, kNoId, false, false},
};

bool NeedsRoot(const Row& row) { return row.destUid != kNoId || row.destGid != kNoId; }

template <class Engine>
bool WaitForRun(Engine& engine) {
    for (int i = 0; i < 600 && !engine.WaitForRunEnd(100ms); ++i) {
    }
    if (!engine.IsRunFinished()) return false;
    engine.JoinThreads();
    return true;
}

// Mirrors a tree in which only the row's entry differs, and checks that the
// entry got the source's attributes (or kept its own) and no data.
void CheckRow(const Row& row) {
    SCOPED_TRACE(row.name);
    {
        test::TempTree tree;
        const std::string src = row.kind == Kind::File ? "src/entry" : "src/entry/inside";
        // Same length, older source: the destination's data counts as up to
        // date, and its own bytes show that no data was copied.
        tree.WriteFile("src/entry" + std::string(row.kind == Kind::File ? "" : "/inside"), "source bytes");
        tree.WriteFile("dst/entry" + std::string(row.kind == Kind::File ? "" : "/inside"), "BYTES OF DST");
        tree.SetTimes(src, 1'600'000'000);
        tree.SetTimes("dst/" + src.substr(4), 1'600'000'100);
        ASSERT_EQ(chmod(tree.Path("src/entry").c_str(), row.sourceMode), 0);
        ASSERT_EQ(chmod(tree.Path("dst/entry").c_str(), row.destMode), 0);
        if (NeedsRoot(row)) {
            ASSERT_EQ(lchown(tree.Path("dst/entry").c_str(), static_cast<uid_t>(row.destUid),
                             static_cast<gid_t>(row.destGid)),
                      0);
        }
        const struct stat before = test::Lstat(tree.Path("dst/entry"));

        test::ScriptedPrompt prompt;
        CMirrorEngine engine(prompt);
        RunOptions options;
        options.m_strSource = tree.Path("src");
        options.m_strDest = tree.Path("dst");
        options.m_bCopySecurity = row.security;
        options.m_nStartPauseMillis = 0;
        engine.StartRun(options);
        ASSERT_TRUE(WaitForRun(engine));
        EXPECT_TRUE(prompt.Questions().empty());

        const struct stat source = test::Lstat(tree.Path("src/entry"));
        const struct stat after = test::Lstat(tree.Path("dst/entry"));
        const struct stat& wanted = row.carried ? source : before;
        EXPECT_EQ(after.st_mode & 07777, wanted.st_mode & 07777);
        EXPECT_EQ(after.st_uid, wanted.st_uid);
        EXPECT_EQ(after.st_gid, wanted.st_gid);
        EXPECT_EQ(tree.ReadFile("dst/" + src.substr(4)), "BYTES OF DST");
        EXPECT_EQ(engine.Report().m_nToCopy, 0);
        EXPECT_EQ(engine.Report().m_nCopied, 0);
        EXPECT_EQ(engine.Progress().m_nBytesCopied, 0);
    }
}

TEST(AttributeChangeTest, ChmodAloneIsCarriedOverWithoutCopyingData) {
    for (const Row& row : kRows)
        if (!NeedsRoot(row)) CheckRow(row);
}

TEST(AttributeChangeTest, OwnerOrGroupAloneIsCarriedOverWithTheSecurityOption) {
    if (!test::RunningAsRoot()) GTEST_SKIP() << "giving files to other owners needs root";
    for (const Row& row : kRows)
        if (NeedsRoot(row)) CheckRow(row);
}

}  // namespace
}  // namespace tessik
