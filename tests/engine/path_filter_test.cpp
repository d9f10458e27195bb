// The filter rules against a table of cases whose answers are git's: each
// row's tree is made for real, and where git is installed `git check-ignore`
// is asked about the same tree with the same rules, so the table itself is
// checked against git on every run.
#include "engine/path_filter.h"

#include <ostream>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace tessik {
namespace {

// Checks the path filter against a table of rules and trees, and asks git about the same trees
// where it is installed. Each row goes through the filter first; only then is its tree made in a
// temporary repository and git's answer read back through a pipe, so the first half works without
// git. Both answers are compared with the row's set of left-out entries, whose names carry no
// trailing slash. The tests after the table cover the two ways of asking, folded case, refused
// lines and rules with many stars.
struct FilterCase {
    const char* name;
    std::vector<std::string> rules;
    // The tree: a trailing '/' makes a folder.
    std::vector<std::string> entries;
    // The entries the rules leave out, a folder's entries with it.
    std::set<std::string> leftOut;
};

// Names the row in the test's name, the same in every build.
void PrintTo(const FilterCase& row, std::ostream* os) { *os << row.name; }

// Built on the first call, so the table does not depend on the order in which globals are set up.
// Each row's name becomes part of a test name and must therefore be unique and made of letters,
// digits or underscores.
const std::vector<FilterCase>& Cases() {
    static const std::vector<FilterCase> cases = {
        {"NameAtAnyDepth",
         {"*.tmp"},
         {"a.tmp", "d/", "d/b.tmp", "d/e/", "d/e/c.tmp", "a.tmpx", "tmp"},
         {"a.tmp", "d/b.tmp", "d/e/c.tmp"}},
        {"LeadingSlashAnchors",
         {"/build"},
         {"build/", "build/x", "src/", "src/build/", "build.txt"},
         {"build", "build/x"}},
        {"MiddleSlashAnchors",
         {"src/gen"},
         {"src/", "src/gen/", "src/gen/x", "lib/", "lib/src/", "lib/src/gen/"},
         {"src/gen", "src/gen/x"}},
        {"TrailingSlashFoldersOnly",
         {"cache/"},
         {"cache/", "cache/f", "d/", "d/cache", "d/cache2/", "e/", "e/cache/"},
         {"cache", "cache/f", "e/cache"}},
        {"LeadingStarStar",
         {"**/logs"},
         {"logs/", "a/", "a/logs/", "a/b/", "a/b/logs", "a/b/logsx"},
         {"logs", "a/logs", "a/b/logs"}},
        {"MiddleStarStar",
         {"a/**/b"},
         {"a/", "a/b", "a/x/", "a/x/b", "a/x/y/", "a/x/y/b", "c/", "c/a/", "c/a/b"},
         {"a/b", "a/x/b", "a/x/y/b"}},
        {"TrailingStarStar",
         {"out/**"},
         {"out/", "out/f", "out/d/", "out/d/g", "outer"},
         {"out/f", "out/d", "out/d/g"}},
        {"StarStarInsideANameIsOneStar",
         {"a**b"},
         {"ab", "axxb", "d/", "d/ab", "a/", "a/b"},
         {"ab", "axxb", "d/ab"}},
        {"NegationTakesBack",
         {"*.log", "!keep.log"},
         {"x.log", "keep.log", "d/", "d/keep.log", "d/y.log"},
         {"x.log", "d/y.log"}},
        {"LaterRuleWins",
         {"!a.txt", "*.txt"},
         {"a.txt", "b.txt", "c.md"},
         {"a.txt", "b.txt"}},
        {"NoTakingBackBelowAFolderLeftOut",
         {"d/", "!d/keep", "!keep"},
         {"d/", "d/keep", "d/other"},
         {"d", "d/keep", "d/other"}},
        {"TakingBackBesideAFolderContent",
         {"/d/*", "!/d/keep"},
         {"d/", "d/keep", "d/other", "d/sub/", "d/sub/keep"},
         {"d/other", "d/sub", "d/sub/keep"}},
        {"QuestionMarkAndBrackets",
         {"file?.[ch]", "[!x]y", "z[a-c-e]"},
         {"file1.c", "file12.c", "file1.o", "file.h", "ay", "xy", "zb", "z-", "ze", "zd"},
         {"file1.c", "ay", "zb", "z-", "ze"}},
        {"CharacterClass",
         {"[[:digit:]]*", "[[:upper:]][[:lower:]]"},
         {"1a", "a1", "Ab", "AB"},
         {"1a", "Ab"}},
        {"Escapes",
         {"\\#hash", "\\!bang", "trail\\ ", "star\\*"},
         {"#hash", "!bang", "trail ", "trail", "star*", "starx"},
         {"#hash", "!bang", "trail ", "star*"}},
        {"TrailingSpacesGo",
         {"sp   ", "# comment", "", "   "},
         {"sp", "sp   ", "# comment", "   "},
         {"sp"}},
        {"StarStaysInOneFolder",
         {"a/*.c", "*/x"},
         {"a/", "a/y.c", "a/b/", "a/b/y.c", "x", "d/", "d/x", "d/e/", "d/e/x"},
         {"a/y.c", "d/x"}},
        {"StarFolder",
         {"*/"},
         {"d/", "d/f", "f"},
         {"d", "d/f"}},
        {"FolderRuleWithSlashInside",
         {"d/e/"},
         {"d/", "d/e/", "d/e/f", "x/", "x/d/", "x/d/e/", "y/", "y/d/", "y/d/e"},
         {"d/e", "d/e/f"}},
        {"ExactCase",
         {"Thumbs.db"},
         {"Thumbs.db", "thumbs.db", "d/", "d/Thumbs.db"},
         {"Thumbs.db", "d/Thumbs.db"}},
        {"ReadyList",
         {"Thumbs.db", "desktop.ini", ".DS_Store", "$RECYCLE.BIN/", "System Volume Information/", "*.tmp", "~$*",
          ".Trash-*/"},
         {"d/", "d/Thumbs.db", "desktop.ini", ".DS_Store", "$RECYCLE.BIN/", "$RECYCLE.BIN/x",
          "System Volume Information/", "~$doc.docx", "doc.docx", ".Trash-1000/", ".Trash-x", "e/", "e/$RECYCLE.BIN"},
         {"d/Thumbs.db", "desktop.ini", ".DS_Store", "$RECYCLE.BIN", "$RECYCLE.BIN/x", "System Volume Information",
          "~$doc.docx", ".Trash-1000"}},
        {"EverythingThenBack",
         {"**", "!*.c", "!*/"},
         {"a.c", "b.h", "d/", "d/e.c", "d/f.h"},
         {"b.h", "d/f.h"}},
    };
    return cases;
}

// Makes one shell word of the text. Nothing is special between single quotes except the quote
// itself, which is written by closing, adding an escaped quote and opening again: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The status is zero only if the shell found git and git succeeded; the output is thrown away.
bool GitPresent() { return std::system("git --version >/dev/null 2>&1") == 0; }

// What `git check-ignore` leaves out of `entries` (made below `repo`) with `rules`.
std::set<std::string> GitLeavesOut(const test::TempTree& tree, const FilterCase& row) {
    // Both files lie beside the repository, not in it, so they are no part of the tree being asked
    // about.
    const std::string rulesFile = tree.Path("rules");
    const std::string pathsFile = tree.Path("paths");
    {
        // The enclosing block closes both streams, which writes out their buffers before git reads
        // the files.
        std::ofstream rules(rulesFile, std::ios::binary);
        for (const std::string& rule : row.rules) rules << rule << '\n';
        std::ofstream paths(pathsFile, std::ios::binary);
        for (std::string entry : row.entries) {
            // git gives a path back as it was written, so the slash goes to match leftOut. Whether
            // the entry is a folder git sees from the real tree.
            if (entry.back() == '/') entry.pop_back();
            // A zero byte ends each path, as -z expects, so names with spaces at the end arrive
            // whole.
            paths << entry << '\0';
        }
    }
    // The settings of the machine are kept from changing the answer: the system file is switched
    // off, HOME points into the temporary tree, and exact case is asked for outright. The rules
    // come in as the excludes file, and --no-index makes git judge by the rules without looking at
    // the index.
    const std::string command = "cd " + Quoted(tree.Path("repo")) +
                                " && GIT_CONFIG_NOSYSTEM=1 HOME=" + Quoted(tree.Root()) +
                                " git -c core.ignoreCase=false -c core.excludesFile=" + Quoted(rulesFile) +
                                " check-ignore --no-index --stdin -z < " + Quoted(pathsFile);
    std::set<std::string> leftOut;
    FILE* pipe = ::popen(command.c_str(), "r");
    // Every row leaves something out, so an empty set shows up as a mismatch in the caller.
    if (pipe == nullptr) return leftOut;
    std::string current;
    // An int, because EOF has to differ from every byte value.
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c != '\0') {
            current += static_cast<char>(c);
            continue;
        }
        leftOut.insert(current);
        current.clear();
    }
    // EXPECT is used for the check below because ASSERT cannot stand in a function that returns a
    // value.
    const int status = ::pclose(pipe);
    // 0: some left out, 1: none; anything else is git failing.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << command;
    return leftOut;
}

