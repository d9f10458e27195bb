// A preview's list as text: the actions a plan records, sorted by path
// whatever order the workers recorded them in, each with its word, path and
// size, then the entries passed over, then how many were not kept.
#include <string>

#include <gtest/gtest.h>

#include "ui_logic/action_list.h"
#include "ui_logic/plan_list.h"

namespace tessik {
namespace {

TEST(PlanListTest, ListsEachActionSortedByPath) {
    CActionList list;
    // As two workers might record them.
    list.Record({ActionKind::Copy, "b/two", false, 20, {}, {}});
    list.Record({ActionKind::MakeFolder, "b", true, 0, {}, {}});
    list.Record({ActionKind::Delete, "a-old", true, 0, {}, {}});
    list.Record({ActionKind::Update, "a", false, 7, {}, {}});
    list.Record({ActionKind::Backup, "c", false, 3, "c.1", {}});
    list.Record({ActionKind::Move, "d/new", false, 5, {}, "old"});
    RunReport plan;
    plan.m_specialFiles = {"/src/fifo"};
    PlanListWords words;
    words.m_fnKind = [](ActionKind kind) { return "k" + std::to_string(static_cast<int>(kind)); };
    words.m_fnNotListed = [](std::int64_t n) { return "+" + std::to_string(n); };
    const std::string text = PlanListText(plan, list.Actions(), 2, "/src", words);
    EXPECT_EQ(text,
              "k2  a  (7)\n"
              "k4  a-old/\n"
              "k0  b/\n"
              "k1  b/two  (20)\n"
              "k5  c \u2192 c.1  (3)\n"
              "k7  old \u2192 d/new\n"
              "k6  fifo\n"
              "+2");
    EXPECT_EQ(PlanListText(RunReport{}, {}, 0, "/src", words), "");
}

}  // namespace
}  // namespace tessik
