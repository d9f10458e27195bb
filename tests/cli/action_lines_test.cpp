// The action lines of a dry run: held until the run ends, then sorted by
// path whatever order the workers planned in; --itemize's come at once.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/action_lines.h"

namespace tessik::cli {
namespace {

RunAction Action(ActionKind kind, const char* path, bool folder = false) {
    RunAction a;
    a.m_kind = kind;
    a.m_strPath = path;
    a.m_bFolder = folder;
    return a;
}

TEST(ActionLinesTest, DryRunLinesComeSortedAtTheEnd) {
    CActionLines lines(CActionLines::Order::ByPath);
    lines.Record(Action(ActionKind::Copy, "b/x"));
    lines.Record(Action(ActionKind::Delete, "old/f"));
    lines.Record(Action(ActionKind::MakeFolder, "b", true));
    lines.Record(Action(ActionKind::Copy, "a"));
    lines.Record(Action(ActionKind::Delete, "old", true));
    EXPECT_TRUE(lines.Take().empty());  // nothing before the end
    lines.End();
    EXPECT_EQ(lines.Take(), (std::vector<std::string>{"copy a", "mkdir b/", "copy b/x", "delete old/f", "delete old/"}));
    EXPECT_TRUE(lines.Take().empty());
}

TEST(ActionLinesTest, ItemizedLinesComeAsTaken) {
    CActionLines lines;
    lines.Record(Action(ActionKind::Copy, "b"));
    lines.Record(Action(ActionKind::Copy, "a"));
    EXPECT_EQ(lines.Take(), (std::vector<std::string>{"copy b", "copy a"}));
    lines.End();
    EXPECT_TRUE(lines.Take().empty());
}

}  // namespace
}  // namespace tessik::cli
