// The one-line progress display: what it holds, in which order, and how it
// fits a terminal of any width without wrapping or cutting a character.
#include <string>

#include <gtest/gtest.h>

#include "cli/progress_line.h"

namespace tessik::cli {
namespace {

// A mid-run snapshot: half of the bytes copied, the file a quarter done.
ProgressSnapshot MidRun(const std::string& file) {
    ProgressSnapshot s;
    s.m_nChecked = 120;
    s.m_nToCopy = 40;
    s.m_nCopied = 12;
    s.m_total = {1000, 500};
    s.m_file = {400, 100};
    s.m_strElapsed = "1:05";
    s.m_strRemain = "1:05";
    s.m_strSpeed = "2.000M";
    s.m_strFileText = file;
    return s;
}

// Columns as the line counts them: a character beyond ASCII takes two.
std::size_t Columns(const std::string& text) {
    std::size_t columns = 0;
    for (unsigned char c : text) columns += c < 0x80 ? 1 : (c >= 0xC0 ? 2 : 0);
    return columns;
}

TEST(ProgressLineTest, BarsOfEveryFill) {
    struct Case {
        std::int64_t pos, range;
        int width;
        const char* bar;
    };
    constexpr Case kCases[] = {
        {0, 10, 4, "[....]"},
        {5, 10, 4, "[##..]"},
        {10, 10, 4, "[####]"},
        {15, 10, 4, "[####]"},  // past the end: full, never wider
        {-3, 10, 4, "[....]"},
        {0, 0, 4, "[....]"},    // nothing to copy yet
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bar);
        EXPECT_EQ(FormatBar(c.pos, c.range, c.width), c.bar);
    }
}

TEST(ProgressLineTest, WideTerminalShowsEverythingInOrder) {
    const std::string line = FormatProgressLine(MidRun("/dst/photos/a.jpg"), 200);
    EXPECT_EQ(line.rfind(" 50% [", 0), 0u) << line;
    const std::size_t counters = line.find(" checked 120 to copy 40 copied 12  1:05 left 1:05 2.000M");
    ASSERT_NE(counters, std::string::npos) << line;
    EXPECT_NE(line.find("] ["), std::string::npos) << "both bars: " << line;
    EXPECT_EQ(line.substr(line.size() - 19), "  /dst/photos/a.jpg") << line;
}

TEST(ProgressLineTest, NoSpeedYetMeansNoTimeLeft) {
    ProgressSnapshot s = MidRun("");
    s.m_strRemain.clear();
    s.m_strSpeed.clear();
    s.m_total = {0, 0};
    const std::string line = FormatProgressLine(s, 120);
    EXPECT_EQ(line.rfind("  0% [", 0), 0u) << line;
    EXPECT_EQ(line.find("left"), std::string::npos) << line;
    EXPECT_EQ(line.substr(line.size() - 5), " 1:05") << "the line ends with the elapsed time: " << line;
}

TEST(ProgressLineTest, FitsEveryWidthAndKeepsTheCountersFirst) {
    const std::string name = "/dst/写真/2024/とても長いフォルダーの名前/IMG_0001.jpg";
    for (int columns : {200, 120, 80, 60, 50, 40, 20, 1, 0}) {
        SCOPED_TRACE(columns);
        const std::string line = FormatProgressLine(MidRun(name), columns);
        EXPECT_LE(Columns(line), static_cast<std::size_t>(columns > 1 ? columns - 1 : 0)) << line;
        if (columns >= 80) {
            EXPECT_NE(line.find("checked 120 to copy 40 copied 12  1:05 left 1:05 2.000M"), std::string::npos)
                << line;
        }
        // A shortened name loses its front, never half a character.
        const std::size_t dots = line.find("  ...");
        if (columns == 120 || columns == 80) {
            EXPECT_NE(dots, std::string::npos) << "the name is shortened: " << line;
        }
        if (dots != std::string::npos) {
            const std::string tail = line.substr(dots + 5);
            EXPECT_EQ(name.substr(name.size() - tail.size()), tail) << line;
            EXPECT_TRUE(tail.empty() || (static_cast<unsigned char>(tail[0]) & 0xC0) != 0x80) << line;
        }
    }
}

TEST(ProgressLineTest, ControlBytesInAFileNameAreShownEscaped) {
    const std::string line = FormatProgressLine(MidRun("/dst/new\nline\x1b[2J"), 200);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\x1b'), std::string::npos);
    EXPECT_NE(line.find("/dst/new\\x0Aline\\x1B[2J"), std::string::npos) << line;
}

}  // namespace
}  // namespace tessik::cli
