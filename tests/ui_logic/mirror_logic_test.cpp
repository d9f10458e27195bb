// The main window's logic on real temporary trees, through a view that
// records what it is told: "COPY" with an empty field or overlapping
// folders, a whole run, "EXIT" when idle and during a run, the close box
// during a run, a prompt answered while the run finishes, the recent lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <dirent.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

#include "support/scripted_prompt.h"
#include "support/woken_wait.h"
#include "support/temp_tree.h"
#include "platform/folder_lock.h"
#include "support/permission_override.h"
#include "ui_logic/control_ids.h"
#include "ui_logic/mirror_logic.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;

class RecordingView : public IMirrorView {
public:
    void ShowProgress(const ProgressView& view) override {
        m_events.push_back("progress");
        m_progress = view;
    }
    void ShowEnd(const EndView& view) override {
        m_events.push_back("end");
        m_end = view;
    }
    void ClearRunEnd() override { m_events.push_back("clear line"); }
    void ShowRecentLists(const RecentList& source, const RecentList& dest, bool selectFirst) override {
        m_events.push_back(selectFirst ? "lists+select" : "lists");
        m_source = source;
        m_dest = dest;
    }
    void SetCopyEnabled(bool enabled) override {
        m_events.push_back(enabled ? "copy on" : "copy off");
        m_bCopyEnabled = enabled;
    }
    void StartProgressTimer() override {
        m_events.push_back("timer on");
        m_bTimer = true;
    }
    void StopProgressTimer() override {
        if (m_bTimer) m_events.push_back("timer off");
        m_bTimer = false;
    }
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    bool AskOkCancel(const std::string& text) override {
        m_questions.push_back(text);
        return m_bAnswerOk;
    }
    void RunFinished(const RunReport& report, bool stopAskedByUser) override {
        m_events.push_back("finished");
        m_finished = report.m_end;
        m_bUserStop = stopAskedByUser;
    }
    void WaitUntil(const std::function<bool()>& done) override {
        m_events.push_back("wait");
        if (m_fnDuringWait) m_fnDuringWait();
        m_wait.WaitUntil(done);
    }
    void WakeWait() override { m_wait.Wake(); }
    void EndDialog() override { m_events.push_back("end dialog"); }

    std::vector<std::string> m_events;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_questions;  // OK/Cancel questions
    bool m_bAnswerOk = false;
    RunEnd m_finished = RunEnd::Completed;
    bool m_bUserStop = false;
    ProgressView m_progress;
    EndView m_end;
    RecentList m_source, m_dest;
    bool m_bCopyEnabled = true;
    bool m_bTimer = false;
    std::function<void()> m_fnDuringWait;  // what the user does while the window waits
    test::WokenWait m_wait;
};

class MapStore : public IRecentStore {
public:
    std::string Read(const char* section, int index) override {
        auto it = m_values.find({section, index});
        return it == m_values.end() ? std::string() : it->second;
    }
    void Write(const char* section, int index, const std::string& value) override {
        m_values[{section, index}] = value;
    }
    std::map<std::pair<std::string, int>, std::string> m_values;
};

// A prompt whose answer the test gives, from its own thread, when it likes.
class HeldPrompt : public IPrompt {
public:
    PromptAnswer Ask(const Question& question) override {
        std::unique_lock lock(m_lock);
        m_questions.push_back({question.m_strText, question.m_buttons, question.m_kind, question.m_strPath});
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_answer.has_value(); });
        const PromptAnswer answer = *m_answer;
        m_answer.reset();
        return answer;
    }
    bool WaitForQuestion(std::size_t count) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, 20s, [&] { return m_questions.size() >= count; });
    }
    void Answer(PromptAnswer answer) {
        std::lock_guard lock(m_lock);
        m_answer = answer;
        m_changed.notify_all();
    }
    std::vector<test::ScriptedPrompt::Question> Questions() {
        std::lock_guard lock(m_lock);
        return m_questions;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<test::ScriptedPrompt::Question> m_questions;
    std::optional<PromptAnswer> m_answer;
};

class MirrorLogicTest : public ::testing::Test {
protected:
    void Make(IPrompt& prompt) {
        m_logic = std::make_unique<CMirrorLogic>(m_view, m_store, prompt, SamePathExact);
        m_logic->SetStartPauseMillis(0);
        // One worker: the questions then come in the order the steps expect,
        // none of a second file cut short by a stop.
        m_logic->SetJobs(1);
        m_logic->LoadRecentPaths();
    }
    void TearDown() override {
        if (m_logic && m_logic->IsRunOpen()) m_logic->StopAndWait();
    }
    CopyRequest Request(const std::string& source, const std::string& dest) {
        return {source.empty() ? "" : m_tree.Path(source), dest.empty() ? "" : m_tree.Path(dest)};
    }
    bool TickUntilFinished() { return test::TickUntilFinished(*m_logic, m_view.m_wait); }

