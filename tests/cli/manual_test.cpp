// The manual page names each option of the table as the program takes it:
// with its short name where it has one, and with its value's name.
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/option_table.h"

namespace tessik::cli {
namespace {

// The lines of the page's OPTIONS section as man renders it, one long line
// per paragraph.
std::vector<std::string> RenderedOptions() {
    FILE* pipe = popen("MANWIDTH=250 man -l '" TESSIK_MIRROR_MAN_PAGE "' 2>&1", "r");
    EXPECT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << out;
    std::vector<std::string> lines;
    bool inside = false;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != ' ') {
            inside = line == "OPTIONS";
        } else if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

TEST(ManualTest, EachOptionHasAnEntryAsTheProgramTakesIt) {
    const std::vector<std::string> lines = RenderedOptions();
    ASSERT_FALSE(lines.empty()) << "no OPTIONS section";
    for (const OptionSpec& row : OptionTable()) {
        std::string entry = row.name;
        if (row.shortName != 0) entry = std::string("-") + row.shortName + ", " + entry;
        if (row.value != ValueKind::None) entry += std::string("=") + row.valueName;
        const std::regex start("^\\s+" + entry + "(\\s|$)");
        bool found = false;
        for (const std::string& line : lines) found = found || std::regex_search(line, start);
        EXPECT_TRUE(found) << "man tessik-mirror has no entry that begins \"" << entry << "\"";
    }
}

}  // namespace
}  // namespace tessik::cli
