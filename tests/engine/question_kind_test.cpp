// The engine's questions say what they are about: their kind and path come
// with the words, so that a front end can tell them apart without reading
// the words.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>

#include "engine/mirror_engine.h"
#include "support/as_nobody.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"
#include "platform/sys_status.h"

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

constexpr std::int64_t kTime = 1'500'000'000;

// Overwrites the byte at `at` of the file at `path` in place.
void FlipByte(const std::string& path, std::streamoff at) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekg(at);
    char c = 0;
    file.get(c);
    file.seekp(at);
    file.put(static_cast<char>(c ^ 0x20));
}

// The questions of one run from tree's src to dst, each answered Cancel.
// `prepare` sets the tree and the options up; it may keep the engine, to
// stop the run from a hook.
std::vector<ScriptedPrompt::Question> QuestionsOfRun(
    const TempTree& tree, const std::function<void(RunOptions&, CMirrorEngine&)>& prepare) {
    ScriptedPrompt prompt({}, PromptAnswer::Cancel);
    CMirrorEngine engine(prompt);
    RunOptions options;
    options.m_strSource = tree.Path("src");
    options.m_strDest = tree.Path("dst");
    options.m_nJobs = 1;
    options.m_nStartPauseMillis = 0;
    options.m_bSyncAtEnd = false;
    prepare(options, engine);
    engine.StartRun(options);
    bool finished = false;
    for (int i = 0; i < 600 && !finished; ++i) finished = engine.WaitForRunEnd(std::chrono::milliseconds(100));
    EXPECT_TRUE(finished) << "the run did not end within a minute";
    if (!finished) engine.RequestStop();
    engine.JoinThreads();
    return prompt.Questions();
}

// The questions about a file's content: each has a kind of its own, so
// that an answer given for the rest of a run holds for its like alone, and
// keeps its words.
TEST(QuestionKindTest, ContentQuestionsHaveTheirKinds) {
    struct Case {
        const char* name;
        std::function<void(const TempTree&, RunOptions&, CMirrorEngine&)> prepare;
        QuestionKind kind;
        const char* words;  // after the path of dst/f
    };
    const Case kCases[] = {
        {"an up-to-date copy whose content differs",
         [](const TempTree& tree, RunOptions& options, CMirrorEngine&) {
             tree.WriteFile("src/f", "the source");
             tree.WriteFile("dst/f", "the damage");
             tree.SetTimes("src/f", kTime);
             tree.SetTimes("dst/f", kTime);
             options.m_nVerifySlicePercent = 100;
             options.m_strCheckDatesFile = tree.Path("state/dates");
         },
         QuestionKind::PossibleDamage,
         " content differs, size and time the same: possible damage. OK copies it again from the source; Cancel "
         "ends the run."},
        {"a copy that reads back otherwise",
         [](const TempTree& tree, RunOptions& options, CMirrorEngine&) {
             tree.WriteFile("src/f", "the source");
             tree.MakeDir("dst");
             options.m_bVerify = true;
             options.m_fnAfterCopyWritten = [](const std::string& path) { FlipByte(path, 3); };
         },
         QuestionKind::CantVerifyFile,
         " The copy read back differs from what was read from the source; the old copy is kept."},
        {"a stop before the copy is read back",
         [](const TempTree& tree, RunOptions& options, CMirrorEngine& engine) {
             tree.WriteFile("src/f", "the source");
             tree.MakeDir("dst");
             options.m_bVerify = true;
             options.m_fnAfterCopyWritten = [&engine](const std::string&) { engine.RequestStop(); };
         },
         QuestionKind::CopyCutShort, " The copy was stopped before it was read back."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        const std::vector<ScriptedPrompt::Question> questions =
            QuestionsOfRun(tree, [&](RunOptions& options, CMirrorEngine& engine) { c.prepare(tree, options, engine); });
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].kind, c.kind);
        EXPECT_EQ(questions[0].buttons, PromptButtons::OkCancel);
        EXPECT_EQ(questions[0].path, tree.Path("dst/f"));
        EXPECT_EQ(questions[0].text, tree.Path("dst/f") + c.words);
    }
}

// A file the content check cannot read is asked about as the copy asks: an
// unreadable source as one, an unreadable copy as one that cannot be read
// back.
TEST(QuestionKindTest, ContentCheckThatCannotReadHasTheKindOfTheSide) {
    if (!RunningAsRoot()) GTEST_SKIP() << kNeedsRoot;
    struct Case {
        const char* unreadable;  // root's, so user 65534 cannot read it
        QuestionKind kind;
    };
    for (const Case& c : {Case{"src/f", QuestionKind::CantReadFile}, Case{"dst/f", QuestionKind::CantVerifyFile}}) {
        SCOPED_TRACE(c.unreadable);
        TempTree tree;
        ::chmod(tree.Root().c_str(), 0755);
        // Both of mode 0600, so that the copy's attributes are up to date too.
        tree.WriteFile("src/f", "the same", 0600);
        tree.WriteFile("dst/f", "the same", 0600);
        tree.MakeDir("state");
        for (const char* path : {"dst", "dst/f", "src/f", "state"})
            ASSERT_EQ(::chown(tree.Path(path).c_str(), kNobody, kNobody), 0) << path;
        ASSERT_EQ(::chown(tree.Path(c.unreadable).c_str(), 0, 0), 0);
        tree.SetTimes("src/f", kTime);
        tree.SetTimes("dst/f", kTime);
        const std::string report = AsNobody([&]() -> std::string {
            const std::vector<ScriptedPrompt::Question> questions =
                QuestionsOfRun(tree, [&](RunOptions& options, CMirrorEngine&) {
                    options.m_nVerifySlicePercent = 100;
                    options.m_strCheckDatesFile = tree.Path("state/dates");
                });
            if (questions.size() != 1) return "questions: " + std::to_string(questions.size());
            const ScriptedPrompt::Question& q = questions[0];
            if (q.kind != c.kind) return "kind " + std::to_string(static_cast<int>(q.kind));
            if (q.path != tree.Path(c.unreadable)) return "path " + q.path;
            if (q.text != q.path + " " + SystemErrorText(EACCES)) return "text " + q.text;
            return {};
        });
        EXPECT_EQ(report, "");
    }
}

}  // namespace
}  // namespace tessik::test