    test::TempTree m_tree;
    RecordingView m_view;
    MapStore m_store;
    test::ScriptedPrompt m_prompt{{}, PromptAnswer::Ok};
    std::unique_ptr<CMirrorLogic> m_logic;
};

TEST_F(MirrorLogicTest, CopyWithAnEmptyFieldChangesNothing) {
    Make(m_prompt);
    m_tree.WriteFile("src/a", "a");
    const std::pair<const char*, const char*> fields[] = {{"", "dst"}, {"src", ""}, {"", ""}};
    for (auto [source, dest] : fields) {
        SCOPED_TRACE(std::string(source) + "|" + dest);
        m_view.m_events.clear();
        EXPECT_EQ(m_logic->OnCopyClicked(Request(source, dest)), CopyOutcome::EmptyField);
        EXPECT_TRUE(m_view.m_events.empty());
        EXPECT_FALSE(m_logic->IsRunOpen());
        EXPECT_TRUE(m_logic->Engine().IsStopped());
        EXPECT_FALSE(m_tree.Exists("dst"));
        EXPECT_TRUE(m_store.m_values.empty());
    }
}

TEST_F(MirrorLogicTest, OverlappingFoldersAreRefusedWithAMessage) {
    Make(m_prompt);
    m_tree.WriteFile("src/inner/a", "a");
    const std::pair<const char*, const char*> pairs[] = {
        {"src", "src"}, {"src", "src/inner"}, {"src/inner", "src"}};
    for (auto [source, dest] : pairs) {
        SCOPED_TRACE(std::string(source) + " -> " + dest);
        m_view.m_events.clear();
        m_view.m_messages.clear();
        EXPECT_EQ(m_logic->OnCopyClicked(Request(source, dest)), CopyOutcome::Refused);
        EXPECT_EQ(m_view.m_messages.size(), 1u);
        // Nothing shown but the last run's line cleared.
        EXPECT_EQ(m_view.m_events, std::vector<std::string>{"clear line"});
        EXPECT_FALSE(m_logic->IsRunOpen());
    }
}

TEST_F(MirrorLogicTest, DestinationAnotherRunHoldsIsRefusedUntilItLetsGo) {
    Make(m_prompt);
    m_tree.WriteFile("src/a", "a");
    m_tree.MakeDir("dst");
    CFolderLock other;  // the lock of a run of tessik-mirror or of another window
    ASSERT_EQ(other.TryLock(m_tree.Path("dst")), FolderLockResult::Locked);
    EXPECT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Refused);
    ASSERT_EQ(m_view.m_messages.size(), 1u);
    EXPECT_NE(m_view.m_messages[0].find("Another run is mirroring into " + m_tree.Path("dst")), std::string::npos);
    EXPECT_FALSE(m_logic->IsRunOpen());
    EXPECT_FALSE(m_tree.Exists("dst/a"));

    other.Unlock();
    ASSERT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Started);
    EXPECT_EQ(other.TryLock(m_tree.Path("dst")), FolderLockResult::Busy);  // the run holds it now
    ASSERT_TRUE(TickUntilFinished());
    EXPECT_EQ(m_tree.ReadFile("dst/a"), "a");
    EXPECT_EQ(other.TryLock(m_tree.Path("dst")), FolderLockResult::Locked);  // and let go at its end
}

