// Bad command lines and folder pairs that must be refused: exit status 2,
// a message on standard error, and nothing written.
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

// Help is checked by fragments, so its wording may change around them. The version is compared
// whole, line end included, so a new version number must be entered here too.
TEST(UsageTest, HelpAndVersion) {
    RunResult help = RunMirrorProgram({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.Describe();
    EXPECT_NE(help.out.find("Usage: tessik-mirror [OPTIONS] SOURCE DESTINATION"), std::string::npos);
    EXPECT_NE(help.out.find("--on-error=MODE"), std::string::npos);

    RunResult version = RunMirrorProgram({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.Describe();
    EXPECT_EQ(version.out, "tessik-mirror 1.0.0.1\n");
}

// Each row: the arguments (SRC and DST stand for two good folders, NEW for
// a folder that does not exist yet) and a piece of the expected message.
struct UsageCase {
    // Becomes the last part of the test's name through the lambda at the end of the instantiation,
    // so it must be unique in the table and hold only letters, digits or underscores.
    const char* name;
    std::vector<std::string> args;
    // Looked for anywhere in standard error, so a fragment is enough.
    const char* message;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const UsageCase& row, std::ostream* os) { *os << row.name; }


class BadUsageTest : public ::testing::TestWithParam<UsageCase> {};

// Each row gets a fresh tree with one source file, an empty dst and a link whose target does not
// exist, so a refusal can't stem from an earlier row.
TEST_P(BadUsageTest, RefusedWithStatus2AndNothingWritten) {
    TempTree tree;
    tree.WriteFile("src/file", "data");
    tree.MakeDir("dst");
    tree.MakeLink("nowhere", "dangling");
    std::vector<std::string> args;
    // Only a whole argument is replaced. "--exclude-from" followed by "SRC" receives the folder's
    // path, while "--exclude-from=MISSING" goes through as written and names a relative file
    // called MISSING.
    for (const std::string& arg : GetParam().args) {
        if (arg == "SRC") args.push_back(tree.Path("src"));
        else if (arg == "DST") args.push_back(tree.Path("dst"));
        else if (arg == "NEW") args.push_back(tree.Path("new"));
        else if (arg == "FILE") args.push_back(tree.Path("src/file"));
        else if (arg == "MISSING") args.push_back(tree.Path("no-such-folder"));
        else if (arg == "NOPARENT") args.push_back(tree.Path("no-such-folder/dst"));
        else if (arg == "DANGLING") args.push_back(tree.Path("dangling"));
        else if (arg == "LONGNAME") args.push_back(tree.Path(std::string(300, 'd')));
        else if (arg == "LONGPATH") {
            // Each "/." names the same folder again, so the path still leads to src and only its
            // length can be the reason for the refusal. The loop ends at 5000 or 5001 characters,
            // above Linux's PATH_MAX of 4096, with no single name being long.
            std::string path = tree.Path("src");
            while (path.size() < 5000) path += "/.";
            args.push_back(path);
        }
        else args.push_back(arg);
    }
    RunResult run = RunMirrorProgram(args);
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.Describe();
    EXPECT_EQ(run.out, "") << "no counter line when no run took place";
    // Holds for rows that never mention DST as well, since dst is made for each of them.
    EXPECT_TRUE(SnapshotTree(tree.Path("dst")).empty()) << "the destination stays empty";
    EXPECT_FALSE(tree.Exists("new"));
    // Anything created through the dangling link would appear under its target's name, so that
    // name is looked up and not the link's.
    EXPECT_FALSE(tree.Exists("nowhere"));
}

// In the rows where an option lacks its value, the option stands last; placed earlier, it would
// have a following argument to take as the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUsageTest,
    ::testing::Values(
        UsageCase{"NoArguments", {}, "SOURCE and a DESTINATION"},
        UsageCase{"OneArgument", {"SRC"}, "SOURCE and a DESTINATION"},
        UsageCase{"ThreeArguments", {"SRC", "DST", "NEW"}, "too many arguments"},
        UsageCase{"UnknownOption", {"--frobnicate", "SRC", "DST"}, "unknown option --frobnicate"},
        UsageCase{"UnknownErrorMode", {"--on-error=maybe", "SRC", "DST"}, "unknown mode for --on-error"},
        UsageCase{"ErrorModeWithoutValue", {"SRC", "DST", "--on-error"}, "needs a mode"},
        UsageCase{"FlagWithAValue", {"--delete=yes", "SRC", "DST"}, "unknown option --delete=yes"},
        UsageCase{"CombinedShortFlags", {"-nc", "SRC", "DST"}, "unknown option -nc"},
        UsageCase{"JobsOutOfRange", {"--jobs", "65", "SRC", "DST"}, "--jobs takes a whole number from 1 to 64"},
        UsageCase{"MaxDeleteNotANumber", {"--delete", "--max-delete=all", "SRC", "DST"}, "needs a number of entries"},
        UsageCase{"BackupDirEmpty", {"--backup-dir=", "SRC", "DST"}, "--backup-dir needs a folder"},
        UsageCase{"EmptySource", {"", "DST"}, "empty"},
        UsageCase{"MissingSource", {"MISSING", "DST"}, "does not exist"},
        UsageCase{"SourceIsAFile", {"FILE", "DST"}, "is not a folder"},
        UsageCase{"DestinationIsAFile", {"SRC", "FILE"}, "is not a folder"},
        UsageCase{"DestinationParentMissing", {"SRC", "NOPARENT"}, "parent folder"},
        UsageCase{"DestinationIsDanglingLink", {"SRC", "DANGLING"}, "link that points nowhere"},
        UsageCase{"SourcePathTooLong", {"LONGPATH", "DST"}, "too long for the system"},
        UsageCase{"DestinationNameTooLong", {"SRC", "LONGNAME"}, "too long for the system"},
        UsageCase{"ExcludeWithoutPattern", {"--exclude=", "SRC", "DST"}, "--exclude needs a pattern"},
        UsageCase{"ExcludeFromWithoutFile", {"SRC", "DST", "--exclude-from"}, "needs a value"},
        UsageCase{"ExcludeFromMissingFile", {"--exclude-from=MISSING", "SRC", "DST"}, "cannot read the filter file"},
        UsageCase{"ExcludeFromAFolder", {"--exclude-from", "SRC", "SRC", "DST"}, "a folder, not a file"},
        UsageCase{"IncludeThatNamesNothing", {"--include=/", "SRC", "DST"}, "--include=/: no name"}),
    [](const auto& row) { return std::string(row.param.name); });

// The bytes FF and FE never occur in valid UTF-8. The message must carry them unchanged, neither
// replaced nor escaped. dst exists, so the source alone is at fault.
TEST(UsageTest, MissingSourceWithNameThatIsNotUtf8) {
    TempTree tree;
    tree.MakeDir("dst");
    RunResult run = RunMirrorProgram({tree.Path("gone-\xFF\xFE"), tree.Path("dst")});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_NE(run.err.find("gone-\xFF\xFE does not exist"), std::string::npos) << run.Describe();
}

// Folder pairs that overlap: mirroring them would grow without end or
// purge the source.
struct OverlapCase {
    const char* name;
    // Both paths are relative to the tree's root; the test body joins them with tree.Path.
    const char* source;
    const char* dest;
};
void PrintTo(const OverlapCase& row, std::ostream* os) { *os << row.name; }


class OverlapTest : public ::testing::TestWithParam<OverlapCase> {};

// The links let a pair overlap although its path strings share no folder: link-to-top leads to
// top, which contains top/src. Comparing the text of the paths would miss that.
TEST_P(OverlapTest, RefusedBeforeAnythingIsWritten) {
    TempTree tree;
    tree.WriteFile("top/src/file", "data");
    tree.WriteFile("top/src/inner/keep", "keep");
    tree.MakeLink("top/src", "link-to-src");
    tree.MakeLink("top", "link-to-top");
    // Taken of the whole tree once the links exist, so a change on either side of the pair shows.
    const auto before = SnapshotTree(tree.Root());

    // With --delete an overlap let through would do visible damage. For SourceInsideDest, top/src
    // holds "file" and "inner" but the source holds only "keep", so a purge would remove the
    // source itself.
    RunResult run = RunMirrorProgram({"--delete", tree.Path(GetParam().source), tree.Path(GetParam().dest)});
    EXPECT_EQ(run.exitCode, 2) << run.Describe();
    EXPECT_FALSE(run.err.empty());
    EXPECT_EQ(run.out, "");

    const auto after = SnapshotTree(tree.Root());
    // Equal counts, together with each old path still being there, mean the set of paths is the
    // same. The ASSERT in the loop also keeps at() from throwing on a lost path.
    EXPECT_EQ(after.size(), before.size()) << "nothing was created or deleted";
    for (const auto& [path, info] : before) {
        ASSERT_TRUE(after.count(path)) << path;
        EXPECT_EQ(after.at(path).content, info.content) << path;
    }
}

// NewDestInsideSource names a folder that does not exist yet, so the overlap must be found without
// opening the destination.
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlapTest,
    ::testing::Values(OverlapCase{"SameFolder", "top/src", "top/src"},
                      OverlapCase{"DestInsideSource", "top/src", "top/src/inner"},
                      OverlapCase{"NewDestInsideSource", "top/src", "top/src/new-sub"},
                      OverlapCase{"SourceInsideDest", "top/src/inner", "top/src"},
                      OverlapCase{"SameThroughLink", "top/src", "link-to-src"},
                      OverlapCase{"DestInsideSourceThroughLink", "link-to-top", "top/src"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tessik::e2e