class PathFilterTable : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PathFilterTable, LeavesOutWhatGitIgnores) {
    const FilterCase& row = GetParam();
    CPathFilter filter;
    // An empty answer means that the line was taken or held no rule, as with the comment and the
    // blank lines in TrailingSpacesGo.
    for (const std::string& rule : row.rules) ASSERT_EQ(filter.AddLine(rule), "") << rule;
    std::set<std::string> ours;
    for (std::string entry : row.entries) {
        const bool folder = entry.back() == '/';
        if (folder) entry.pop_back();
        // The table also lists what lies inside folders left out, such as cache/f under "cache/",
        // so the folders above must be asked about too.
        if (filter.LeavesOutPath(entry, folder)) ours.insert(entry);
    }
    EXPECT_EQ(ours, row.leftOut);

    // Skipping leaves the test here, but a mismatch found above still makes it fail.
    if (!GitPresent()) GTEST_SKIP() << "git is not installed: the table was not compared with git check-ignore";
    test::TempTree tree;
    tree.MakeDir("repo");
    ASSERT_EQ(std::system(("git init -q " + Quoted(tree.Path("repo"))).c_str()), 0);
    // Files and folders are made as such because rules like "cache/" depend on it: d/cache is a
    // file and stays.
    for (const std::string& entry : row.entries) {
        if (entry.back() == '/')
            tree.MakeDir("repo/" + entry.substr(0, entry.size() - 1));
        else
            tree.WriteFile("repo/" + entry, "x");
    }
    EXPECT_EQ(GitLeavesOut(tree, row), row.leftOut) << "the table disagrees with git check-ignore";
}