TEST_F(MirrorLogicTest, WholeRunEndsWithFullBarsAndCopyEnabled) {
    Make(m_prompt);
    m_tree.WriteFile("src/a.txt", "alpha");
    m_tree.WriteFile("src/sub/b.txt", "beta");
    ASSERT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Started);
    // The steps of "COPY" in order: the last run's line cleared, start
    // display, lists, timer, "COPY" off.
    EXPECT_EQ(m_view.m_events, (std::vector<std::string>{"lists", "clear line", "progress", "lists+select",
                                                          "timer on", "copy off"}));
    EXPECT_EQ(m_view.m_progress, StartView(m_tree.Path("dst")));
    EXPECT_TRUE(m_logic->IsRunOpen());
    // "COPY" again during the run: nothing.
    EXPECT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Ignored);

    ASSERT_TRUE(TickUntilFinished());
    EXPECT_EQ(m_view.m_end.m_strChecked, "2");
    EXPECT_EQ(m_view.m_end.m_strToCopy, "2");
    EXPECT_EQ(m_view.m_end.m_strCopied, "2");
    EXPECT_EQ(m_view.m_end.m_total, (BarView{kBarRangeIdle, kBarRangeIdle}));
    EXPECT_EQ(m_view.m_end.m_file, (BarView{kBarRangeIdle, kBarRangeIdle}));
    EXPECT_TRUE(m_view.m_bCopyEnabled);
    EXPECT_FALSE(m_view.m_bTimer);
    EXPECT_EQ(m_tree.ReadFile("dst/sub/b.txt"), "beta");
    EXPECT_TRUE(m_view.m_messages.empty());
    const std::vector<std::string> tail(m_view.m_events.end() - 3, m_view.m_events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"end", "copy on", "finished"}));
    EXPECT_EQ(m_view.m_finished, RunEnd::Completed);
    EXPECT_FALSE(m_view.m_bUserStop);

    // The pair was stored and shown; the store holds all twenty entries.
    EXPECT_EQ(m_view.m_source[0], m_tree.Path("src"));
    EXPECT_EQ(m_view.m_dest[0], m_tree.Path("dst"));
    EXPECT_EQ(m_store.m_values.size(), std::size_t(2 * kRecentCount));
    EXPECT_EQ(m_store.Read(kDestSection, 0), m_tree.Path("dst"));
    EXPECT_EQ(m_store.Read(kDestSection, 1), "");
}

// Each way a run can end, as the end display shows it: full bars only for
// a run that went to its end, the remaining time cleared, the line's kind.
TEST_F(MirrorLogicTest, EachEndingLooksLikeWhatItWas) {
    struct Case {
        const char* name;
        bool pressExit;        // "EXIT" while the question is open
        PromptAnswer answer;   // to the question about the unreadable file
        RunEndKind kind;
        const char* heading;
        bool barsFull;
    };
    const Case kCases[] = {
        {"finished, an item passed over", false, PromptAnswer::Ignore, RunEndKind::FinishedLeavingOut,
         "Finished, but some items were left out: ", true},
        {"stopped by the user", true, PromptAnswer::Ignore, RunEndKind::StoppedByUser, "Stopped by the user: ",
         false},
        {"ended by a failure", false, PromptAnswer::Abort, RunEndKind::EndedByFailure, "Ended by a failure: ",
         false},
    };
    test::ScopedNoPermissionOverride noOverride;
    m_tree.WriteFile("src/a", std::string(1000, 'a'));
    m_tree.WriteFile("src/locked", "x", 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        HeldPrompt held;
        m_view = RecordingView();
        Make(held);
        std::filesystem::remove_all(m_tree.Path("dst"));
        ASSERT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Started);
        ASSERT_TRUE(held.WaitForQuestion(1));
        // The question may come before the scan has counted the other file;
        // what the end must keep is what the window showed.
        // A tick at once and at each end of a thread: the scan thread's end
        // comes after it counted both.
        ASSERT_TRUE(m_view.m_wait.WaitUntil([&] {
            m_logic->OnProgressTimer();
            return m_view.m_progress.m_strChecked == "2";
        }));
        if (c.pressExit) m_logic->OnExitClicked();
        held.Answer(c.answer);
        ASSERT_TRUE(TickUntilFinished());
        const EndView& end = m_view.m_end;
        EXPECT_EQ(end.m_facts.m_kind, c.kind);
        EXPECT_EQ(end.m_strLine.rfind(c.heading, 0), 0u) << end.m_strLine;
        EXPECT_NE(end.m_strLine.find('\n'), std::string::npos) << end.m_strLine;
        EXPECT_TRUE(end.m_strRemain.empty());
        const BarView full{kBarRangeIdle, kBarRangeIdle};
        EXPECT_EQ(end.m_total == full, c.barsFull) << end.m_total.m_nPos << " of " << end.m_total.m_nRange;
        if (!c.barsFull) {
            // Where the run stopped: the unreadable file was never copied.
            EXPECT_LT(end.m_total.m_nPos, end.m_total.m_nRange);
        }
        EXPECT_EQ(end.m_strChecked, "2");
        m_logic.reset();
    }
}

