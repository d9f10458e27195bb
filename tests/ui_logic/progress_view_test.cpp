// What the tick shows: the start display, running ticks at the boundaries of
// the texts and bars, and the end display.
#include <gtest/gtest.h>

#include "ui_logic/control_ids.h"
#include "ui_logic/progress_view.h"

namespace tessik {
namespace {

// Checks how the raw readings of a run become the texts and bars of the progress display. The
// running tests fill a ProgressReading, pass it through ComposeProgress and then RunningView, and
// compare the view field by field. StartView and the one-argument FinishedView are called
// directly, as they need no reading. Times are plain numbers set by the tests, so no result
// depends on the real clock.
constexpr std::int64_t kMiB = 1 << 20;

TEST(ProgressView, StartShowsTheDestinationAndEmptyBoxes) {
    const ProgressView v = StartView("D:\\backup");
    EXPECT_EQ(v.m_total, (BarView{kBarRangeIdle, 0}));
    EXPECT_EQ(v.m_file, (BarView{kBarRangeIdle, 0}));
    EXPECT_EQ(v.m_strDirText, "D:\\backup");
    // The three fields checked above are copied into a default view, so the comparison fails if
    // StartView fills in anything else.
    ProgressView empty;
    empty.m_total = v.m_total;
    empty.m_file = v.m_file;
    empty.m_strDirText = v.m_strDirText;
    EXPECT_EQ(v, empty);  // every text but the overall one is empty
}

TEST(ProgressView, RunningTick) {
    struct Case {
        const char* name;
        ProgressReading reading;
        TimeValue now;
        BarView total;
        BarView file;
        const char* elapsed;
        const char* remain;
        const char* speed;
    };
    // `micros` of copying, all of it in large chunks of one worker.
    auto reading = [](std::int64_t total, std::int64_t copied, std::int64_t scale, std::int64_t micros,
                      std::int32_t fileRange, std::int32_t filePos) {
        ProgressReading r;
        r.m_nBytesTotal = total;
        r.m_nBytesCopied = copied;
        r.m_nScale = scale;
        r.m_timing = {micros, micros, micros, 0, copied};
        r.m_nFileRange = fileRange;
        r.m_nFilePos = filePos;
        r.m_tStart = 1000;
        return r;
    };
    // In the scaled case 4 GiB at scale 64 gives a bar range of 0x40000000 / 16, which fits an
    // int. There 1 GiB in 1048576 s is 1024 bytes/s, so the 3 GiB left take 3145728 s, or
    // 873:48:48. In the hour case 1023 bytes/s is just under 1024 and gets no K. The grown file's
    // 20 bytes in 13020 microseconds make about 1536 bytes/s, and both its bars stop at their
    // range.
    const Case cases[] = {
        {"speed not yet measured", reading(0, 0, 1, 0, 32, 0), 1005, {0, 0}, {32, 0}, "0:05", "", ""},
        {"100 MiB, 40 copied, 2 MiB/s", reading(100 * kMiB, 40 * kMiB, 1, 20000000, 8, 3), 1061,
         {int(100 * kMiB), int(40 * kMiB)}, {8, 3}, "1:01", "0:30", "2.000M"},
        {"scaled total", reading(0x40000000LL * 4, 0x40000000LL, 64, 1048576000000LL, 1, 1), 1000 + 3599,
         {0x40000000 / 16, 0x40000000 / 64}, {1, 1}, "59:59", "873:48:48", "1.000K"},
        {"an hour", reading(2046, 1023, 1, 1000000, 0, 0), 1000 + 3600, {2046, 1023}, {0, 0}, "1:00:00", "0:01", "1023"},
        {"grown file past its bar", reading(10, 20, 1, 13020, 4, 9), 1000, {10, 10}, {4, 4}, "0:00", "0:00",
         "1.500K"},
        {"more copied than counted", reading(0, 4096, 1, 4000000, 0, 0), 1000, {0, 0}, {0, 0}, "0:00", "0:00", "1.000K"},
        {"clock set back", reading(0, 0, 1, 0, 0, 0), 990, {0, 0}, {0, 0}, "-0:10", "", ""},
        {"scale 0 read early counts as 1", reading(5, 2, 0, 0, 0, 0), 1000, {5, 2}, {0, 0}, "0:00", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressReading r = c.reading;
        // Elapsed time is this value less the fixed start of 1000: 1061 gives 61 s, shown as 1:01,
        // and 990 gives -0:10.
        r.m_tNow = c.now;
        const ProgressView v = RunningView(ComposeProgress(r));
        EXPECT_EQ(v.m_total, c.total);
        EXPECT_EQ(v.m_file, c.file);
        EXPECT_EQ(v.m_strElapsed, c.elapsed);
        EXPECT_EQ(v.m_strRemain, c.remain);
        EXPECT_EQ(v.m_strSpeed, c.speed);
    }
}

TEST(ProgressView, CountersAndTexts) {
    ProgressReading r;
    r.m_nChecked = 1234;
    // A count of zero must show as the digit 0, not as an empty box.
    r.m_nToCopy = 0;
    r.m_nCopied = 7;
    r.m_strDirText = "D:\\dst\\写真";
    r.m_strFileText = "C:\\src\\写真\\a.jpg";
    const ProgressView v = RunningView(ComposeProgress(r));
    EXPECT_EQ(v.m_strChecked, "1234");
    EXPECT_EQ(v.m_strToCopy, "0");
    EXPECT_EQ(v.m_strCopied, "7");
    EXPECT_EQ(v.m_strDirText, r.m_strDirText);
    EXPECT_EQ(v.m_strFileText, r.m_strFileText);
    RunReport report;
    report.m_nChecked = 1234;
    report.m_nToCopy = 0;
    report.m_nCopied = 7;
    EXPECT_EQ(FinishedView(report), (EndView{"1234", "0", "7"}));
}

}  // namespace
}  // namespace tessik
