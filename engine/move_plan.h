#pragma once
// What a plan gathers so that its deletions and copies can be paired into
// moves once it is complete (move_pairs.h): the entries it would delete and
// those it would make, and, where its actions are listed, the actions
// themselves, held back until the pairing has said which of them become
// moves. Any thread of a plan may add; one thread finishes it.
#include <cstdint>
#include <mutex>
#include <vector>

#include "move_pairs.h"
#include "run_action.h"

namespace tessik {

class CMovePlan {
public:
    // Before a run: a plan of a purge gathers, any other run does not.
    void Reset(bool gather);
    bool IsGathering() const { return m_bGather; }
    void AddDeleted(MoveCandidate entry);
    void AddCreated(MoveCandidate entry);
    // True when the action is kept back for Finish rather than told now.
    bool Hold(const RunAction& action);
    // What the pairs take out of the plan's sums.
    struct Taken {
        std::int64_t m_nDeletedFiles = 0;
        std::int64_t m_nDeletedFolders = 0;
        std::int64_t m_nCopiedFiles = 0;
        std::int64_t m_nCopiedBytes = 0;
        std::int64_t m_nMadeFolders = 0;
    };
    // Pairs what was gathered (nothing when `pair` is false) and stops
    // gathering. The held actions that no pair takes go to `held`, in the
    // order they came; a deletion, backup, copy or new folder that a move
    // takes the place of is left out.
    std::vector<MovePair> Finish(bool pair, char separator, std::vector<RunAction>& held, Taken& taken);

private:
    bool m_bGather = false;  // set before the run's threads start
    std::mutex m_lock;       // guards the three lists
    std::vector<MoveCandidate> m_deleted;
    std::vector<MoveCandidate> m_created;
    std::vector<RunAction> m_held;
};

}  // namespace tessik