TEST_F(MirrorLogicTest, RecentListsComeFromTheStoreAndKeepTheNewestPair) {
    m_store.Write(kSourceSection, 0, "/old-src");
    m_store.Write(kDestSection, 2, "/old-dst");
    Make(m_prompt);
    EXPECT_EQ(m_view.m_events, std::vector<std::string>{"lists"});
    EXPECT_EQ(m_view.m_source[0], "/old-src");
    EXPECT_EQ(m_view.m_dest[2], "/old-dst");

    m_tree.WriteFile("src/a", "a");
    ASSERT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Started);
    ASSERT_TRUE(TickUntilFinished());
    ASSERT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Started);
    ASSERT_TRUE(TickUntilFinished());
    EXPECT_EQ(m_store.Read(kSourceSection, 0), m_tree.Path("src"));
    EXPECT_EQ(m_store.Read(kSourceSection, 1), "/old-src");
    EXPECT_EQ(m_store.Read(kSourceSection, 2), "");
    EXPECT_EQ(m_store.Read(kDestSection, 3), "/old-dst");  // the empty slots moved along
}

TEST_F(MirrorLogicTest, ExitWhenIdleEndsTheDialog) {
    Make(m_prompt);
    m_logic->OnExitClicked();
    EXPECT_EQ(m_view.m_events.back(), "end dialog");
}

TEST_F(MirrorLogicTest, ExitDuringARunStopsItAndASecondExitCloses) {
    HeldPrompt held;
    Make(held);
    // An unreadable file holds the copy thread at its prompt, so the run is
    // still going when "EXIT" comes.
    test::ScopedNoPermissionOverride noOverride;
    m_tree.WriteFile("src/a", "a");
    m_tree.WriteFile("src/locked", "x", 0);
    m_tree.WriteFile("src/z", "z");
    ASSERT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Started);
    ASSERT_TRUE(held.WaitForQuestion(1));

    m_logic->OnExitClicked();
    EXPECT_TRUE(m_logic->Engine().IsStopped());
    EXPECT_NE(m_view.m_events.back(), "end dialog");
    // The finishing tick does not wait for the copy thread, which is still
    // asking: it returns, and the question can be answered.
    m_logic->OnProgressTimer();
    EXPECT_TRUE(m_logic->IsRunOpen());
    EXPECT_FALSE(m_view.m_bCopyEnabled);
    held.Answer(PromptAnswer::Ignore);

    ASSERT_TRUE(TickUntilFinished());
    EXPECT_TRUE(m_view.m_bCopyEnabled);
    EXPECT_EQ(m_view.m_events.back(), "finished");
    EXPECT_TRUE(m_view.m_bUserStop);  // "EXIT" stopped it while it went
    EXPECT_EQ(held.Questions().size(), 1u);
    EXPECT_NE(held.Questions()[0].text.find("locked"), std::string::npos);
    EXPECT_EQ(held.Questions()[0].buttons, PromptButtons::AbortRetryIgnore);

    m_logic->OnExitClicked();
    EXPECT_EQ(m_view.m_events.back(), "end dialog");
}

TEST_F(MirrorLogicTest, CloseDuringARunStopsWaitsAndEnds) {
    HeldPrompt held;
    Make(held);
    test::ScopedNoPermissionOverride noOverride;
    m_tree.WriteFile("src/locked", "x", 0);
    ASSERT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Started);
    ASSERT_TRUE(held.WaitForQuestion(1));
    // Commands that come while the window waits change nothing, and the
    // question is answered meanwhile: the wait ends with the run.
    m_view.m_fnDuringWait = [&] {
        m_logic->OnExitClicked();
        m_logic->OnCloseRequested();
        EXPECT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Ignored);
        held.Answer(PromptAnswer::Abort);
    };
    m_logic->OnCloseRequested();
    EXPECT_FALSE(m_logic->IsRunOpen());
    EXPECT_TRUE(m_logic->Engine().IsRunFinished());
    const std::vector<std::string> tail(m_view.m_events.end() - 5, m_view.m_events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"wait", "end", "copy on", "finished", "end dialog"}));
    EXPECT_EQ(std::count(m_view.m_events.begin(), m_view.m_events.end(), "end dialog"), 1);
}

TEST_F(MirrorLogicTest, UnreadableFolderIsReportedOnceTheRunEnds) {
    Make(m_prompt);
    test::ScopedNoPermissionOverride noOverride;
    m_tree.MakeDir("src/closed", 0);
    m_tree.WriteFile("src/open", "o");
    if (DIR* d = opendir(m_tree.Path("src/closed").c_str())) {
        closedir(d);
        GTEST_SKIP() << "this process reads any folder (capabilities kept)";
    }
    ASSERT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Started);
    ASSERT_TRUE(TickUntilFinished());
    chmod(m_tree.Path("src/closed").c_str(), 0755);
    ASSERT_EQ(m_view.m_messages.size(), 1u);
    EXPECT_NE(m_view.m_messages[0].find(m_tree.Path("src/closed")), std::string::npos) << m_view.m_messages[0];
    EXPECT_EQ(m_tree.ReadFile("dst/open"), "o");
}

