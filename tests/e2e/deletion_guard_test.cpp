// The guard before large deletions: which purges are refused or asked
// about, and that a refused run writes nothing.
#include <ostream>
#include <gtest/gtest.h>

#include "support/temp_tree.h"
#include "support/mirror_process.h"
#include "support/tree_snapshot.h"

namespace tessik::e2e {
namespace {

using test::TempTree;

struct GuardCase {
    const char* name;
    int sourceFiles;        // of the destination's 40 files and 1 folder, the source keeps these
    std::vector<std::string> args;
    const char* typed;      // answered on a terminal; null: no terminal
    int exitCode;
    bool deletes;           // the purge went ahead
    const char* said;       // in what the program wrote to standard error
};

// Names the row in the test's name, the same in every build.
void PrintTo(const GuardCase& row, std::ostream* os) { *os << row.name; }

const GuardCase kGuardCases[] = {
    {"EmptySourceIsRefused", 0, {}, nullptr, 2, false, "The source folder is empty. The run would delete 41 of the 41 entries"},
    {"FewEntriesLeftAreRefused", 2, {}, nullptr, 2, false, "would delete 39 of the 41 entries"},
    {"HalfOrLessGoesAhead", 21, {}, nullptr, 0, true, ""},
    {"ForceGoesAhead", 2, {"--force"}, nullptr, 0, true, ""},
    {"MaxDeleteRefusesAboveIt", 21, {"--max-delete=19"}, nullptr, 2, false, "more than --max-delete=19"},
    {"MaxDeleteAtTheLimitGoesAhead", 21, {"--max-delete", "20"}, nullptr, 0, true, ""},
    {"MaxDeleteHoldsWithForce", 2, {"--force", "--max-delete=5"}, nullptr, 2, false, "more than --max-delete=5"},
    {"TerminalYesGoesAhead", 2, {"--on-error=ask"}, "y\n", 0, true, "Delete them?"},
    {"TerminalNoIsRefused", 2, {"--on-error=ask"}, "n\n", 2, false, "nothing was written"},
    {"SkipModeOnTerminalIsRefused", 2, {"--on-error=skip"}, "y\n", 2, false, "Give --force"},
    {"DryRunSaysARunWouldAsk", 2, {"--dry-run"}, nullptr, 0, false, "A run would ask first"},
    {"DryRunSaysARunWouldBeRefused", 21, {"--dry-run", "--max-delete=3"}, nullptr, 0, false,
     "A run would be refused: that is more than --max-delete=3"},
};

class DeletionGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(DeletionGuardTest, Decides) {
    const GuardCase& c = GetParam();
    TempTree tree;
    tree.MakeDir("src");
    // 40 files and one folder, each file dated so that the source's copy
    // is up to date: only the purge has work to do.
    tree.MakeDir("dst/folder");
    for (int i = 0; i < 40; ++i) {
        const std::string name = "f" + std::to_string(i);
        tree.WriteFile("dst/" + name, "x");
        if (i < c.sourceFiles) {
            tree.WriteFile("src/" + name, "x");
            tree.SetTimes("src/" + name, 1'000'000'000);
        }
    }
    const auto before = SnapshotTree(tree.Path("dst"));

    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--delete");
    args.push_back(tree.Path("src"));
    args.push_back(tree.Path("dst"));
    ProcessOptions options;
    if (c.typed != nullptr) {
        options.terminal = true;
        options.typeAfter = c.args[0] == std::string("--on-error=ask") ? "[y]es, [n]o: " : "";
        options.typed = c.typed;
    }
    RunResult run = RunMirrorProgram(args, options);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.Describe();
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.Describe();
    const auto after = SnapshotTree(tree.Path("dst"));
    if (c.deletes) {
        EXPECT_EQ(after.size(), static_cast<std::size_t>(c.sourceFiles)) << run.Describe();
    } else {
        EXPECT_EQ(after.size(), before.size()) << "a refused run deleted something";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletionGuardTest, ::testing::ValuesIn(kGuardCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace tessik::e2e
