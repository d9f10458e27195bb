// The texts of the progress display: speeds in thousandths of their unit,
// times in m:ss and h:mm:ss, the remaining time from the totals and the speed.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/progress_text.h"

namespace tessik {
namespace {

TEST(ProgressTextTest, SpeedTextShowsThousandthsOfTheUnit) {
    struct Case {
        std::uint32_t speed;
        const char* text;
        const char* withUnit;
    };
    constexpr Case kCases[] = {
        {0, "0", "0 B/s"},
        {1023, "1023", "1023 B/s"},                      // below a kibibyte: no unit
        {1024, "1.000K", "1.000 KB/s"},
        {1536, "1.500K", "1.500 KB/s"},                  // a half
        {1000000, "976.562K", "976.562 KB/s"},           // cut off, not rounded
        {1048575, "1023.999K", "1023.999 KB/s"},         // never 1024.000, never four digits
        {1048576, "1.000M", "1.000 MB/s"},
        {1572864, "1.500M", "1.500 MB/s"},
        {3145728, "3.000M", "3.000 MB/s"},
        {10473178, "9.988M", "9.988 MB/s"},              // a rest of 1011/1024 once read "9.1011M"
        {0xFFFFFFFFu, "4095.999M", "4095.999 MB/s"},     // the largest speed
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(FormatSpeedText(c.speed), c.text);
        EXPECT_EQ(FormatSpeedWithUnit(c.speed), c.withUnit);
    }
}

TEST(ProgressTextTest, ByteCountInTheSpeedsUnits) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    constexpr Case kCases[] = {
        {0, "0 bytes"},
        {1023, "1023 bytes"},
        {1024, "1.0 KB"},
        {1048575, "1023.9 KB"},
        {659554304, "629.0 MB"},
        {3LL << 30, "3.0 GB"},
        {INT64_MAX, "7.9 EB"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FormatByteCount(c.bytes), c.text);
    }
}

TEST(ProgressTextTest, TimeTextShowsHoursFromAnHourOn) {
    struct Case {
        std::int32_t seconds;
        const char* text;
    };
    constexpr Case kCases[] = {
        {0, "0:00"},
        {59, "0:59"},
        {61, "1:01"},
        {3599, "59:59"},     // the last second below an hour
        {3600, "1:00:00"},
        {4000, "1:06:40"},
        {90000, "25:00:00"}, // no limit at 24 hours
        {-61, "-1:01"},      // a clock set back, or a file that grew
        {INT32_MIN, "-596523:14:08"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatTimeText(c.seconds), c.text);
    }
}

}  // namespace
}  // namespace tessik
