// The end of a run as both windows show it: the kind of ending, the bars
// that fill only for a run that went to its end, counters that never go
// down, and the end-of-run line with what the run deleted, moved and passed
// over.
#include <gtest/gtest.h>

#include "ui_logic/progress_view.h"
#include "ui_logic/run_end.h"

namespace tessik {
namespace {

// Checks what FinishedView makes of a run's end from four inputs: the report, whether the user
// asked for a stop, the final progress snapshot and, when there is one, the snapshot last shown.
// The report decides the kind of ending, and that kind decides the heading and whether the bars
// fill. Each counter is the largest value known, while bytes and time come from the final
// snapshot. Report and Progress build these inputs, and the last test replaces the wording through
// RunEndPhrases.
RunReport Report(RunEnd end, std::int32_t checked, std::int32_t toCopy, std::int32_t copied) {
    RunReport r;
    r.m_end = end;
    r.m_nChecked = checked;
    r.m_nToCopy = toCopy;
    r.m_nCopied = copied;
    return r;
}

ProgressSnapshot Progress(std::int32_t checked, std::int32_t toCopy, std::int32_t copied, BarValue total) {
    ProgressSnapshot p;
    p.m_nChecked = checked;
    p.m_nToCopy = toCopy;
    p.m_nCopied = copied;
    p.m_total = total;
    p.m_file = {64, 16};
    // 659554304 bytes are 629 times 1048576, hence "629.0 MB" in the expected lines, and the 63
    // seconds below read as 1:03.
    p.m_nBytesCopied = 659554304;
    p.m_nElapsedSeconds = 63;
    return p;
}

TEST(RunEndTest, EachEndingsDisplay) {
    struct Case {
        const char* name;
        RunReport report;
        bool stopAskedByUser;
        const char* line;
        bool barsFull;
    };
    // Both sources count as passed over: 2 from the questions and 1 special file give the 3 in the
    // line. The heading changes, yet the bars still fill, because the run went to its end.
    RunReport passedOver = Report(RunEnd::Completed, 100, 0, 0);
    passedOver.m_nPassedOver = 2;
    passedOver.m_specialFiles = {"/src/fifo"};
    RunReport purged = Report(RunEnd::Completed, 100, 0, 0);
    // Files and folders are told as one number, 88 + 3 = 91 deleted. Counts that are zero, as in
    // the plain finished case, are left out of the line.
    purged.m_totals.m_nFilesToDelete = 88;
    purged.m_totals.m_nFoldersToDelete = 3;
    purged.m_totals.m_nMovedToBackup = 4;
    RunReport threadFailed = Report(RunEnd::Stopped, 0, 0, 0);
    // A thread error outweighs the user's stop: the case passes true for the stop and still
    // expects "Ended by a failure".
    threadFailed.m_strThreadError = "cannot start the copy thread";
    const Case kCases[] = {
        {"finished", Report(RunEnd::Completed, 20003, 20003, 20003), false,
         "Finished: 20003 checked, 20003 to copy, 20003 copied\n629.0 MB copied in 1:03", true},
        {"deletions and moves told", purged, false,
         "Finished: 100 checked, 0 to copy, 0 copied\n91 deleted, 4 moved to the backup folder, 629.0 MB copied in 1:03",
         true},
        {"passed over: at a question and a FIFO", passedOver, false,
         "Finished, but some items were left out: 100 checked, 0 to copy, 0 copied\n3 passed over, 629.0 MB copied in "
         "1:03",
         true},
        {"a stop that came after the end", Report(RunEnd::Completed, 5, 5, 5), true,
         "Finished: 5 checked, 5 to copy, 5 copied\n629.0 MB copied in 1:03", true},
        {"stopped by the user", Report(RunEnd::Stopped, 16600, 16600, 16000), true,
         "Stopped by the user: 16600 checked, 16600 to copy, 16000 copied\n629.0 MB copied in 1:03", false},
        {"an answer that ends the run", Report(RunEnd::Stopped, 7, 7, 3), false,
         "Ended by a failure: 7 checked, 7 to copy, 3 copied\n629.0 MB copied in 1:03", false},
        {"a thread that did not start, with a stop asked", threadFailed, true,
         "Ended by a failure: 0 checked, 0 to copy, 0 copied\n629.0 MB copied in 1:03", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The snapshot's counters are 0, so the numbers in the line can only come from the report.
        // Its total bar stands at 600 of 1000, which tells a bar left as it was from one that was
        // filled.
        const ProgressSnapshot final = Progress(0, 0, 0, {1000, 600});
        const EndView v = FinishedView(c.report, c.stopAskedByUser, final, nullptr);
        EXPECT_EQ(v.m_strLine, c.line);
        EXPECT_TRUE(v.m_strRemain.empty());
        const BarValue full{kBarRangeIdle, kBarRangeIdle};
        EXPECT_EQ(v.m_total, (c.barsFull ? full : BarValue{1000, 600}));
        EXPECT_EQ(v.m_file, (c.barsFull ? full : BarValue{64, 16}));
    }
}

TEST(RunEndTest, CountersNeverGoDownAtTheEnd) {
    // The last tick showed more than the report counts (20003 checked
    // became 19845 at a stop); the end shows the larger of each.
    const RunReport report = Report(RunEnd::Stopped, 19845, 19000, 16600);
    // The larger value is taken counter by counter, not from one source as a whole: checked comes
    // from this snapshot, while to copy and copied come from the report.
    const ProgressSnapshot shown = Progress(20003, 18000, 16000, {10, 5});
    const ProgressSnapshot final = Progress(19845, 19000, 16600, {10, 6});
    const EndView v = FinishedView(report, true, final, &shown);
    EXPECT_EQ(v.m_strChecked, "20003");
    EXPECT_EQ(v.m_strToCopy, "19000");
    EXPECT_EQ(v.m_strCopied, "16600");
    // The facts behind the line carry the raised count too, so the line and the counter boxes
    // agree. The bar follows the final snapshot, 6 of 10, and not the 5 last shown.
    EXPECT_EQ(v.m_facts.m_nChecked, 20003);
    EXPECT_EQ(v.m_total, (BarValue{10, 6}));
}

TEST(RunEndTest, WindowsWordTheLineThemselves) {
    RunEndPhrases phrases;
    // Default facts, with nothing passed over, must give the kind Finished; for another kind the
    // heading would be "?" and the comparison would fail.
    phrases.m_fnHeading = [](RunEndKind kind) { return kind == RunEndKind::Finished ? "完了" : "?"; };
    phrases.m_fnCounts = [](const RunEndFacts& f) { return "チェック " + std::to_string(f.m_nChecked); };
    phrases.m_fnWork = [](const RunEndFacts& f) { return "削除 " + std::to_string(f.m_nDeleted); };
    RunEndFacts facts;
    facts.m_nChecked = 4;
    facts.m_nDeleted = 2;
    EXPECT_EQ(RunEndLineText(facts, phrases), "完了: チェック 4\n削除 2");
}

}  // namespace
}  // namespace tessik
