// The windows' run records: each real run of the window logic leaves one,
// its end line gets the link, "Last runs..." finds a pair's records newest
// first, and the notice comes for a long or troubled run while the window
// is not active, and not otherwise.
#include "ui_logic/run_records.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/record_store.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"
#include "support/woken_wait.h"
#include "ui_logic/mirror_logic.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;

// The logic takes its path comparison from its caller. Byte equality is enough here, because both
// sides of a pair are spelled by m_tree.Path.
bool SamePathExact(std::string_view a, std::string_view b) { return a == b; }

// Stands in for the window and keeps what the logic shows, so a test can read it once the run is
// over. The overrides with empty bodies are calls these tests draw nothing from.
class NoticeView : public IMirrorView {
public:
    void ShowProgress(const ProgressView&) override {}
    void ShowEnd(const EndView& view) override { m_strLine = view.m_strLine; }
    void ShowRecentLists(const RecentList&, const RecentList&, bool) override {}
    void SetCopyEnabled(bool) override {}
    void StartProgressTimer() override {}
    void StopProgressTimer() override {}
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    void ShowReport(const std::string&, const std::string&) override {}
    bool AskOkCancel(const std::string&) override { return true; }
    // Waits on the same m_wait that WakeWait wakes and that RunToEnd hands to TickUntilFinished,
    // so one wake serves both kinds of waiting.
    void WaitUntil(const std::function<bool()>& done) override { m_wait.WaitUntil(done); }
    void WakeWait() override { m_wait.Wake(); }
    void EndDialog() override {}
    // Each call adds a link, an empty path included, so m_links.size() counts the calls. The
    // warning is only the latest one.
    void ShowRecordLink(const std::string& path, const std::string& warning) override {
        m_links.push_back(path);
        m_strWarning = warning;
    }
    bool IsActiveWindow() const override { return m_bActive; }
    void ShowNotice(const RunNotice& notice) override { m_notices.push_back(notice); }

    bool m_bActive = true;
    std::string m_strLine;
    std::string m_strWarning;
    std::vector<std::string> m_links;
    std::vector<std::string> m_messages;
    std::vector<RunNotice> m_notices;
    test::WokenWait m_wait;
};

// Reads come back empty and writes are dropped, so no remembered folders pass from one run or test
// to another.
class MapStore : public IRecentStore {
public:
    std::string Read(const char*, int) override { return {}; }
    void Write(const char*, int, const std::string&) override {}
};

class RunRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_logic = std::make_unique<CMirrorLogic>(m_view, m_store, m_prompt, SamePathExact);
        m_logic->SetStartPauseMillis(0);
        m_logic->SetJobs(1);
        // The folder is only named here, not made, which lets a test put something else in its
        // place. It lies in the test's own tree, so ListRecords sees this test's records and no
        // others.
        m_logic->m_record.m_strRunsFolder = m_tree.Path("runs");
        m_logic->m_record.m_strProgram = "test window";
    }
    void TearDown() override {
        // A failed ASSERT in RunToEnd can leave its run open. It has to be stopped while the view
        // and the prompt it uses still exist.
        if (m_logic->IsRunOpen()) m_logic->StopAndWait();
    }
    CopyRequest Request() const { return {m_tree.Path("src"), m_tree.Path("dst")}; }
    // Starts a run of the pair and ticks as the timer would until it is finished.
    void RunToEnd(const CopyRequest& request) {
        // The run must have started before the ticks make sense; any other outcome ends the helper
        // here.
        ASSERT_EQ(m_logic->OnCopyClicked(request), CopyOutcome::Started);
        ASSERT_TRUE(test::TickUntilFinished(*m_logic, m_view.m_wait));
    }

    test::TempTree m_tree;
    NoticeView m_view;
    MapStore m_store;
    test::ScriptedPrompt m_prompt{{}, PromptAnswer::Ok};
    // Declared last and so destroyed first: the logic is built on the view, the store and the
    // prompt above.
    std::unique_ptr<CMirrorLogic> m_logic;
};

TEST_F(RunRecordsTest, EachRunLeavesItsRecordAndTheEndLineItsLink) {
    m_tree.WriteFile("src/a.txt", "a");
    RunToEnd(Request());
    // Checked with ASSERT because the next line indexes the vector.
    ASSERT_EQ(m_view.m_links.size(), 1u);
    const std::string path = m_view.m_links[0];
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(m_view.m_strWarning, "");
    EXPECT_EQ(path, m_logic->m_record.LastPath());
    const std::string text = ReadRecordText(path).value_or("");
    // The line breaks at both ends make this match a whole line, not a part of a longer one.
    EXPECT_NE(text.find("\ncopy a.txt\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Program:      test window\n"), std::string::npos) << text;
    EXPECT_NE(text.find("End of record."), std::string::npos) << text;

    // A preview writes no record.
    ASSERT_TRUE(m_logic->PlanRun(Request(), nullptr));
    // Still the one record of the run above.
    EXPECT_EQ(ListRecords(m_tree.Path("runs")).size(), 1u);
}

