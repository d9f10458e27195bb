// A source folder removed after the scan queued its jobs: it is passed over
// with everything in it at one question, named at the end, and the rest of
// the run goes on to its end.
#include <string>

#include <gtest/gtest.h>

#include "engine/run.h"
#include "platform/sys_status.h"
#include "support/engine_access.h"
#include "support/routine_run.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik {
namespace {

TEST(VanishedSourceTest, FolderRemovedAfterTheScanIsPassedOverAndTheRunGoesOn) {
    struct Row {
        const char* what;
        bool destHasIt;  // no folder to make: only its files' jobs meet the loss
    };
    for (const Row row : {Row{"folder to be made", false}, Row{"folder already mirrored", true}}) {
        SCOPED_TRACE(row.what);
        test::TempTree tree;
        tree.WriteFile("src/a", "a");
        for (int i = 0; i < 20; ++i) tree.WriteFile("src/gone/f" + std::to_string(i), "f");
        tree.WriteFile("src/gone/deeper/g", "g");
        tree.WriteFile("src/z/after", "after");
        tree.MakeDir("dst");
        if (row.destHasIt) tree.MakeDir("dst/gone");

        test::ScriptedPrompt prompt({}, PromptAnswer::Ignore);
        test::RoutineRun engine(prompt);
        RunOptions options;
        options.m_strSource = tree.Path("src");
        options.m_strDest = tree.Path("dst");
        options.m_nJobs = 1;
        engine.Reset(options);
        engine->BeginScanning();
        ASSERT_EQ(engine.ScanTree(tree.Path("src"), tree.Path("dst")), 1);
        engine->EndScanning();
        test::RemoveTreeForce(tree.Path("src/gone"));

        EXPECT_EQ(engine.RunCopyQueue(), 1);
        const RunReport report = engine.Report();
        EXPECT_EQ(report.m_end, RunEnd::Completed);
        EXPECT_EQ(tree.ReadFile("dst/a"), "a");
        EXPECT_EQ(tree.ReadFile("dst/z/after"), "after");
        const auto questions = prompt.Questions();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0].text,
                  "Can't Get Status " + tree.Path("src/gone") + "\n" + SystemErrorText(SystemCodeFor(FailureKind::NotFound)));
        EXPECT_EQ(questions[0].buttons, PromptButtons::AbortRetryIgnore);
        EXPECT_EQ(report.m_passedOverItems, std::vector<std::string>{tree.Path("src/gone")});
        EXPECT_EQ(report.m_nPassedOver, 1);
        EXPECT_EQ(tree.Exists("dst/gone"), row.destHasIt);
    }
}

}  // namespace
}  // namespace tessik
