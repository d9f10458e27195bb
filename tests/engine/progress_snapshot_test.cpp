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
#include "engine/run.h"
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

constexpr std::int64_t kSecond = 1000000;  // the timing counts microseconds

// A timing where all the work so far went into large chunks of one worker,
// which moved `bytes`.
CopyTiming BytesOnly(std::int64_t micros, std::int64_t bytes) { return {micros, micros, micros, 0, bytes}; }

TEST(ProgressSnapshotTest, ComposesBarsAndTextsFromAReading) {
    struct Case {
        const char* name;
        std::int64_t total, copied, scale;
        std::int32_t fileRange, filePos;
        TimeValue start, now;
        CopyTiming timing;
        BarValue totalBar, fileBar;
        const char *elapsed, *remain, *speedText;
    };
    const Case kCases[] = {
        {"mid-run", 100 * kMiB, 40 * kMiB, 4, 20000, 500, 1000, 1061, BytesOnly(20 * kSecond, 40 * kMiB),
         {25 * kMiB, 10 * kMiB}, {20000, 500}, "1:01", "0:30", "2.000M"},
        {"nothing measured yet: no remaining time or speed", 5000, 0, 1, 32, 0, 1000, 1005, {},
         {5000, 0}, {32, 0}, "0:05", "", ""},
        {"nothing to copy yet", 0, 0, 1, 32, 0, 1000, 1000, {}, {0, 0}, {32, 0}, "0:00", "", ""},
        {"a file grew: bar full, nothing left", 1000, 3000, 1, 10, 12, 1000, 1000, BytesOnly(3 * kSecond, 3000),
         {1000, 1000}, {10, 10}, "0:00", "0:00", "1000"},
        {"a copy far past the total is not wrapped", 10, std::int64_t{1} << 40, 1, 0, -5, 1000, 1000,
         BytesOnly(1 << 20, std::int64_t{1} << 40), {10, 10}, {0, 0}, "0:00", "0:00", "4095.999M"},  // speed capped at 32 bits
        {"a scale of 0 counts as 1", 300, 100, 0, 0, 0, 1000, 1000, {}, {300, 100}, {0, 0}, "0:00", "", ""},
        {"clock set back", 0, 0, 1, 0, 0, 1000, 940, {}, {0, 0}, {0, 0}, "-1:00", "", ""},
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
        r.m_timing = c.timing;
        const ProgressSnapshot s = ComposeProgress(r);
        EXPECT_EQ(s.m_total, c.totalBar);
        EXPECT_EQ(s.m_file, c.fileBar);
        EXPECT_EQ(s.m_strElapsed, c.elapsed);
        EXPECT_EQ(s.m_strRemain, c.remain);
        EXPECT_EQ(s.m_strSpeed, c.speedText);
    }
}