// Puts the row's name in place of a number, so a failing row can be found and run by name.
INSTANTIATE_TEST_SUITE_P(Rules, PathFilterTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FilterCase>& row) { return std::string(row.param.name); });

TEST(PathFilter, AnEntryIsAskedWithItsFoldersIn) {
    // A walk asks only about entries of folders it entered: LeavesOut looks
    // at the entry's own rules, LeavesOutPath at its folders' too.
    CPathFilter filter;
    ASSERT_EQ(filter.AddLine("d/"), "");
    ASSERT_EQ(filter.AddLine("!keep"), "");
    // Asked alone, d/keep is taken back by "!keep". The next check gives the other answer because
    // folder d is already left out, and nothing below it can be taken back.
    EXPECT_FALSE(filter.LeavesOut("d/keep", false));
    EXPECT_TRUE(filter.LeavesOutPath("d/keep", false));
    EXPECT_TRUE(filter.LeavesOut("d", true));
    EXPECT_FALSE(filter.LeavesOut("d", false));  // a file named d is no folder
}

TEST(PathFilter, FoldedCaseMatchesEitherCase) {
    struct Row {
        const char* rule;
        const char* path;
        bool folder;
        bool leftOut;
    };
    // Folding reaches into ranges and classes, so "[a-c]x" takes Bx, and beyond ASCII, as the last
    // row shows.
    const Row rows[] = {
        {"Thumbs.db", "THUMBS.DB", false, true},
        {"*.TMP", "d/x.tmp", false, true},
        {"/Build/", "build", true, true},
        {"[a-c]x", "Bx", false, true},
        {"[[:lower:]]1", "Q1", false, true},
        {"Thumbs.db", "Thumbs.dbx", false, false},
        {"Ünï", "üNÏ", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.rule) + " / " + row.path);
        CPathFilter filter(NameCase::Folded);
        ASSERT_EQ(filter.AddLine(row.rule), "");
        EXPECT_EQ(filter.LeavesOut(row.path, row.folder), row.leftOut);
    }
}

TEST(PathFilter, LinesThatAreNoRules) {
    struct Row {
        const char* line;
        const char* why;  // a part of the reason; empty: taken (or nothing to take)
    };
    // "[]" counts as never closed because a ] right after the opening bracket is a member of the
    // set, not its end.
    const Row rows[] = {
        {"", ""},
        {"# a comment", ""},
        {"    ", ""},
        {"x.tmp\r", ""},
        {"file[12", "never closed"},
        {"[]", "never closed"},
        {"a\\", "lone \\"},
        {"[[:bogus:]]", "unknown class [:bogus:]"},
        {"!", "no name"},
        {"/", "no name"},
        {"!/", "no name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        CPathFilter filter;
        const std::string why = filter.AddLine(row.line);
        if (*row.why == '\0') {
            EXPECT_EQ(why, "");
        } else {
            // Only a part of the reason is compared, so the wording around it may change.
            EXPECT_NE(why.find(row.why), std::string::npos) << why;
            // A refused line must leave no rule behind. This is not asked of accepted lines, since
            // "x.tmp\r" does add one.
            EXPECT_TRUE(filter.IsEmpty());
        }
    }
    // The loop shows only that the line is accepted; this shows that the carriage return is
    // dropped from the rule.
    CPathFilter crlf;
    ASSERT_EQ(crlf.AddLine("x.tmp\r"), "");
    EXPECT_TRUE(crlf.LeavesOut("x.tmp", false));
}

TEST(PathFilter, ManyStarsAgainstALongNameEndQuickly) {
    // The stars give up as soon as no later choice can help, so a rule
    // written badly never holds a run on one long name.
    CPathFilter filter;
    // The name of 200 a's has no b, so plain backtracking would try a vast number of ways to share
    // the letters among the stars. No time is measured: a slow matcher shows as a test that does
    // not end.
    ASSERT_EQ(filter.AddLine("*a*a*a*a*a*a*a*a*a*a*a*a*b"), "");
    ASSERT_EQ(filter.AddLine("**/**/**/**/**/**/**/**/z"), "");
    EXPECT_FALSE(filter.LeavesOut(std::string(200, 'a'), false));
    std::string deep;
    for (int i = 0; i < 60; ++i) deep += "d/";
    EXPECT_FALSE(filter.LeavesOut(deep + "y", false));
}

}  // namespace
}  // namespace tessik
