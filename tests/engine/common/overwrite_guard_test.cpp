// The guard before mass overwrites, from a plan's sums alone.
#include "engine/overwrite_guard.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tessik {
namespace {

// Checks the rules that decide whether a plan would overwrite suspiciously much and what the
// likely cause is. The tests take the parts in turn: whether a time difference is a whole-hour
// shift, how a plan's totals become a verdict and a cause, and whether a sample's bytes look
// random. The totals are filled in by hand, so shifted and sampled counts are given here rather
// than measured from files.
TEST(OverwriteGuard, WholeHourShifts) {
    struct Row {
        std::int64_t seconds;
        bool shift;
    };
    // Both signs count, up to 14 hours inclusive; zero is no shift, and one second over the hour
    // is already too much.
    for (const Row row : {Row{3600, true}, Row{-3600, true}, Row{14 * 3600, true}, Row{-14 * 3600, true},
                          Row{15 * 3600, false}, Row{0, false}, Row{3601, false}, Row{1800, false}}) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(IsWholeHourShift(row.seconds), row.shift);
    }
}

TEST(OverwriteGuard, LargeOverwriteAndItsCause) {
    struct Row {
        const char* name;
        ActionTotals plan;
        bool large;
        ChangeCause cause;
    };
    auto plan = [](std::int64_t updates, std::int64_t destFiles) {
        ActionTotals t;
        t.m_nFilesToUpdate = updates;
        t.m_nDestFiles = destFiles;
        return t;
    };
    ActionTotals shifted = plan(20, 30);
    shifted.m_nHourShifted = 20;
    // 19 of 20 updates shifted: a single update with another kind of change is enough to drop the
    // hour shift as the cause.
    ActionTotals mostlyShifted = plan(20, 30);
    mostlyShifted.m_nHourShifted = 19;
    ActionTotals random = plan(20, 30);
    random.m_nSampled = 20;
    // 11 of 20 samples is just over half; the 10 of 20 below is exactly half and names no cause.
    random.m_nLookRandom = 11;
    ActionTotals fewRandom = plan(20, 30);
    fewRandom.m_nSampled = 20;
    fewRandom.m_nLookRandom = 10;
    // Creates files and updates none, so the plan is not a large overwrite, yet the new extensions
    // still give a cause.
    ActionTotals renamed;
    renamed.m_nFilesToCreate = 30;
    renamed.m_nNewExtension = 30;
    // The share must exceed half: 15 of 30 is not large, 16 of 30 is. Ten of ten is not either, so
    // a small count is let through whatever its share.
    const Row rows[] = {
        {"HalfIsNotMost", plan(15, 30), false, ChangeCause::None},
        {"MoreThanHalf", plan(16, 30), true, ChangeCause::None},
        {"AHandfulNever", plan(10, 10), false, ChangeCause::None},
        {"EveryUpdateShifted", shifted, true, ChangeCause::HourShift},
        {"OneNotShifted", mostlyShifted, true, ChangeCause::None},
        {"MostLookRandom", random, true, ChangeCause::LooksEncrypted},
        {"HalfLookRandom", fewRandom, true, ChangeCause::None},
        {"NewExtensions", renamed, false, ChangeCause::LooksEncrypted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsLargeOverwrite(row.plan), row.large);
        EXPECT_EQ(CauseOfChanges(row.plan), row.cause);
        EXPECT_EQ(ChangeCauseText(row.plan).empty(), row.cause == ChangeCause::None);
    }
}

TEST(OverwriteGuard, RandomLookingSamples) {
    // The fixed seed yields the same bytes on each run, so the verdict cannot vary.
    std::mt19937 engine(3);
    std::string random(4096, '\0');
    for (char& c : random) c = static_cast<char>(engine() & 0xFF);
    std::string text;
    while (text.size() < 4096) text += "The quick brown fox jumps over the lazy dog, again and again. ";
    const auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    EXPECT_TRUE(LooksRandom(bytes(random), random.size()));
    EXPECT_TRUE(LooksRandom(bytes(random), 1024));
    EXPECT_FALSE(LooksRandom(bytes(random), 1000));  // too short to tell
    EXPECT_FALSE(LooksRandom(bytes(text), text.size()));
    // The temporary string lives until the call has returned, so the pointer into it stays valid.
    EXPECT_FALSE(LooksRandom(bytes(std::string(4096, 'x')), 4096));
}

}  // namespace
}  // namespace tessik
