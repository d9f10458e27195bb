// The progress line on a terminal: redrawn in place, never wider than the
// terminal, taken away at the end; none with --quiet or without a terminal.
#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>

#include "support/temp_tree.h"
#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

constexpr const char* kClearToEnd = "\x1b[K";

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.WriteFile("src/small", "small\n");
        m_tree.MakeDir("dst");
    }
    RunResult Mirror(std::vector<std::string> args, bool terminal,
                     unsigned short columns = 120, ProcessOptions options = {}) {
        options.terminal = terminal;
        options.terminalColumns = columns;
        args.push_back(m_tree.Path("src"));
        args.push_back(m_tree.Path("dst"));
        return RunMirrorProgram(args, options);
    }
    TempTree m_tree;
};

// Columns on the screen: a character beyond ASCII is taken as a wide one.
std::size_t ScreenColumns(const std::string& text) {
    std::size_t columns = 0;
    for (unsigned char c : text) {
        if (c < 0x80) ++columns;
        else if (c >= 0xC0) columns += 2;
    }
    return columns;
}

// True when no multibyte character is cut short (the names here are UTF-8).
bool WholeUtf8(const std::string& text) {
    std::size_t pending = 0;
    for (unsigned char c : text) {
        if (pending > 0) {
            if ((c & 0xC0) != 0x80) return false;
            --pending;
        } else if (c >= 0xF0) {
            pending = 3;
        } else if (c >= 0xE0) {
            pending = 2;
        } else if (c >= 0xC0) {
            pending = 1;
        } else if (c >= 0x80) {
            return false;
        }
    }
    return pending == 0;
}

class ProgressWidthTest : public ProgressTest,
                          public ::testing::WithParamInterface<unsigned short> {};

TEST_P(ProgressWidthTest, LineIsRedrawnInPlaceAndFitsTheTerminal) {
    const unsigned short columns = GetParam();
    // A file too large to finish soon, allocated so that it has no holes to
    // skip (and small enough that a run that
    // ignored the interrupt would not fill the disk), under a long name of
    // wide characters that has to be shortened to fit; the run is
    // interrupted once the line has been redrawn a few times.
    std::string name;
    for (int i = 0; i < 12; ++i) name += "\xE5\xA4\xA7\xE3\x81\x8D\xE3\x81\xAA";  // 大きな
    m_tree.WriteAllocatedFile("src/" + name, 4ull << 30);
    ProcessOptions options;
    bool sent = false;
    options.onTick = [&](pid_t pid, const std::string& err) {
        std::size_t draws = 0;
        for (std::size_t at = err.find(kClearToEnd); at != std::string::npos;
             at = err.find(kClearToEnd, at + 1)) {
            ++draws;
        }
        if (!sent && draws >= 4) {
            kill(pid, SIGINT);
            sent = true;
        }
    };
    RunResult run = Mirror({}, true, columns, options);
    ASSERT_TRUE(sent) << run.Describe();
    ASSERT_EQ(run.exitCode, 3) << run.Describe();

    std::vector<std::string> lines;
    std::istringstream drawn(run.err);
    for (std::string piece; std::getline(drawn, piece, '\r');) {
        // The terminal ends a message line with "\r\n": what follows such a
        // "\r" is the next message, not a redraw.
        if (piece.empty() || piece.front() == '\n') continue;
        const std::size_t clear = piece.find(kClearToEnd);
        ASSERT_NE(clear, std::string::npos) << "every redraw clears to the end: " << piece;
        lines.push_back(piece.substr(0, clear));
    }
    // The first line, at least one redraw, and the final clear.
    ASSERT_GE(lines.size(), 3u) << run.Describe();
    bool nameShown = false;
    for (const std::string& line : lines) {
        if (line.empty()) continue;  // the line taken away
        EXPECT_LT(ScreenColumns(line), columns) << "wider than the terminal: " << line;
        EXPECT_NE(line.find("checked "), std::string::npos) << line;
        EXPECT_NE(line.find(" to copy "), std::string::npos) << line;
        EXPECT_NE(line.find("% "), std::string::npos) << "the percentage: " << line;
        // The remaining time and speed show from the first chunk on, so at
        // 80 columns the counters and the name take the line; wider, the
        // bars come too.
        if (columns >= 200) {
            EXPECT_NE(line.find("% ["), std::string::npos) << "bars: " << line;
        }
        EXPECT_TRUE(WholeUtf8(line)) << "a character was cut in two: " << line;
        if (line.find("\xE5\xA4\xA7") != std::string::npos) nameShown = true;
    }
    EXPECT_TRUE(lines.back().empty()) << "the line is taken away before the messages";
    if (columns >= 200) {
        EXPECT_TRUE(nameShown) << "a wide terminal shows the file: " << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, ProgressWidthTest, ::testing::Values(50, 80, 200));

// The first line is drawn as the run starts, so even a short run shows it
// when it should.
TEST_F(ProgressTest, QuietOrNoTerminalDrawsNothing) {
    RunResult quiet = Mirror({"--quiet"}, true);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.Describe();
    EXPECT_EQ(quiet.err.find(kClearToEnd), std::string::npos) << quiet.Describe();

    RunResult piped = Mirror({}, false);  // standard error is a pipe
    ASSERT_EQ(piped.exitCode, 0) << piped.Describe();
    EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace tessik::e2e
