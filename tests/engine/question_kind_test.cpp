// The engine's questions say what they are about: their kind and path come
// with the words, so that a front end can tell them apart without reading
// the words.
#include <gtest/gtest.h>

#include <chrono>

#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik::test {
namespace {

TEST(QuestionKindTest, DeletionBeyondTheLimitIsACantDeleteQuestionNamingTheEntry) {
    TempTree tree;
    tree.WriteFile("src/keep", "k");
    tree.WriteFile("dst/keep", "k");
    for (const char* name : {"x1", "x2", "x3"}) tree.WriteFile(std::string("dst/") + name, "x");
    ScriptedPrompt prompt({}, PromptAnswer::Ok);
    CMirrorEngine engine(prompt);
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_bDeleteExtra = true;
    options.m_nMaxDelete = 1;
    options.m_nJobs = 1;
    options.m_nStartPauseMillis = 0;
    engine.StartRun(options);
    while (!engine.WaitForRunEnd(std::chrono::milliseconds(100))) {
    }
    engine.JoinThreads();

    const std::vector<ScriptedPrompt::Question> questions = prompt.Questions();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].kind, QuestionKind::CantDeleteFile);
    EXPECT_EQ(questions[0].buttons, PromptButtons::Ok);
    EXPECT_EQ(questions[0].path.rfind(tree.Path("dst/x"), 0), 0u) << questions[0].path;
    // The words are those the terminal and the windows show.
    EXPECT_EQ(questions[0].text, "Can't Delete File " + questions[0].path +
                                     "\nThe run has deleted 1 entries, its limit; nothing more is deleted.");
}

}  // namespace
}  // namespace tessik::test
