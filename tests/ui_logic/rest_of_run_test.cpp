// "Do the same for the rest of this run": the kinds of question, which
// answers are repeated, and a run with many failures of one kind that asks
// once.
#include <gtest/gtest.h>

#include <vector>

#include "engine/mirror_engine.h"
#include "support/temp_tree.h"
#include "support/permission_override.h"
#include "ui_logic/rest_of_run.h"

namespace tessik {
namespace {

// Answers every question with `answer`, ticking "for the rest" when told,
// and counts what it was asked.
class TickingPrompt : public IPrompt {
public:
    PromptAnswer Ask(const Question& question) override {
        m_asked.push_back(question.m_strText);
        m_offered.push_back(false);
        return m_answer == PromptAnswer{} ? StopAnswer(question.m_buttons) : m_answer;
    }
    PromptAnswer AskOfferingRest(const Question& question, bool& sameForRest) override {
        const PromptAnswer answer = Ask(question);
        m_offered.back() = true;
        sameForRest = m_bTick;
        return answer;
    }
    PromptAnswer m_answer = PromptAnswer::Ignore;
    bool m_bTick = true;
    std::vector<std::string> m_asked;
    std::vector<bool> m_offered;
};

TEST(RestOfRunTest, KindsOfQuestion) {
    struct Case {
        const char* a;
        const char* b;
        PromptButtons buttons;
        bool sameKind;
    };
    constexpr Case kCases[] = {
        {"Can't Read Open File /src/a", "Can't Read Open File /src/b c", PromptButtons::AbortRetryIgnore, true},
        {"Can't Read Open File /src/a", "Can't Get Status /src/a", PromptButtons::AbortRetryIgnore, false},
        {"/dst/a No space left on device", "/dst/b Permission denied", PromptButtons::OkCancel, true},
        {"Can't Delete File /dst/a Permission denied", "/dst/a Permission denied", PromptButtons::OkCancel, false},
        {"Can't Read Open File C:\\src\\a", "Can't Read Open File \\\\?\\D:\\b", PromptButtons::AbortRetryIgnore, true},
        {"D:\\dst\\a Access is denied.", "\\\\server\\share\\b The network name cannot be found.",
         PromptButtons::OkCancel, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(RestOfRunKey(c.a, c.buttons) == RestOfRunKey(c.b, c.buttons), c.sameKind);
    }
    // The same words with another button set are another kind.
    EXPECT_NE(RestOfRunKey("Can't Copy Directory /d", PromptButtons::OkCancel),
              RestOfRunKey("Can't Copy Directory /d", PromptButtons::Ok));
}

// A question that says its kind is kept by that kind, whatever its words:
// a deletion refused for another reason is the same kind, and a move into
// the backup folder is another kind even if its words began alike.
TEST(RestOfRunTest, QuestionsOfAKindAreKeptByTheirKindNotTheirWords) {
    TickingPrompt inner;
    inner.m_answer = PromptAnswer::Ok;
    CRestOfRunPrompt prompt(inner);
    const auto question = [](QuestionKind kind, const std::string& path, const std::string& why) {
        return Question{kind, path, why, PromptButtons::OkCancel, "Can't Delete File " + path + "\n" + why};
    };
    EXPECT_EQ(prompt.Ask(question(QuestionKind::CantDeleteFile, "/d/a", "Permission denied")), PromptAnswer::Ok);
    EXPECT_EQ(prompt.Ask(question(QuestionKind::CantDeleteFile, "/d/b", "Its source folder is empty")),
              PromptAnswer::Ok);
    EXPECT_EQ(prompt.Ask(question(QuestionKind::CantMoveToBackup, "/d/c", "Permission denied")), PromptAnswer::Ok);
    EXPECT_EQ(inner.m_asked, (std::vector<std::string>{"Can't Delete File /d/a\nPermission denied",
                                                       "Can't Delete File /d/c\nPermission denied"}));
    EXPECT_EQ(prompt.Remembered(question(QuestionKind::CantDeleteFile, "/e", "")), PromptAnswer::Ok);
}

TEST(RestOfRunTest, OnlyAnswersThatPassOverAreRepeated) {
    struct Case {
        const char* name;
        PromptButtons buttons;
        PromptAnswer answer;
        bool tick;
        int asked;    // of three questions of one kind
        bool offered;
    };
    constexpr Case kCases[] = {
        {"Ignore for the rest", PromptButtons::AbortRetryIgnore, PromptAnswer::Ignore, true, 1, true},
        {"OK for the rest", PromptButtons::OkCancel, PromptAnswer::Ok, true, 1, true},
        {"Ignore, not ticked", PromptButtons::AbortRetryIgnore, PromptAnswer::Ignore, false, 3, true},
        {"Retry is never repeated unasked", PromptButtons::AbortRetryIgnore, PromptAnswer::Retry, true, 3, true},
        {"Cancel is not remembered", PromptButtons::OkCancel, PromptAnswer::Cancel, true, 3, true},
        {"OK alone is never offered", PromptButtons::Ok, PromptAnswer::Ok, true, 3, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TickingPrompt inner;
        inner.m_answer = c.answer;
        inner.m_bTick = c.tick;
        CRestOfRunPrompt prompt(inner);
        for (const char* path : {"/s/a", "/s/b", "/s/c"}) EXPECT_EQ(prompt.Ask(std::string("Can't Read Open File ") + path, c.buttons), c.answer);
        EXPECT_EQ(static_cast<int>(inner.m_asked.size()), c.asked);
        EXPECT_EQ(inner.m_offered[0], c.offered);
    }
}

// A run over 30 files the copy cannot read: one question, ticked with
// Ignore, passes all 30 over; the next run asks again.
TEST(RestOfRunTest, ManyFailuresOfAKindAskOncePerRun) {
    test::ScopedNoPermissionOverride noOverride;
    test::TempTree tree;
    for (int i = 0; i < 30; ++i) tree.WriteFile("src/locked" + std::to_string(i), "x", 0);
    tree.WriteFile("src/open", "o");
    TickingPrompt inner;
    CRestOfRunPrompt prompt(inner);
    CMirrorEngine engine(prompt);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        prompt.Clear();
        inner.m_asked.clear();
        RunOptions options;
        options.m_strSource = tree.Path("src");
        options.m_strDest = tree.Path("dst");
        options.m_nStartPauseMillis = 0;
        engine.StartRun(options);
        ASSERT_TRUE(engine.WaitForRunEnd(std::chrono::seconds(60)));
        engine.JoinThreads();
        if (inner.m_asked.empty()) GTEST_SKIP() << "this process reads any file (capabilities kept)";
        EXPECT_EQ(inner.m_asked.size(), 1u) << inner.m_asked.back();
        const RunReport report = engine.Report();
        EXPECT_EQ(report.m_end, RunEnd::Completed);
        EXPECT_EQ(report.m_nPassedOver, 30);
        EXPECT_EQ(tree.ReadFile("dst/open"), "o");
    }
}

}  // namespace
}  // namespace tessik
