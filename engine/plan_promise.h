#pragma once
// What a plan found that the run carrying it out must hold to. A front end
// weighs a plan's deletions before it lets the run start; should the source
// change or drop away between the plan and the run (a USB disk pulled, a
// share gone, a folder emptied), the run would otherwise delete what the
// plan never showed. So the run deletes at most what its plan said, with a
// small margin for changes made meanwhile, and never purges a destination
// folder whose source folder the plan found with entries and the run finds
// empty.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "move_pairs.h"

namespace tessik {

struct PlanPromise {
    // Entries the plan would delete or move into the backup folder.
    std::int64_t m_nDeletions = 0;
    // The source folders, by their paths below the source ("." for the
    // source itself), that the plan found with at least one entry.
    std::unordered_set<std::string> m_fullFolders;
    // Destination entries the run renames to their new place before it
    // scans, instead of copying them again and deleting the old copies; not
    // counted in m_nDeletions.
    std::vector<MovePair> m_moves;
    // False for a run the user forced (--force): it carries out the plan's
    // moves but is held to no count of its deletions, as a forced run that
    // made no plan never was.
    bool m_bLimitsDeletions = true;

    // The most entries the run may delete.
    std::int64_t DeletionLimit() const { return m_nDeletions + std::max<std::int64_t>(kMargin, m_nDeletions / 20); }
    bool FoundFull(const std::string& below) const { return m_fullFolders.count(below) != 0; }

    // Deletions beyond the plan's that a run may still make: files the
    // user removed from the source meanwhile.
    static constexpr std::int64_t kMargin = 10;
};

// The promise a plan builds while its scan threads list the source.
class PlanPromiseBuilder {
public:
    void NoteFullFolder(const std::string& below) {
        std::lock_guard lock(m_lock);
        m_promise.m_fullFolders.insert(below);
    }
    PlanPromise Take(std::int64_t deletions) {
        std::lock_guard lock(m_lock);
        PlanPromise promise = std::move(m_promise);
        m_promise = {};
        promise.m_nDeletions = deletions;
        return promise;
    }
    void Clear() {
        std::lock_guard lock(m_lock);
        m_promise = {};
    }

private:
    std::mutex m_lock;  // guards m_promise; scan threads note folders side by side
    PlanPromise m_promise;
};

}  // namespace tessik