// The speed is the bytes over the wall time of copying, and the time left
// extrapolates the large chunks' share by the bytes left and the rest of the
// work by the files left. The speed used to count only the chunk loops, and
// the time left only the bytes: on small files it read "0:00" a third of the
// way through.
TEST(ProgressSnapshotTest, RemainingTimeFromFilesAndBytesLeft) {
    struct Case {
        const char* name;
        std::int64_t total, copied;
        std::int32_t toCopy;
        CopyTiming timing;
        const char *remain, *speed;
    };
    const Case kCases[] = {
        // A fifth of 50,000 small files in 10 s, none of them a large
        // chunk: 40 s left, not the 6 s the bytes alone would say.
        {"small files", 400'000'000, 80'000'000, 50000, {10 * kSecond, 10 * kSecond, 0, 10000, 0}, "0:40",
         "7.629M"},
        {"four workers share the wall time", 500 * kMiB, 100 * kMiB, 5000,
         {10 * kSecond, 40 * kSecond, 20 * kSecond, 1000, 100 * kMiB}, "0:40", "10.000M"},
        {"the first large file in progress: bytes alone", 2048 * kMiB, 512 * kMiB, 4,
         BytesOnly(2 * kSecond, 512 * kMiB), "0:06", "256.000M"},
        // A tenth of 20,000 small files (7,500 bytes each) in 1 s, a quarter
        // of it moving their bytes, three files of 200 MB still to come and
        // no large chunk timed yet: the 600 MB beyond what small files would
        // hold are priced at what the small files' bytes cost (10 s, with 9 s
        // for the files left), neither left out (0:10, the files alone) nor
        // at the 15 MB/s the small files went at whole (0:49).
        {"large files after small ones, no large chunk yet", 20000LL * 7500 + 600'000'000, 2000LL * 7500, 20003,
         {kSecond, kSecond, 0, 2000, 0, kSecond / 4}, "0:20", "14.305M"},
        {"empty files: no byte rate, files alone", 0, 0, 20, {kSecond, kSecond, kSecond / 5, 10, 0}, "0:01", "0"},
        {"all done", 5000, 5000, 10, {kSecond, kSecond, kSecond / 2, 10, 5000}, "0:00", "4.882K"},
        {"a part second left shows as a second", 1000, 999, 1, BytesOnly(kSecond, 999), "0:01", "999"},
        {"prompt waits take the wall time to 0: not measured", 1000, 10, 2, {0, kSecond, kSecond, 0}, "", ""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ProgressReading r;
        r.m_nBytesTotal = c.total;
        r.m_nBytesCopied = c.copied;
        r.m_nToCopy = c.toCopy;
        r.m_timing = c.timing;
        const ProgressSnapshot s = ComposeProgress(r);
        EXPECT_EQ(s.m_strRemain, c.remain);
        EXPECT_EQ(s.m_strSpeed, c.speed);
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

// The options of a run of the tree's src onto its dst.
RunOptions SrcToDst(const test::TempTree& tree) {
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_nStartPauseMillis = 0;
    return options;
}

// Waits for the end of a started run, a minute at most; false when the run
// did not end by then.
template <class Engine>
bool WaitForEnd(Engine& engine) {
    for (int i = 0; i < 600 && !engine.WaitForRunEnd(std::chrono::milliseconds(100)); ++i) {
    }
    const bool finished = engine.IsRunFinished();
    if (!finished) engine.RequestStop();
    engine.JoinThreads();
    return finished;
}

// Mirrors the tree's src onto its dst and waits for the end; false when the
// run did not end within a minute.
bool MirrorSrcToDst(CMirrorEngine& engine, const test::TempTree& tree) {
    engine.StartRun(SrcToDst(tree));
    return WaitForEnd(engine);
}

// Only large chunks tell the byte rate: a small file's copy costs its call
// more than its bytes, and reckoning the bytes of large files yet to come at
// that cost per byte said twice the time left on a tree of small files
// followed by large ones. Small chunks count as their files' work.
TEST(ProgressSnapshotTest, OnlyLargeChunksTellTheByteRate) {
    struct Case {
        const char* name;
        std::int64_t largeFile;  // 0: none
    };
    constexpr std::int64_t kRate = static_cast<std::int64_t>(Run::kRateChunk);
    for (const Case& c : {Case{"small files only", 0}, Case{"one file of 3 MiB", 3 * kMiB},
                          Case{"one file a byte below the rate chunk", kRate - 1}}) {
        SCOPED_TRACE(c.name);
        test::TempTree tree;
        for (int i = 0; i < 20; ++i) tree.WriteFile("src/f" + std::to_string(i), std::string(4000, 'x'));
        if (c.largeFile > 0) tree.WriteFile("src/large", std::string(static_cast<std::size_t>(c.largeFile), 'y'));
        tree.MakeDir("dst");
        test::ScriptedPrompt prompt;
        tessik::Run engine(prompt, SrcToDst(tree));
        engine.Start();
        ASSERT_TRUE(WaitForEnd(engine));
        ASSERT_EQ(engine.Report().m_nCopied, c.largeFile > 0 ? 21 : 20);

        const CopyTiming t = engine.Timing();
        const std::int64_t rateBytes = c.largeFile >= kRate ? c.largeFile : 0;
        EXPECT_EQ(t.m_nChunkBytes, rateBytes);
        if (rateBytes == 0) {
            EXPECT_EQ(t.m_nChunkMicros, 0);
        }
        EXPECT_LE(t.m_nChunkMicros, t.m_nJobMicros);
        EXPECT_EQ(t.m_nFilesDone, c.largeFile > 0 ? 21 : 20);
        // The smaller chunks one by one, for the fit of their time against
        // their size: each small file is one chunk.
        const std::int64_t smallFile = c.largeFile > 0 && c.largeFile < kRate ? c.largeFile : 0;
        EXPECT_EQ(t.m_nSmallChunks, smallFile > 0 ? 21 : 20);
        EXPECT_EQ(t.m_nSmallChunkBytes, 20 * 4000 + smallFile);
        const auto big = static_cast<double>(smallFile);
        EXPECT_DOUBLE_EQ(t.m_fSmallChunkBytesSquared, 20 * 4000.0 * 4000.0 + big * big);
        const auto smallMicros = static_cast<double>(t.m_nSmallChunkMicros);
        EXPECT_GE(t.m_fSmallChunkBytesMicros, 4000.0 * smallMicros);
        EXPECT_LE(t.m_fSmallChunkBytesMicros, std::max(4000.0, big) * smallMicros);
    }
}

// A reading taken while a job runs counts the time it has run that no
// chunk's end has counted yet; once a large file's bytes are moved its
// worker no longer counts among the large copies, and once the run is over
// no job is in progress.
TEST(ProgressSnapshotTest, CountsTheJobsInProgress) {
    test::TempTree tree;
    tree.WriteFile("src/large", std::string(static_cast<std::size_t>(3 * kMiB), 'y'));
    tree.MakeDir("dst");
    test::ScriptedPrompt prompt;
    RunOptions options = SrcToDst(tree);
    tessik::Run* running = nullptr;
    CopyTiming during;
    options.m_fnAfterCopyWritten = [&](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // time no chunk holds
        during = running->Timing();
    };
    tessik::Run engine(prompt, options);
    running = &engine;
    engine.Start();
    ASSERT_TRUE(WaitForEnd(engine));
    ASSERT_EQ(engine.Report().m_nCopied, 1);
    EXPECT_GT(during.m_nJobMicrosInProgress, 0);
    EXPECT_EQ(during.m_nLargeCopies, 0);
    const CopyTiming after = engine.Timing();
    EXPECT_EQ(after.m_nJobMicrosInProgress, 0);
    EXPECT_EQ(after.m_nLargeCopies, 0);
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

    ASSERT_TRUE(MirrorSrcToDst(engine, tree));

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
