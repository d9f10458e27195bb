// The texts of the progress display: speeds in 1024ths, times in m:ss and
// h:mm:ss, the remaining time from the totals and the speed.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "engine/progress_text.h"

namespace tessik {
namespace {

TEST(ProgressTextTest, SpeedTextCountsDigitsAfterThePointIn1024ths) {
    struct Case {
        std::uint32_t speed;
        const char* text;
    };
    constexpr Case kCases[] = {
        {0, "0"},
        {1023, "1023"},                  // below a kibibyte: no unit
        {1024, "1.000K"},
        {1536, "1.512K"},                // a half in 1024ths
        {1000000, "976.576K"},
        {1048575, "1023.1023K"},         // four digits after the point
        {1048576, "1.000M"},
        {1572864, "1.512M"},
        {3145728, "3.000M"},
        {0xFFFFFFFFu, "4095.1023M"},     // the largest speed
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(FormatSpeedText(c.speed), c.text);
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