// A purge that would empty the destination is planned and asked about
// first: OK lets the run go, Cancel ends it with nothing written.
TEST_F(MirrorLogicTest, LargePurgeIsAskedAboutFirst) {
    Make(m_prompt);
    m_tree.MakeDir("src");
    for (int i = 0; i < 12; ++i) m_tree.WriteFile("dst/f" + std::to_string(i), "x");
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        m_view.m_questions.clear();
        m_view.m_bAnswerOk = ok;
        CopyRequest request = Request("src", "dst");
        request.m_bDeleteExtra = true;
        m_view.m_events.clear();
        EXPECT_EQ(m_logic->OnCopyClicked(request), ok ? CopyOutcome::Started : CopyOutcome::Declined);
        // The line of the run before says nothing of this one, declined or not.
        EXPECT_EQ(std::count(m_view.m_events.begin(), m_view.m_events.end(), "clear line"), 1);
        ASSERT_EQ(m_view.m_questions.size(), 1u);
        EXPECT_NE(m_view.m_questions[0].find("12 of the 12 entries"), std::string::npos) << m_view.m_questions[0];
        EXPECT_NE(m_view.m_questions[0].find(m_tree.Path("dst")), std::string::npos);
        if (ok) {
            ASSERT_TRUE(TickUntilFinished());
        }
        EXPECT_EQ(m_tree.Exists("dst/f0"), !ok);
        EXPECT_TRUE(m_view.m_bCopyEnabled);
        // A declined run leaves the recent lists alone.
        EXPECT_EQ(m_store.m_values.empty(), !ok);
    }
}

// A run that would overwrite most of the destination (an encrypted source,
// say) is asked about first too, with the delete box left alone.
TEST_F(MirrorLogicTest, MassOverwriteIsAskedAboutFirst) {
    Make(m_prompt);
    for (int i = 0; i < 12; ++i) {
        m_tree.WriteFile("dst/f" + std::to_string(i), "old");
        m_tree.SetTimes("dst/f" + std::to_string(i), 1'600'000'000);
        m_tree.WriteFile("src/f" + std::to_string(i), "changed");
    }
    m_view.m_bAnswerOk = false;
    EXPECT_EQ(m_logic->OnCopyClicked(Request("src", "dst")), CopyOutcome::Declined);
    ASSERT_EQ(m_view.m_questions.size(), 1u);
    EXPECT_NE(m_view.m_questions[0].find("overwrite 12 of the 12 files"), std::string::npos) << m_view.m_questions[0];
    EXPECT_EQ(m_tree.ReadFile("dst/f0"), "old");
}

TEST_F(MirrorLogicTest, SmallOrNoDeletionIsNotAskedAbout) {
    Make(m_prompt);
    m_tree.WriteFile("src/a", "a");
    m_tree.WriteFile("dst/a", "a");
    m_tree.WriteFile("dst/extra", "x");
    CopyRequest request = Request("src", "dst");
    request.m_bDeleteExtra = true;
    ASSERT_EQ(m_logic->OnCopyClicked(request), CopyOutcome::Started);
    ASSERT_TRUE(TickUntilFinished());
    EXPECT_TRUE(m_view.m_questions.empty());
    EXPECT_FALSE(m_tree.Exists("dst/extra"));

    // A preview's plan, then the run as planned: nothing is asked either.
    for (int i = 0; i < 12; ++i) m_tree.WriteFile("dst/old" + std::to_string(i), "old");
    std::filesystem::remove(m_tree.Path("src/a"));  // an empty source: a large deletion
    const std::optional<RunReport> plan = m_logic->PlanRun(request, nullptr);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->m_end, RunEnd::Completed);
    EXPECT_GE(plan->m_totals.EntriesToDelete(), 12);
    EXPECT_TRUE(m_tree.Exists("dst/old0"));  // a plan writes nothing
    ASSERT_EQ(m_logic->StartPlanned(request), CopyOutcome::Started);
    ASSERT_TRUE(TickUntilFinished());
    EXPECT_TRUE(m_view.m_questions.empty());
    EXPECT_FALSE(m_tree.Exists("dst/old0"));
}

}  // namespace
}  // namespace tessik
