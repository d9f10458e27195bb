// What a display shows of one reading of the run state: both bars ready to
// draw, the time and speed texts, what a run's snapshot and report hold, and
// that nothing but the engine writes the run state.
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <type_traits>

#include <gtest/gtest.h>

#include "engine/mirror_engine.h"
#include "engine/progress_snapshot.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// A front end reads the run state and never writes it.
template <class T>
constexpr bool kWritableOutside = requires(EngineValue<T>& v, T x) { v = x; } ||
                                  requires(EngineValue<T>& v) { ++v; } ||
                                  requires(EngineValue<T>& v, T x) { v += x; };
static_assert(!kWritableOutside<std::int32_t> && !kWritableOutside<std::int64_t>);
static_assert(std::is_convertible_v<const EngineValue<std::int32_t>&, std::int32_t>);

TEST(ProgressSnapshotTest, ComposesBarsAndTextsFromAReading) {
    struct Case {
        const char* name;
        std::int64_t total, copied, scale;
        std::int32_t fileRange, filePos;
        TimeValue start, now;
        std::uint32_t speed;
        BarValue totalBar, fileBar;
        const char *elapsed, *remain, *speedText;
    };
    const Case kCases[] = {
        {"mid-run", 100 * kMiB, 40 * kMiB, 4, 20000, 500, 1000, 1061, 2097152,
         {25 * kMiB, 10 * kMiB}, {20000, 500}, "1:01", "0:30", "2.000M"},
        {"speed not yet known: no remaining time", 5000, 0, 1, 32, 0, 1000, 1005, 0,
         {5000, 0}, {32, 0}, "0:05", "", ""},
        {"nothing to copy yet", 0, 0, 1, 32, 0, 1000, 1000, 0, {0, 0}, {32, 0}, "0:00", "", ""},
        {"a file grew: bar full, time left negative", 1000, 3000, 1, 10, 12, 1000, 1000, 1000,
         {1000, 1000}, {10, 10}, "0:00", "-0:02", "1000"},
        {"a copy far past the total is not wrapped", 10, std::int64_t{1} << 40, 1, 0, -5, 1000, 1000, 1,
         {10, 10}, {0, 0}, "0:00", "0:10", "1"},  // the low 32 bits of the time left
        {"a scale of 0 counts as 1", 300, 100, 0, 0, 0, 1000, 1000, 0, {300, 100}, {0, 0}, "0:00", "", ""},
        {"clock set back", 0, 0, 1, 0, 0, 1000, 940, 0, {0, 0}, {0, 0}, "-1:00", "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ProgressReading r;
        r.m_nBytesTotal = c.total;
        r.m_nBytesCopied = c.copied;
        r.m_nScale = c.scale;
        r.m_nFileRange = c.fileRange;
        r.m_nFilePos = c.filePos;
        r.m_tStart = c.start;
        r.m_tNow = c.now;
        r.m_nBytesPerSec = c.speed;
        const ProgressSnapshot s = ComposeProgress(r);
        EXPECT_EQ(s.m_total, c.totalBar);
        EXPECT_EQ(s.m_file, c.fileBar);
        EXPECT_EQ(s.m_strElapsed, c.elapsed);
        EXPECT_EQ(s.m_strRemain, c.remain);
        EXPECT_EQ(s.m_strSpeed, c.speedText);
    }
}

TEST(ProgressSnapshotTest, CarriesCountersTextsAndFlagsAsRead) {
    ProgressReading r;
    r.m_nChecked = 7;
    r.m_nToCopy = 5;
    r.m_nCopied = 3;
    r.m_strDirText = "/dst/sub";
    r.m_strFileText = "/dst/sub/f";
    r.m_bScanning = true;
    r.m_bStopped = false;
    const ProgressSnapshot s = ComposeProgress(r);
    EXPECT_EQ(s.m_nChecked, 7);
    EXPECT_EQ(s.m_nToCopy, 5);
    EXPECT_EQ(s.m_nCopied, 3);
    EXPECT_EQ(s.m_strDirText, "/dst/sub");
    EXPECT_EQ(s.m_strFileText, "/dst/sub/f");
    EXPECT_TRUE(s.m_bScanning);
    EXPECT_FALSE(s.m_bStopped);
}

TEST(ProgressSnapshotTest, EngineSnapshotAndReportOfARun) {
    test::TempTree tree;
    tree.WriteFile("src/a", "alpha");
    tree.WriteFile("src/sub/b", "beta");
    tree.MakeDir("dst");
    test::ScriptedPrompt prompt;
    CMirrorEngine engine(prompt);

    // Before the first run: nothing goes on, nothing to report.
    EXPECT_TRUE(engine.IsStopped());
    EXPECT_TRUE(engine.IsRunFinished());

    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_nStartPauseMillis = 0;
    engine.StartRun(options);
    for (int i = 0; i < 600 && !engine.WaitForRunEnd(std::chrono::milliseconds(100)); ++i) {
    }
    ASSERT_TRUE(engine.IsRunFinished());
    engine.JoinThreads();

    const ProgressSnapshot s = engine.Progress();
    EXPECT_TRUE(s.m_bStopped);
    EXPECT_FALSE(s.m_bScanning);
    EXPECT_EQ(s.m_nChecked, 2);
    EXPECT_EQ(s.m_nCopied, 2);
    EXPECT_EQ(s.m_nBytesCopied, 9);
    EXPECT_EQ(s.m_total, (BarValue{9, 9}));
    EXPECT_EQ(s.m_strDirText, tree.Path("dst/sub"));

    const RunReport report = engine.Report();
    EXPECT_EQ(report.m_end, RunEnd::Completed);
    EXPECT_EQ(report.m_nChecked, 2);
    EXPECT_EQ(report.m_nToCopy, 2);
    EXPECT_EQ(report.m_nCopied, 2);
    EXPECT_FALSE(report.LeftSomethingOut());
    EXPECT_TRUE(report.m_strThreadError.empty());
}

}  // namespace
}  // namespace tessik
