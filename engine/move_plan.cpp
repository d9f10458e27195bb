/*
 * Collects a plan's deletions, creations and held-back actions under one lock, then turns them
 * into moves in a single closing step. Reset opens a round, the Add methods and Hold fill three
 * lists, and Finish pairs the entries, counts what the moves replace, filters the held actions and
 * empties the lists. The counts, and the filter for all but backups, test a path and its ancestors
 * against the ends of the pairs, so what lies below a moved folder goes with it.
 */
#include "move_plan.h"

#include <unordered_set>

namespace tessik {
namespace {

// Whether `path` or a folder above it is among `tops`.
bool IsAtOrBelow(std::string path, const std::unordered_set<std::string>& tops, char separator) {
    for (;;) {
        if (tops.count(path) != 0) return true;
        const std::size_t cut = path.rfind(separator);
        if (cut == std::string::npos) return false;
        // Drops the last component with its separator, so "a/b/c" is looked up as "a/b" and then
        // "a". Whole components are compared: "ab" is never taken to be below "a".
        path.resize(cut);
    }
}

}  // namespace

void CMovePlan::Reset(bool gather) {
    std::lock_guard lock(m_lock);
    m_bGather = gather;
    m_deleted.clear();
    m_created.clear();
    m_held.clear();
}

void CMovePlan::AddDeleted(MoveCandidate entry) {
    std::lock_guard lock(m_lock);
    m_deleted.push_back(std::move(entry));
}

void CMovePlan::AddCreated(MoveCandidate entry) {
    std::lock_guard lock(m_lock);
    m_created.push_back(std::move(entry));
}

bool CMovePlan::Hold(const RunAction& action) {
    if (!m_bGather) return false;
    std::lock_guard lock(m_lock);
    m_held.push_back(action);
    return true;
}

std::vector<MovePair> CMovePlan::Finish(bool pair, char separator, std::vector<RunAction>& held, Taken& taken) {
    std::lock_guard lock(m_lock);
    std::vector<MovePair> pairs;
    // Without pairs both sets below stay empty, so every held action passes through.
    if (m_bGather && pair) pairs = PairMoves(m_deleted, m_created, separator);
    m_bGather = false;
    std::unordered_set<std::string> from;
    std::unordered_set<std::string> to;
    for (const MovePair& move : pairs) {
        from.insert(move.m_from.m_strPath);
        to.insert(move.m_strTo);
    }
    taken = {};
    if (!pairs.empty()) {
        for (const MoveCandidate& entry : m_deleted) {
            if (!IsAtOrBelow(entry.m_strPath, from, separator)) continue;
            // Entries below a moved folder count too: a folder that moves with three files listed
            // under it takes out one folder and three files.
            ++(entry.m_kind == CandidateKind::Folder ? taken.m_nDeletedFolders : taken.m_nDeletedFiles);
        }
        for (const MoveCandidate& entry : m_created) {
            if (!IsAtOrBelow(entry.m_strPath, to, separator)) continue;
            if (entry.m_kind == CandidateKind::Folder) {
                ++taken.m_nMadeFolders;
            } else {
                ++taken.m_nCopiedFiles;
                taken.m_nCopiedBytes += static_cast<std::int64_t>(entry.m_nSize);
            }
        }
    }
    held.clear();
    for (RunAction& action : m_held) {
        bool replaced = false;
        switch (action.m_kind) {
            case ActionKind::Delete: replaced = IsAtOrBelow(action.m_strPath, from, separator); break;
            // A folder moved into the backup folder whole is left out when
            // it moves whole; one with a part that moves still goes there.
            case ActionKind::Backup: replaced = from.count(action.m_strPath) != 0; break;
            case ActionKind::Copy:
            case ActionKind::MakeFolder: replaced = IsAtOrBelow(action.m_strPath, to, separator); break;
            default: break;
        }
        // The strings may be moved out because m_held is cleared right after the loop.
        if (!replaced) held.push_back(std::move(action));
    }
    m_held.clear();
    m_deleted.clear();
    m_created.clear();
    return pairs;
}

}  // namespace tessik