TEST_F(RunRecordsTest, ARecordThatCannotBeWrittenIsToldOnTheEndLineAndTheRunGoesOn) {
    // A plain file holds the folder's name, so no record can be created below it.
    m_tree.WriteFile("runs", "a file where the runs folder should be");
    m_tree.WriteFile("src/a.txt", "a");
    RunToEnd(Request());
    ASSERT_EQ(m_view.m_links.size(), 1u);
    // The link call still comes, with an empty path, and the reason travels in the warning.
    EXPECT_EQ(m_view.m_links[0], "");
    EXPECT_NE(m_view.m_strWarning.find("cannot be written"), std::string::npos) << m_view.m_strWarning;
    // The copy itself is done, and no message box interrupts it.
    EXPECT_EQ(m_tree.ReadFile("dst/a.txt"), "a");
    EXPECT_TRUE(m_view.m_messages.empty());
}

TEST_F(RunRecordsTest, LastRunsAreThePairsOwnNewestFirst) {
    m_tree.WriteFile("src/a.txt", "a");
    // An empty source: its run has nothing to copy but still leaves a record, with the same
    // destination and another source.
    m_tree.MakeDir("other");
    RunToEnd(Request());
    // Placed between the pair's two runs, so a list that matched by destination alone would hold
    // three entries instead of two.
    RunToEnd({m_tree.Path("other"), m_tree.Path("dst")});
    m_tree.WriteFile("src/b.txt", "b");
    RunToEnd(Request());
    // Taken right after the third run, as LastPath follows the latest one.
    const std::string newest = m_logic->m_record.LastPath();

    const std::vector<RecordListing> runs = m_logic->LastRuns(m_tree.Path("src"), m_tree.Path("dst"));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].m_strTextPath, newest);
    EXPECT_TRUE(runs[0].m_bFinished);
    EXPECT_EQ(runs[0].m_strOutcome, "finished");
    EXPECT_NE(runs[1].m_strTextPath, newest);
    EXPECT_EQ(m_logic->LastRuns(m_tree.Path("other"), m_tree.Path("dst")).size(), 1u);
    // Source and destination are not interchangeable: the swapped pair has no runs.
    EXPECT_TRUE(m_logic->LastRuns(m_tree.Path("dst"), m_tree.Path("src")).empty());
}

TEST_F(RunRecordsTest, TheNoticeComesForALongOrTroubledRunWhileTheWindowIsNotActive) {
    struct Case {
        const char* name;
        bool active;
        int noticeAfter;  // seconds; -1 makes every run count as long
        bool passOver;
        bool noticed;
    };
    // With 30 seconds a one-file copy stays short, so only the passed-over entry can bring the
    // notice; with -1 even a run of 0 seconds counts as long. The last two cases show that an
    // active window holds the notice back for either reason.
    const Case cases[] = {
        {"a short clean run", false, 30, false, false},
        {"a long run", false, -1, false, true},
        {"a run that passed something over", false, 30, true, true},
        {"a long run in the active window", true, -1, false, false},
        {"a troubled run in the active window", true, 30, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both trees go before each case, so a.txt is copied afresh and the FIFO of the third case
        // does not make the fourth one troubled.
        test::RemoveTreeForce(m_tree.Path("src"));
        test::RemoveTreeForce(m_tree.Path("dst"));
        m_tree.WriteFile("src/a.txt", "a");
        // The run leaves a FIFO out instead of copying it, which is the trouble wanted here.
        if (c.passOver) m_tree.MakeFifo("src/fifo");
        m_view.m_bActive = c.active;
        // The view lives through all the cases, so an earlier notice would be counted again.
        m_view.m_notices.clear();
        m_logic->m_nNoticeAfterSeconds = c.noticeAfter;
        RunToEnd(Request());
        ASSERT_EQ(m_view.m_notices.size(), c.noticed ? 1u : 0u);
        if (!c.noticed) continue;
        const RunNotice& notice = m_view.m_notices[0];
        EXPECT_EQ(notice.m_strRecordPath, m_logic->m_record.LastPath());
        EXPECT_EQ(notice.m_strTitle, c.passOver ? "Tessik: Finished, but some items were left out" : "Tessik: Finished");
        // The body's second line is the end line the view was shown, so notice and window must
        // tell the same result.
        EXPECT_EQ(notice.m_strBody, m_tree.Path("src") + " \xE2\x86\x92 " + m_tree.Path("dst") + "\n" + m_view.m_strLine);
    }
}

}  // namespace
}  // namespace tessik
