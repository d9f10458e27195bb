// The one preparation of a run, on real trees: each refusal, the lock a
// ready run holds, and the weighing of a purge's deletions on its plan.
#include "engine/run_preparation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "engine/mirror_engine.h"
#include "support/scripted_prompt.h"
#include "support/temp_tree.h"

namespace tessik::test {
namespace {

class RunPreparationTest : public ::testing::Test {
protected:
    RunPreparationTest() : m_engine(m_prompt) {
        m_tree.WriteFile("src/keep", "k");
        m_tree.MakeDir("dst");
    }

    RunOptions Asked(const std::string& source = "src", const std::string& dest = "dst") const {
        RunOptions options;
        options.m_strSource = m_tree.Path(source);
        options.m_strDest = m_tree.Path(dest);
        options.m_nStartPauseMillis = 0;
        return options;
    }

    // The steps of a front end that plans with the engine and answers the
    // deletion question with `allow` (never asked when nullopt).
    PreparationSteps Steps(std::optional<bool> allow) {
        PreparationSteps steps;
        steps.m_fnPlan = [this](const RunOptions& plan) -> std::optional<RunReport> {
            ++m_nPlans;
            EXPECT_EQ(plan.m_mode, RunMode::Plan);
            m_engine.StartRun(plan);
            while (!m_engine.WaitForRunEnd(std::chrono::milliseconds(100))) {
            }
            m_engine.JoinThreads();
            return m_engine.Report();
        };
        if (allow) {
            steps.m_fnAskDeletion = [this, allow](const ActionTotals& plan) {
                ++m_nQuestions;
                m_nAskedToDelete = plan.EntriesToDelete();
                return *allow;
            };
        }
        return steps;
    }

    // A destination of 20 files the source lacks: a purge would delete most of it.
    void FillDestination() const {
        for (int i = 0; i < 20; ++i) m_tree.WriteFile("dst/old" + std::to_string(i), "o");
    }

