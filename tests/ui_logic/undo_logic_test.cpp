// The windows' "Undo last run": offered only while the destination's last
// run has a journal not yet undone; chosen, the dry run's steps are asked
// about first, Cancel changes nothing, OK undoes the run off the GUI thread.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"
#include "support/woken_wait.h"
#include "engine/undo_index.h"
#include "ui_logic/undo_logic.h"

namespace tessik {
namespace {

using test::TempTree;

// Plays the user: m_bAnswerOk is the answer to each question, and questions and messages are kept
// for the test to read.
class AskingView : public IMirrorView {
public:
    void ShowProgress(const ProgressView&) override {}
    void ShowEnd(const EndView&) override {}
    void ShowRecentLists(const RecentList&, const RecentList&, bool) override {}
    void SetCopyEnabled(bool) override {}
    void StartProgressTimer() override {}
    void StopProgressTimer() override {}
    void ShowMessage(const std::string& text) override { m_messages.push_back(text); }
    bool AskOkCancel(const std::string& text) override {
        // Kept before the answer is given, so the text can be checked after a Cancel too.
        m_questions.push_back(text);
        return m_bAnswerOk;
    }
    void WaitUntil(const std::function<bool()>& done) override {
        // The count tells whether the logic waited for an undo at all: it stays 0 after Cancel and
        // is 1 after one OK.
        ++m_nWaits;
        m_wait.WaitUntil(done);
    }
    void WakeWait() override { m_wait.Wake(); }
    void EndDialog() override {}

    bool m_bAnswerOk = true;
    int m_nWaits = 0;
    test::WokenWait m_wait;
    std::vector<std::string> m_messages;
    std::vector<std::string> m_questions;
};

class UndoLogicTest : public ::testing::Test {
protected:
    // The files give a run one change of each kind: new.txt is added, same.txt is overwritten and
    // gone.txt is deleted. The two versions of same.txt differ in length as well, so the run sees
    // a change whatever their times are.
    void SetUp() override {
        m_tree.WriteFile("src/new.txt", "new");
        m_tree.WriteFile("src/same.txt", "same");
        m_tree.WriteFile("dst/same.txt", "old");
        m_tree.WriteFile("dst/gone.txt", "gone");
        m_tree.MakeDir("state");
        // The note of the last journal stays in the test's tree, and RunWithBackup writes to the
        // same folder; with two different folders CanUndo would find nothing.
        m_logic.m_strStateFolder = m_tree.Path("state");
    }
    // A run into the destination as tessik-mirror makes it with --delete
    // and --backup-dir: its journal noted once made.
    void RunWithBackup() {
        test::ScriptedPrompt prompt({}, PromptAnswer::Cancel);
        CMirrorEngine engine(prompt);
        RunOptions options;
        options.m_strSource = m_tree.Path("src");
        options.m_strDest = m_tree.Path("dst");
        // Deleting extras takes gone.txt out of the destination; the backup folder below keeps it
        // and the old same.txt for the undo.
        options.m_bDeleteExtra = true;
        options.m_strBackupDir = m_tree.Path("bak");
        options.m_nStartPauseMillis = 0;
        const std::string state = m_tree.Path("state");
        const std::string dest = options.m_strDest;
        const std::string backup = options.m_strBackupDir;
        // The strings are captured by value, so the callback does not lean on this function's
        // locals. It ignores the journal's own path: what is noted is the backup folder, filed
        // under the destination.
        options.m_fnJournalOpened = [state, dest, backup](const std::string&) {
            NoteJournalFolderIn(state, dest, backup);
        };
        engine.StartRun(options);
        // False here means that the run did not end within a minute.
        ASSERT_TRUE(engine.WaitForRunEnd(std::chrono::minutes(1)));
        // The threads are joined before the report is read, so none of them can still be changing
        // it.
        engine.JoinThreads();
        ASSERT_EQ(engine.Report().m_end, RunEnd::Completed);
    }

