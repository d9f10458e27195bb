// The order of a preview's and a dry run's actions: by path, name by name,
// a folder's entries right after it, actions of one path as they came.
#include <gtest/gtest.h>

#include "ui_logic/action_order.h"

namespace tessik {
namespace {

TEST(ActionOrderTest, PathBefore) {
    struct Case {
        const char* a;
        const char* b;
        bool before;
    };
    constexpr Case kCases[] = {
        {".", "a", true},            // the destination itself first
        {"a", ".", false},
        {".", ".", false},
        {"a", "a/file", true},       // a folder before its entries
        {"a/file", "a-b", true},     // ... and its entries before a name that merely extends it
        {"a-b", "a/file", false},
        {"a/z", "b", true},
        {"B", "a", true},            // bytes, as the file system has them
        {"z", "\xe5\x86\x99", true}, // UTF-8 after ASCII
        {"a/b", "a/b", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(PathBefore(c.a, c.b), c.before);
    }
    // A folder that waits for its entries (one deleted) comes after them,
    // still before the next name.
    EXPECT_FALSE(PathBefore("a", "a/file", true, false));
    EXPECT_TRUE(PathBefore("a/file", "a", false, true));
    EXPECT_TRUE(PathBefore("a", "a-b", true, false));
}

TEST(ActionOrderTest, SortKeepsTheOrderOfOnePath) {
    auto action = [](ActionKind kind, const char* path) {
        RunAction a;
        a.m_kind = kind;
        a.m_strPath = path;
        return a;
    };
    auto folder = [&](ActionKind kind, const char* path) {
        RunAction a = action(kind, path);
        a.m_bFolder = true;
        return a;
    };
    std::vector<RunAction> actions = {action(ActionKind::Copy, "b/x"),      action(ActionKind::Delete, "a-old"),
                                      folder(ActionKind::Delete, "a"),      action(ActionKind::Delete, "a/y"),
                                      folder(ActionKind::MakeFolder, "b"),  action(ActionKind::Delete, "b/x"),
                                      folder(ActionKind::MakeFolder, ".")};
    SortByPath(actions);
    std::vector<std::string> paths;
    for (const RunAction& a : actions) paths.push_back(a.m_strPath);
    EXPECT_EQ(paths, (std::vector<std::string>{".", "a/y", "a", "a-old", "b", "b/x", "b/x"}));
    EXPECT_EQ(actions[5].m_kind, ActionKind::Copy);  // as it came
    EXPECT_EQ(actions[6].m_kind, ActionKind::Delete);
}

}  // namespace
}  // namespace tessik
