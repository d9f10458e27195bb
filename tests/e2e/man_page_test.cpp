// The manual page of tessik-mirror keeps up with the program: every option
// and every exit status that --help lists has its entry in the page as man
// shows it.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "support/mirror_process.h"

namespace tessik::e2e {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The page as man renders it, one long line per paragraph.
std::string RenderedPage() {
    RunResult man = RunProgram({"env", "MANWIDTH=250", "man", "-l", TESSIK_MIRROR_MAN_PAGE});
    EXPECT_EQ(man.exitCode, 0) << man.Describe();
    return man.out;
}

// The lines of one section of the rendered page (between its heading and
// the next heading, which starts in the first column).
std::vector<std::string> Section(const std::string& page, const std::string& heading) {
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : Lines(page)) {
        if (!line.empty() && line[0] != ' ') {
            inside = line == heading;
            continue;
        }
        if (inside) section.push_back(line);
    }
    return section;
}

TEST(ManPage, EveryOptionOfTheHelpHasAnEntry) {
    RunResult help = RunMirrorProgram({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.Describe();
    // An option line of the help starts with blanks and the option.
    const std::regex optionLine(R"(^\s+(-\w, )?(--[a-z][a-z-]*))");
    std::set<std::string> options;
    for (const std::string& line : Lines(help.out)) {
        std::smatch m;
        if (std::regex_search(line, m, optionLine)) options.insert(m[2]);
    }
    ASSERT_GE(options.size(), 3u) << "no options found in:\n" << help.out;

    // An entry of the page: the option at the start of a line of OPTIONS.
    const std::vector<std::string> section = Section(RenderedPage(), "OPTIONS");
    for (const std::string& option : options) {
        const std::regex entry("^\\s+(-\\w, )?" + option + "([= ]|$)");
        bool found = false;
        for (const std::string& line : section) found = found || std::regex_search(line, entry);
        EXPECT_TRUE(found) << "man tessik-mirror has no entry for " << option;
    }
}

TEST(ManPage, EveryExitStatusOfTheHelpHasAnEntry) {
    RunResult help = RunMirrorProgram({"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.Describe();
    std::set<std::string> statuses;
    bool inExitStatus = false;
    const std::regex statusLine(R"(^\s+(\d+)\s+\S)");
    for (const std::string& line : Lines(help.out)) {
        if (line.rfind("Exit status", 0) == 0) inExitStatus = true;
        std::smatch m;
        if (inExitStatus && std::regex_search(line, m, statusLine)) statuses.insert(m[1]);
    }
    ASSERT_FALSE(statuses.empty()) << "no exit statuses found in:\n" << help.out;

    std::set<std::string> documented;
    const std::regex entry(R"(^\s+(\d+)(\s|$))");
    for (const std::string& line : Section(RenderedPage(), "EXIT STATUS")) {
        std::smatch m;
        if (std::regex_search(line, m, entry)) documented.insert(m[1]);
    }
    EXPECT_EQ(documented, statuses);
}

}  // namespace
}  // namespace tessik::e2e
