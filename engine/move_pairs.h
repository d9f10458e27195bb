#pragma once
// Pairing what a plan would delete with what it would copy, so that a run
// renames an entry at the destination instead of copying it again under its
// new name and deleting the old copy: a folder renamed in the source, a file
// moved to another folder, a name whose case alone changed.
//
// A destination file pairs with a new file of the same name (or a name that
// differs in case alone), size and last-write time. A destination folder
// pairs with a new folder whose whole tree is its own: the same names below
// it, every file of the same size and time, at least one file, and nothing
// else (a link, a device) anywhere in it. A folder that pairs moves as one
// rename, and nothing below it pairs on its own.
//
// A pure function of the two lists: it reads and writes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/entry_identity.h"
#include "platform/file_status.h"

namespace tessik {

enum class CandidateKind : std::uint8_t { File, Folder, Other };

struct MoveCandidate {
    // Below the destination, the names joined with `separator` of PairMoves.
    std::string m_strPath;
    CandidateKind m_kind = CandidateKind::File;
    std::uint64_t m_nSize = 0;  // files only
    TimeValue m_tWrite = 0;     // files only
    // The destination entry as the plan found it (deleted entries only): a
    // run renames it only while it is still this entry.
    EntryIdentity m_identity;
    bool operator==(const MoveCandidate&) const = default;
};

struct MovePair {
    MoveCandidate m_from;  // the destination entry, as the plan found it
    std::string m_strTo;   // its new path below the destination
    // The entries the rename carries: 1 for a file, a folder with its tree.
    std::int64_t m_nEntries = 1;
    bool operator==(const MovePair&) const = default;
};

// `deleted`: every entry the plan would delete, each one inside a deleted
// folder too. `created`: every file the plan would copy where nothing stands
// and every folder it would make. Folders come first in the answer, then
// files, each in path order; no path is used twice on either side.
std::vector<MovePair> PairMoves(const std::vector<MoveCandidate>& deleted, const std::vector<MoveCandidate>& created,
                                char separator);

}  // namespace tessik
