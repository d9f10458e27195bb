// A folder pair's filter rules in the windows' logic: the editor loads,
// adds the ready list, refuses a line that is no rule and saves what it
// understands, each pair keeping its own list; and "COPY" and the preview of
// the pair leave out what its rules name, on a real tree.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>

#include "support/scripted_prompt.h"
#include "support/temp_tree.h"
#include "support/woken_wait.h"
#include "ui_logic/mirror_logic.h"
#include "ui_logic/pair_filters.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;

class MapFilterStore : public IFilterStore {
public:
    std::string ReadFilters(const std::string& key) override {
        auto it = m_values.find(key);
        return it == m_values.end() ? std::string() : it->second;
    }
    void WriteFilters(const std::string& key, const std::string& value) override {
        if (value.empty())
            m_values.erase(key);
        else
            m_values[key] = value;
    }
    std::map<std::string, std::string> m_values;
};

class RecordingEditor : public IFilterEditorView {
public:
    std::string EditorText() override { return m_strText; }
    void SetEditorText(const std::string& text) override { m_strText = text; }
    void ShowRefusal(const std::string& text) override { m_refusals.push_back(text); }
    std::string m_strText;
    std::vector<std::string> m_refusals;
};

TEST(PairFiltersTest, EditorLoadsAddsRefusesAndSaves) {
    MapFilterStore store;
    RecordingEditor view;
    CFilterEditorLogic editor(view, store, "/src", "/dst", "the list", NameCase::Exact);
    editor.Load();
    EXPECT_EQ(view.m_strText, "");

    // The ready list once, after what the user wrote, however often asked.
    view.m_strText = "*.bak\n";
    editor.OnAddReady();
    editor.OnAddReady();
    std::vector<std::string> expected = {"*.bak"};
    expected.insert(expected.end(), ReadyFilters().begin(), ReadyFilters().end());
    EXPECT_EQ(SplitLines(view.m_strText), expected);
    EXPECT_EQ(ReadyFilters().size(), 8u);

    // A line that is no rule keeps the editor open and stores nothing.
    view.m_strText = "# mine\r\n*.bak\r\nfile[12\r\n";
    EXPECT_FALSE(editor.OnSave());
    ASSERT_EQ(view.m_refusals.size(), 1u);
    EXPECT_NE(view.m_refusals[0].find("line 3 of the list"), std::string::npos) << view.m_refusals[0];
    EXPECT_TRUE(store.m_values.empty());

    view.m_strText = "# mine\n*.bak\n!keep.bak\n\n";
    EXPECT_TRUE(editor.OnSave());
    EXPECT_EQ(LoadPairFilters(store, "/src", "/dst", NameCase::Exact),
              (std::vector<std::string>{"# mine", "*.bak", "!keep.bak"}));
    EXPECT_EQ(CountRules(LoadPairFilters(store, "/src", "/dst", NameCase::Exact)), 2);

    // Opened again, it shows what was stored.
    RecordingEditor again;
    CFilterEditorLogic reopened(again, store, "/src", "/dst", "the list", NameCase::Exact);
    reopened.Load();
    EXPECT_EQ(again.m_strText, "# mine\n*.bak\n!keep.bak\n");

    // An empty list removes the pair's entry.
    again.m_strText = "\n";
    EXPECT_TRUE(reopened.OnSave());
    EXPECT_TRUE(store.m_values.empty());
}

TEST(PairFiltersTest, EachPairKeepsItsOwnList) {
    MapFilterStore store;
    SavePairFilters(store, "/a", "/b", {"*.tmp"}, NameCase::Exact);
    SavePairFilters(store, "/a", "/c", {"cache/", "*.o"}, NameCase::Exact);
    EXPECT_EQ(LoadPairFilters(store, "/a", "/b", NameCase::Exact), std::vector<std::string>{"*.tmp"});
    EXPECT_EQ(LoadPairFilters(store, "/a", "/c", NameCase::Exact).size(), 2u);
    // The pair's two folders, not one of them, and not swapped.
    EXPECT_TRUE(LoadPairFilters(store, "/b", "/a", NameCase::Exact).empty());
    EXPECT_TRUE(LoadPairFilters(store, "/a\n/b", "", NameCase::Exact).empty());
    // Names compare exactly on Linux and without regard to case on Windows.
    EXPECT_TRUE(LoadPairFilters(store, "/A", "/B", NameCase::Exact).empty());
    SavePairFilters(store, "C:\\Data", "D:\\Mirror", {"*.tmp"}, NameCase::Folded);
    EXPECT_EQ(LoadPairFilters(store, "c:\\data", "d:\\MIRROR", NameCase::Folded), std::vector<std::string>{"*.tmp"});
    // A value whose head names another pair is no list of this one's.
    for (auto& [key, value] : store.m_values) value = "/x\n/y\n*.tmp\n";
    EXPECT_TRUE(LoadPairFilters(store, "/a", "/b", NameCase::Exact).empty());
}

