// The bash completion of tessik-mirror offers what the option table holds:
// every option, an option that takes a value with its "=", and for a value
// the files, folders or words the option takes.
#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/option_table.h"
#include "support/temp_tree.h"

namespace tessik::cli {
namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the completion in bash for each line of `words` (the words of a
// command line, the last one being completed) and gives each answer's
// offers, sorted, in one line. The program it completes for is a stand-in
// that prints this build's --help.
class Completion {
public:
    Completion() {
        m_tree.WriteFile("help.txt", UsageText());
        m_tree.WriteFile("tessik-mirror", "#!/bin/sh\ncat " + Quote(m_tree.Path("help.txt")) + "\n");
        chmod(m_tree.Path("tessik-mirror").c_str(), 0755);
        m_tree.MakeDir("cwd/folder-a");
        m_tree.WriteFile("cwd/file-a", "");
    }

    std::vector<std::string> Offers(const std::vector<std::vector<std::string>>& commandLines) {
        std::string script = "source " + Quote(TESSIK_BASH_COMPLETION) + "\ncd " + Quote(m_tree.Path("cwd")) +
                             " || exit 1\n"
                             "offer() {\n"
                             "  COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=()\n"
                             "  _tessik_mirror 2>/dev/null\n"
                             "  [ ${#COMPREPLY[@]} -gt 0 ] && printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | tr '\\n' ' '\n"
                             "  echo\n"
                             "}\n";
        for (const std::vector<std::string>& words : commandLines) {
            script += "offer " + Quote(m_tree.Path("tessik-mirror"));
            for (const std::string& word : words) script += " " + Quote(word);
            script += "\n";
        }
        m_tree.WriteFile("driver.sh", script);
        FILE* pipe = popen(("bash --norc --noprofile " + Quote(m_tree.Path("driver.sh"))).c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        std::string out;
        char buffer[4096];
        for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        EXPECT_EQ(pipe != nullptr ? pclose(pipe) : -1, 0) << out;
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        EXPECT_EQ(lines.size(), commandLines.size()) << out;
        lines.resize(commandLines.size());
        return lines;
    }

private:
    test::TempTree m_tree;
};

TEST(CompletionTest, OffersEveryOptionOfTheTable) {
    std::set<std::string> expected;
    for (const OptionSpec& row : OptionTable())
        expected.insert(std::string(row.name) + (row.value == ValueKind::None ? "" : "="));
    std::string line;
    for (const std::string& offer : expected) line += offer + " ";

    Completion completion;
    EXPECT_EQ(completion.Offers({{"-"}}).at(0), line) << "the options offered for \"-\"";
}

// For each option that takes a value, both as "--name=" in one word and as
// "--name" "=" "" in three (as bash breaks words at "=" by default).
TEST(CompletionTest, OffersWhatEachValueCanBe) {
    std::vector<std::vector<std::string>> commandLines;
    std::vector<std::string> expected;
    std::vector<const OptionSpec*> specs;
    for (const OptionSpec& row : OptionTable()) {
        if (row.value == ValueKind::None) continue;
        std::string words;
        std::string joined;
        const std::string name = row.name;
        switch (row.value) {
            case ValueKind::None:
            case ValueKind::Other: break;
            case ValueKind::File:
                words = "file-a folder-a ";
                joined = name + "=file-a " + name + "=folder-a ";
                break;
            case ValueKind::Folder:
                words = "folder-a ";
                joined = name + "=folder-a ";
                break;
            case ValueKind::Choice: {
                std::istringstream in(row.choices);
                for (std::string word; in >> word;) {
                    words += word + " ";
                    joined += name + "=" + word + " ";
                }
                break;
            }
        }
        commandLines.push_back({name, "=", ""});
        expected.push_back(words);
        commandLines.push_back({name + "="});
        expected.push_back(joined);
        specs.push_back(&row);
        specs.push_back(&row);
    }
    Completion completion;
    const std::vector<std::string> offers = completion.Offers(commandLines);
    for (std::size_t i = 0; i < commandLines.size(); ++i) {
        EXPECT_EQ(offers[i], expected[i]) << specs[i]->name << (i % 2 == 0 ? " = (three words)" : "= (one word)");
    }
}

}  // namespace
}  // namespace tessik::cli