    TempTree m_tree;
    AskingView m_view;
    CUndoLogic m_logic{m_view};
};

TEST_F(UndoLogicTest, OfferedOnlyWhileTheLastRunHasAJournal) {
    const std::string dest = m_tree.Path("dst");
    EXPECT_FALSE(m_logic.CanUndo(dest)) << "no run yet";
    RunWithBackup();
    EXPECT_TRUE(m_logic.CanUndo(dest));
    EXPECT_FALSE(m_logic.CanUndo(m_tree.Path("src"))) << "another folder's last run kept none";
    EXPECT_FALSE(m_logic.CanUndo("")) << "an empty field";
    // The view answers OK by default, so this undo goes through and uses up the journal.
    ASSERT_TRUE(m_logic.OnUndoLastRun(dest));
    EXPECT_FALSE(m_logic.CanUndo(dest)) << "undone: nothing more to undo";
    // The undo put the destination back as SetUp made it, so a second run finds the same work and
    // notes a journal again.
    RunWithBackup();
    EXPECT_TRUE(m_logic.CanUndo(dest));
    // Calls the index directly in place of making a whole run without a backup folder.
    ForgetJournalFolderIn(m_tree.Path("state"), dest);
    EXPECT_FALSE(m_logic.CanUndo(dest)) << "a later run without a backup folder forgets it";
}

TEST_F(UndoLogicTest, CancelChangesNothingAndOkUndoes) {
    RunWithBackup();
    const std::string dest = m_tree.Path("dst");
    m_view.m_bAnswerOk = false;
    EXPECT_FALSE(m_logic.OnUndoLastRun(dest));
    ASSERT_EQ(m_view.m_questions.size(), 1u);
    const std::string& question = m_view.m_questions[0];
    EXPECT_NE(question.find("Undo the last run into " + dest + "?"), std::string::npos) << question;
    // The leading line break ties each step to the start of its own line.
    EXPECT_NE(question.find("\nremove new.txt"), std::string::npos) << question;
    EXPECT_NE(question.find("\nrestore gone.txt <- gone.txt"), std::string::npos) << question;
    EXPECT_EQ(m_tree.ReadFile("dst/new.txt"), "new") << "Cancel leaves the run's work";
    EXPECT_FALSE(m_tree.Exists("dst/gone.txt"));
    EXPECT_EQ(m_view.m_nWaits, 0);

    // The same run is undone now: the cancelled attempt must have left its journal in place.
    m_view.m_bAnswerOk = true;
    EXPECT_TRUE(m_logic.OnUndoLastRun(dest));
    EXPECT_EQ(m_view.m_nWaits, 1) << "the undo ran while the window's loop went on";
    EXPECT_FALSE(m_tree.Exists("dst/new.txt"));
    EXPECT_EQ(m_tree.ReadFile("dst/gone.txt"), "gone");
    // The overwritten file has its old content again, which only the backup folder still held.
    EXPECT_EQ(m_tree.ReadFile("dst/same.txt"), "old");
    // back() on an empty vector is undefined, so this check must stop the test.
    ASSERT_FALSE(m_view.m_messages.empty());
    EXPECT_EQ(m_view.m_messages.back(), "The last run into " + dest + " was undone.");
}

TEST_F(UndoLogicTest, AChangeSinceTheRunIsToldAndNothingChanges) {
    RunWithBackup();
    // Removing new.txt now would lose what was written after the run, so the whole undo is
    // refused.
    m_tree.WriteFile("dst/new.txt", "changed since the run");
    EXPECT_FALSE(m_logic.OnUndoLastRun(m_tree.Path("dst")));
    EXPECT_TRUE(m_view.m_questions.empty()) << "no question for an undo that cannot be done";
    ASSERT_EQ(m_view.m_messages.size(), 1u);
    EXPECT_NE(m_view.m_messages[0].find("new.txt"), std::string::npos) << m_view.m_messages[0];
    EXPECT_EQ(m_tree.ReadFile("dst/new.txt"), "changed since the run");
    // gone.txt, untouched since the run, is not brought back either: the undo is not done in part.
    EXPECT_FALSE(m_tree.Exists("dst/gone.txt"));
}

// Works on a report built by hand, without files. With a limit of 2 the heading still counts all 5
// steps, f0 and f1 are listed, and the rest is 5 - 2 = 3. Notes follow under their own heading.
TEST(UndoQuestionTest, LongListsAreCutWithTheCountLeft) {
    UndoReport report;
    for (int i = 0; i < 5; ++i) report.m_steps.push_back({UndoStep::Kind::Remove, "f" + std::to_string(i), {}, false});
    report.m_notes.push_back("a keeps the attributes the run gave it.");
    const std::string text = UndoQuestion(UndoPhrases{}, "/d", report, 2);
    EXPECT_EQ(text,
              "Undo the last run into /d?\nIts 5 steps:\nremove f0\nremove f1\n... and 3 more\n\n"
              "What stays as the run left it:\na keeps the attributes the run gave it.");
    // A mark may occur more than once, and each occurrence is filled with the same value.
    EXPECT_EQ(FillIn("%1 and %2, %1", {"a", "b"}), "a and b, a");
}

}  // namespace
}  // namespace tessik