    TempTree m_tree;
    ScriptedPrompt m_prompt;
    CMirrorEngine m_engine;
    int m_nPlans = 0;
    int m_nQuestions = 0;
    std::int64_t m_nAskedToDelete = -1;
};

const RunRefusal* Refusal(const Preparation& prepared) { return std::get_if<RunRefusal>(&prepared); }
const CPreparedRun* Ready(const Preparation& prepared) { return std::get_if<CPreparedRun>(&prepared); }

TEST_F(RunPreparationTest, PairsAndBackupFoldersThatCannotServeAreRefusedWithNothingWritten) {
    m_tree.WriteFile("file", "f");
    struct Row {
        const char* name;
        const char* source;
        const char* dest;
        const char* backup;
        RefusalKind kind;
    };
    const Row rows[] = {
        {"missing source", "nothing", "made", "", RefusalKind::FolderPair},
        {"source that is a file", "file", "made", "", RefusalKind::FolderPair},
        {"destination inside the source", "src", "src/made", "", RefusalKind::FolderPair},
        {"destination whose parent is missing", "src", "no/made", "", RefusalKind::FolderPair},
        {"backup folder inside the source", "src", "made", "src/bk", RefusalKind::BackupFolder},
        {"backup folder that is the destination", "src", "made", "made", RefusalKind::BackupFolder},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions asked = Asked(row.source, row.dest);
        if (*row.backup != '\0') asked.m_strBackupDir = m_tree.Path(row.backup);
        const Preparation prepared = PrepareRun(asked, Steps(true));
        const RunRefusal* refusal = Refusal(prepared);
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->m_kind, row.kind);
        EXPECT_FALSE(refusal->m_strMessage.empty());
        EXPECT_FALSE(m_tree.Exists("made"));
        EXPECT_FALSE(m_tree.Exists("src/made"));
    }
    EXPECT_EQ(m_nPlans, 0);
}

TEST_F(RunPreparationTest, ReadyRunHoldsTheLockSoASecondOfTheSameDestinationIsBusy) {
    std::optional<Preparation> first = PrepareRun(Asked(), Steps(true));
    ASSERT_NE(Ready(*first), nullptr);

    const Preparation second = PrepareRun(Asked(), Steps(true));
    ASSERT_NE(Refusal(second), nullptr);
    EXPECT_EQ(Refusal(second)->m_kind, RefusalKind::DestinationBusy);
    EXPECT_NE(Refusal(second)->m_strMessage.find("Another run is mirroring into " + m_tree.Path("dst")),
              std::string::npos);
    // A folder inside the destination is another run's too: the runs would
    // purge each other's writes.
    m_tree.MakeDir("dst/inner");
    EXPECT_NE(Refusal(PrepareRun(Asked("src", "dst/inner"), Steps(true))), nullptr);

    // One that waits is let through once the first has let go.
    PreparationSteps waiting = Steps(true);
    int waits = 0;
    waiting.m_fnWaitForLock = [&] {
        ++waits;
        first.reset();
        return true;
    };
    const Preparation third = PrepareRun(Asked(), waiting);
    EXPECT_NE(Ready(third), nullptr);
    EXPECT_EQ(waits, 1);
}

TEST_F(RunPreparationTest, ReadyRunCarriesWhatThePreparationLearned) {
    {
        const Preparation prepared = PrepareRun(Asked("src", "new"), Steps(true));
        const CPreparedRun* ready = Ready(prepared);
        ASSERT_NE(ready, nullptr);
        EXPECT_TRUE(m_tree.Exists("new"));  // made to be locked
        EXPECT_TRUE(ready->Options().m_bDestMade);
        EXPECT_NE(ready->Options().m_pSourceRoot, nullptr);
        EXPECT_TRUE(ready->LockNote().empty());
        EXPECT_EQ(ready->Plan(), nullptr);  // no purge, nothing to weigh
    }
    m_tree.MakeDir("dst/old");
    RunOptions asked = Asked();
    asked.m_strBackupDir = m_tree.Path("dst/old/bk");
    const Preparation prepared = PrepareRun(asked, Steps(true));
    ASSERT_NE(Ready(prepared), nullptr);
    EXPECT_FALSE(Ready(prepared)->Options().m_bDestMade);
    EXPECT_EQ(Ready(prepared)->Options().m_strBackupBelowDest, "old/bk");
}

TEST_F(RunPreparationTest, RunThatWritesNothingTakesNoLockAndMakesNoFolder) {
    const Preparation carried = PrepareRun(Asked(), Steps(true));
    ASSERT_NE(Ready(carried), nullptr);
    RunOptions asked = Asked("src", "dst");
    asked.m_mode = RunMode::Plan;
    asked.m_bDeleteExtra = true;
    FillDestination();
    EXPECT_NE(Ready(PrepareRun(asked, Steps(false))), nullptr);  // beside a run that holds the lock
    asked.m_strDest = m_tree.Path("new");
    const Preparation preview = PrepareRun(asked, Steps(false));
    ASSERT_NE(Ready(preview), nullptr);
    EXPECT_FALSE(m_tree.Exists("new"));
    EXPECT_FALSE(Ready(preview)->Options().m_bDestMade);
    EXPECT_EQ(m_nPlans, 0);
    EXPECT_EQ(m_nQuestions, 0);
}

TEST_F(RunPreparationTest, PurgesDeletionsAreWeighedOnThePlanBeforeAnythingIsWritten) {
    FillDestination();
    struct Row {
        const char* name;
        std::optional<bool> allow;  // the answer to the question; nullopt: none can be asked
        bool force;
        std::int64_t maxDelete;
        bool weigh;
        std::optional<RefusalKind> refusal;  // nullopt: ready
        int plans;
        int questions;
    };
    const Row rows[] = {
        {"asked and allowed", true, false, -1, true, std::nullopt, 1, 1},
        {"asked and declined", false, false, -1, true, RefusalKind::DeletionDeclined, 1, 1},
        {"no way to ask", std::nullopt, false, -1, true, RefusalKind::DeletionNotAsked, 1, 0},
        // Planned all the same, for the moves the plan finds.
        {"forced", std::nullopt, true, -1, true, std::nullopt, 1, 0},
        {"forced within the limit", std::nullopt, true, 20, true, std::nullopt, 1, 0},
        {"forced beyond the limit", std::nullopt, true, 19, true, RefusalKind::TooManyDeletions, 1, 0},
        {"beyond the limit before any question", true, false, 5, true, RefusalKind::TooManyDeletions, 1, 0},
        {"seen in a preview", false, false, -1, false, std::nullopt, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_nPlans = m_nQuestions = 0;
        RunOptions asked = Asked();
        asked.m_bDeleteExtra = true;
        asked.m_nMaxDelete = row.maxDelete;
        PreparationSteps steps = Steps(row.allow);
        steps.m_bForce = row.force;
        steps.m_bWeighDeletions = row.weigh;
        const Preparation prepared = PrepareRun(asked, steps);
        EXPECT_EQ(m_nPlans, row.plans);
        EXPECT_EQ(m_nQuestions, row.questions);
        if (row.questions > 0) {
            EXPECT_EQ(m_nAskedToDelete, 20);
        }
        if (row.refusal) {
            ASSERT_NE(Refusal(prepared), nullptr);
            EXPECT_EQ(Refusal(prepared)->m_kind, *row.refusal);
            ASSERT_TRUE(Refusal(prepared)->m_plan.has_value());
            EXPECT_EQ(Refusal(prepared)->m_plan->m_totals.EntriesToDelete(), 20);
            // Refused: the lock is let go at once.
            EXPECT_NE(Ready(PrepareRun(Asked(), Steps(true))), nullptr);
        } else {
            ASSERT_NE(Ready(prepared), nullptr);
            // A run that carries a plan out deletes no more than it showed.
            EXPECT_EQ(Ready(prepared)->Options().m_pPlan != nullptr, row.plans > 0);
            EXPECT_EQ(Ready(prepared)->Plan() != nullptr, row.plans > 0);
        }
        EXPECT_TRUE(m_tree.Exists("dst/old0"));
    }
}

// A purge into a destination with nothing in it has nothing to weigh: the
// plan, a whole scan of the source, is not made.
TEST_F(RunPreparationTest, AFirstMirrorIsNotPlanned) {
    struct Row {
        const char* name;
        const char* dest;
        bool holdsEntry;
        int plans;
    };
    const Row rows[] = {
        {"a destination the lock makes", "new", false, 0},
        {"an empty destination", "dst", false, 0},
        {"a destination with an entry", "dst", true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_nPlans = 0;
        if (row.holdsEntry) m_tree.WriteFile(std::string(row.dest) + "/keep", "k");
        RunOptions asked = Asked("src", row.dest);
        asked.m_bDeleteExtra = true;
        const Preparation prepared = PrepareRun(asked, Steps(true));
        ASSERT_NE(Ready(prepared), nullptr);
        EXPECT_EQ(m_nPlans, row.plans);
        EXPECT_EQ(Ready(prepared)->Plan() != nullptr, row.plans > 0);
    }
}

// A plan given up (the window closed while it planned) refuses the run and
// leaves the destination as it was.
TEST_F(RunPreparationTest, PlanGivenUpRefusesAndLeavesTheDestination) {
    m_tree.WriteFile("dst/old", "o");
    RunOptions asked = Asked();
    asked.m_bDeleteExtra = true;
    PreparationSteps steps = Steps(true);
    steps.m_fnPlan = [&](const RunOptions&) -> std::optional<RunReport> { return std::nullopt; };
    const Preparation prepared = PrepareRun(asked, steps);
    ASSERT_NE(Refusal(prepared), nullptr);
    EXPECT_EQ(Refusal(prepared)->m_kind, RefusalKind::PlanEnded);
    EXPECT_EQ(m_tree.ReadFile("dst/old"), "o");
    EXPECT_EQ(m_nQuestions, 0);
}

}  // namespace
}  // namespace tessik::test
