// The progress line on a terminal: redrawn in place, never wider than the
// terminal, taken away at the end; none with --quiet or without a terminal.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/support/temp_tree.h"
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
    RunResult Mirror(std::vector<std::string> args, bool terminal) {
        RunOptions options;
        options.terminal = terminal;
        args.push_back(m_tree.Path("src"));
        args.push_back(m_tree.Path("dst"));
        return RunMirror(args, options);
    }
    TempTree m_tree;
};

TEST_F(ProgressTest, LineIsRedrawnInPlaceAndFitsTheTerminal) {
    // Large enough that the copy spans a few ticks of 300 ms.
    m_tree.WriteSparseFile("src/large", 1ull << 30);
    RunResult run = Mirror({}, true);
    ASSERT_EQ(run.exitCode, 0) << run.Describe();
    EXPECT_EQ(run.LastOutLine(), "checked 2, to copy 2, copied 2");

    std::vector<std::string> lines;
    std::istringstream drawn(run.err);
    for (std::string piece; std::getline(drawn, piece, '\r');) {
        if (piece.empty()) continue;
        const std::size_t clear = piece.find(kClearToEnd);
        ASSERT_NE(clear, std::string::npos) << "every redraw clears to the end: " << piece;
        lines.push_back(piece.substr(0, clear));
    }
    // The first line, at least one redraw, and the final clear.
    ASSERT_GE(lines.size(), 3u) << run.Describe();
    for (const std::string& line : lines) {
        if (line.empty()) continue;  // the final clear
        EXPECT_LT(line.size(), 120u) << "wider than the terminal: " << line;
        EXPECT_NE(line.find("checked "), std::string::npos) << line;
        EXPECT_NE(line.find(" to copy "), std::string::npos) << line;
        EXPECT_NE(line.find("% ["), std::string::npos) << "percent and bars: " << line;
    }
    EXPECT_TRUE(lines.back().empty()) << "the line is taken away at the end";
}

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
