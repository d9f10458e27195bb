#pragma once
// What a plan found that the run carrying it out must hold to. A front end
// weighs a plan's deletions before it lets the run start; should the source
// change or drop away between the plan and the run (a USB disk pulled, a
// share gone, a folder emptied), the run would otherwise delete what the
// plan never showed. So the run deletes at most what its plan said, with a
// small margin for changes made meanwhile, and never purges a destination
// folder whose source folder the plan found with entries and the run finds
// empty.
//
// A plan of a purge also tells the run where it need not look again: the
// source folders whose listing gave it work (something to copy, make, write,
// delete or say), with every folder above them. The run still lists those,
// and any folder that changed since the plan began; the rest of the tree the
// plan found up to date, and the run does not list it a second time.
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
    // The source folders, by their paths below the source, whose listing
    // gave the plan work, and every folder above them; only meaningful when
    // m_bKnowsBusyFolders (a plan of a purge that went to its end and found
    // no more than kMostBusyFolders of them).
    std::unordered_set<std::string> m_busyFolders;
    bool m_bKnowsBusyFolders = false;
    // When the plan began, in the file times' seconds: a folder written
    // since then has changed after the plan looked at it.
    std::int64_t m_tPlanStart = 0;
    // The source entries the plan checked.
    std::int32_t m_nChecked = 0;

    // The most entries the run may delete.
    std::int64_t DeletionLimit() const { return m_nDeletions + std::max<std::int64_t>(kMargin, m_nDeletions / 20); }
    bool FoundFull(const std::string& below) const { return m_fullFolders.count(below) != 0; }
    // Whether the plan found the whole tree of the source folder at `below`
    // up to date (as far as it knows which folders gave it work).
    bool FoundIdle(const std::string& below) const {
        return m_bKnowsBusyFolders && m_busyFolders.count(below) == 0;
    }

    // Deletions beyond the plan's that a run may still make: files the
    // user removed from the source meanwhile.
    static constexpr std::int64_t kMargin = 10;
    // Past this many busy folders the plan keeps none (their paths would
    // cost more memory than a second listing of the tree costs time).
    static constexpr std::size_t kMostBusyFolders = 1 << 16;
};

// The promise a plan builds while its scan threads list the source.
class PlanPromiseBuilder {
public:
    void NoteFullFolder(const std::string& below) {
        std::lock_guard lock(m_lock);
        m_promise.m_fullFolders.insert(below);
    }
    // The plan's work came from listing the source folder at `below`
    // ("." for the source itself; `separator` joins its names).
    void NoteBusyFolder(std::string below, char separator) {
        std::lock_guard lock(m_lock);
        if (m_bTooManyBusy) return;
        for (;;) {
            // A folder noted before brought every folder above it along.
            if (!m_promise.m_busyFolders.insert(below).second) return;
            if (m_promise.m_busyFolders.size() > PlanPromise::kMostBusyFolders) {
                m_bTooManyBusy = true;
                m_promise.m_busyFolders = {};
                return;
            }
            if (below == ".") return;
            const std::size_t cut = below.rfind(separator);
            below = cut == std::string::npos ? std::string(".") : below.substr(0, cut);
        }
    }
    // `knowsBusy`: the plan noted every folder that gave it work (it looked
    // at every destination folder, as a purge does).
    PlanPromise Take(std::int64_t deletions, bool knowsBusy) {
        std::lock_guard lock(m_lock);
        PlanPromise promise = std::move(m_promise);
        promise.m_nDeletions = deletions;
        promise.m_bKnowsBusyFolders = knowsBusy && !m_bTooManyBusy;
        if (!promise.m_bKnowsBusyFolders) promise.m_busyFolders = {};
        m_promise = {};
        m_bTooManyBusy = false;
        return promise;
    }
    void Clear() {
        std::lock_guard lock(m_lock);
        m_promise = {};
        m_bTooManyBusy = false;
    }

private:
    std::mutex m_lock;  // guards the two below; scan threads and workers note folders side by side
    PlanPromise m_promise;
    bool m_bTooManyBusy = false;
};

}  // namespace tessik