class QuietView : public IMirrorView {
public:
    void ShowProgress(const ProgressView&) override {}
    void ShowEnd(const EndView&) override {}
    void ShowRecentLists(const RecentList&, const RecentList&, bool) override {}
    void SetCopyEnabled(bool) override {}
    void StartProgressTimer() override {}
    void StopProgressTimer() override {}
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    bool AskOkCancel(const std::string&) override { return true; }
    void WaitUntil(const std::function<bool()>& done) override { m_wait.WaitUntil(done); }
    void WakeWait() override { m_wait.Wake(); }
    void EndDialog() override {}
    std::vector<std::string> m_messages;
    test::WokenWait m_wait;
};

class NoRecentStore : public IRecentStore {
public:
    std::string Read(const char*, int) override { return {}; }
    void Write(const char*, int, const std::string&) override {}
};

// Told on a copy worker's thread.
class CollectedActions : public IActionLog {
public:
    void Record(const RunAction& action) override {
        std::lock_guard lock(m_lock);
        m_paths.insert(action.m_strPath);
    }
    std::mutex m_lock;
    std::set<std::string> m_paths;
};

TEST(PairFiltersTest, CopyAndPreviewLeaveOutWhatThePairsRulesName) {
    test::TempTree tree;
    tree.WriteFile("src/keep.txt", "k");
    tree.WriteFile("src/Thumbs.db", "t");
    tree.WriteFile("src/sub/x.tmp", "x");
    tree.WriteFile("dst/mine.tmp", "the user's own, beside the mirror");
    tree.WriteFile("dst/gone.txt", "g");
    MapFilterStore filters;
    SavePairFilters(filters, tree.Path("src"), tree.Path("dst"), WithReadyFilters({}));

    QuietView view;
    NoRecentStore recent;
    test::ScriptedPrompt prompt{{}, PromptAnswer::Ok};
    CMirrorLogic logic(view, recent, prompt, SamePathExact);
    logic.SetStartPauseMillis(0);
    logic.SetJobs(1);
    logic.SetFilterStore(&filters);
    EXPECT_EQ(logic.FilterCount(tree.Path("src"), tree.Path("dst")), 8);
    CopyRequest request{tree.Path("src"), tree.Path("dst"), true, false};

    CollectedActions planned;
    const std::optional<RunReport> plan = logic.PlanRun(request, &planned);
    ASSERT_TRUE(plan.has_value());
    for (const char* path : {"gone.txt", "keep.txt", "sub"}) EXPECT_EQ(planned.m_paths.count(path), 1u) << path;
    for (const char* path : {"Thumbs.db", "sub/x.tmp", "mine.tmp"}) EXPECT_EQ(planned.m_paths.count(path), 0u) << path;

    ASSERT_EQ(logic.OnCopyClicked(request), CopyOutcome::Started);
    ASSERT_TRUE(test::TickUntilFinished(logic, view.m_wait));
    EXPECT_TRUE(tree.Exists("dst/keep.txt"));
    EXPECT_TRUE(tree.Exists("dst/sub"));
    EXPECT_FALSE(tree.Exists("dst/Thumbs.db"));
    EXPECT_FALSE(tree.Exists("dst/sub/x.tmp"));
    EXPECT_FALSE(tree.Exists("dst/gone.txt"));
    EXPECT_EQ(tree.ReadFile("dst/mine.tmp"), "the user's own, beside the mirror");
    EXPECT_TRUE(view.m_messages.empty());

    // A list changed by hand in the settings so that it no longer reads
    // refuses the run, with the line named, before anything is written.
    for (auto& [key, value] : filters.m_values) value += "bad[\n";
    tree.WriteFile("src/new.txt", "n");
    EXPECT_EQ(logic.OnCopyClicked(request), CopyOutcome::Refused);
    ASSERT_EQ(view.m_messages.size(), 1u);
    EXPECT_NE(view.m_messages[0].find("line 9 of the filters of this folder pair"), std::string::npos)
        << view.m_messages[0];
    EXPECT_FALSE(tree.Exists("dst/new.txt"));
}

}  // namespace
}  // namespace tessik
