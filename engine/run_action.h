#pragma once
// What a run does at its destination, one action at a time: planned by a
// preview, or done by a real run. Both go through the same record, so the
// list a preview shows is the list the run that follows it reports.
#include <cstdint>
#include <string>

namespace tessik {

enum class ActionKind : std::uint8_t {
    MakeFolder,   // a folder is made
    Copy,         // a file or link is copied where nothing stood
    Update,       // a file or link takes the place of an older copy
    WriteStatus,  // an up-to-date file gets its source's attributes and times
    Delete,       // an entry is deleted (a folder after everything in it)
    Backup,       // an entry is moved into the backup folder instead of deleted or replaced
    PassOver,     // a source entry that the run passes over (special file, unreadable folder)
    Move,         // an entry the destination already holds is renamed to its new place
};

struct RunAction {
    ActionKind m_kind = ActionKind::Copy;
    // Relative to the destination folder, "." for the folder itself; raw
    // bytes as the file system has them.
    std::string m_strPath;
    bool m_bFolder = false;
    // Bytes a copy or update moves (0 for a link); the bytes of a deleted or
    // moved file.
    std::uint64_t m_nSize = 0;
    // For a move into the backup folder: the path there, relative to it (a
    // taken name gets a numbered suffix).
    std::string m_strBackupPath;
    // For a move: the entry's old path, relative to the destination folder
    // (m_strPath is its new one).
    std::string m_strMovedFrom;
    bool operator==(const RunAction&) const = default;
};

// `path` below `root` when the run made it by joining names to `root`: the
// names with the platform's separator; "." for the root itself or any other
// path.
std::string PathBelow(const std::string& root, const std::string& path);

// Told of each action as it is planned or done, on the engine's copy
// workers' threads, from several at once when a run has several workers
// (a plan has one): implementations must be thread-safe and must not call
// back into the engine.
class IActionLog {
public:
    virtual ~IActionLog() = default;
    virtual void Record(const RunAction& action) = 0;
};

// The sums of a run's actions: in a preview what the run would do, after a
// real run what it did.
struct ActionTotals {
    std::int64_t m_nFilesToCopy = 0;      // copies and updates, links included
    std::int64_t m_nBytesToCopy = 0;
    std::int64_t m_nFoldersToMake = 0;
    std::int64_t m_nStatusWrites = 0;
    std::int64_t m_nFilesToDelete = 0;    // files, links and special entries
    std::int64_t m_nFoldersToDelete = 0;
    std::int64_t m_nMovedToBackup = 0;    // entries moved (a folder's own entries counted too)
    std::int64_t m_nPassedOver = 0;
    // Entries of the destination folders the purge looked at, and of the
    // trees it would delete: what a large deletion is measured against.
    // Counted by a preview only.
    std::int64_t m_nDestEntries = 0;
    // Entries of the source folder itself (not below it); a preview only.
    std::int64_t m_nSourceRootEntries = 0;
    // Folders whose last-write time the run would set (no action line: a
    // run sets a folder's time after its content changed); a preview only.
    std::int64_t m_nFolderTimes = 0;
    // Jobs a preview could not decide, since the run would ask the user
    // first (a source entry that cannot be read).
    std::int64_t m_nUndecided = 0;
    // Entries renamed at the destination instead of copied again and
    // deleted (a folder that moves whole counts once); neither deletions
    // nor copies.
    std::int64_t m_nMoved = 0;
    // Destination entries the run would give their source entry's spelling
    // (a rename within the name's case or Unicode form, on a destination
    // that takes such names for one); no action line, a preview only.
    std::int64_t m_nRespelled = 0;
    // What the guard before mass overwrites weighs (overwrite_guard.h); a
    // preview only. Files the run would overwrite (updates of files), and
    // the destination's files the preview compared with their sources.
    std::int64_t m_nFilesToUpdate = 0;
    std::int64_t m_nDestFiles = 0;
    // Updates whose copy differs from its source by a whole number of hours
    // (up to 14), the size the same: a change of time zone.
    std::int64_t m_nHourShifted = 0;
    // Files to copy where nothing stands whose name is a destination file's
    // with one more extension, that file gone from the source.
    std::int64_t m_nFilesToCreate = 0;
    std::int64_t m_nNewExtension = 0;
    // Updates whose first bytes were sampled, and those among them that
    // cannot be told from random data while their copy's can.
    std::int64_t m_nSampled = 0;
    std::int64_t m_nLookRandom = 0;

    // Whether the run would change nothing at the destination.
    bool NothingToDo() const {
        return m_nFilesToCopy == 0 && m_nFoldersToMake == 0 && m_nStatusWrites == 0 &&
               EntriesToDelete() == 0 && m_nFolderTimes == 0 && m_nUndecided == 0 &&
               m_nMoved == 0 && m_nRespelled == 0;
    }

    std::int64_t EntriesToDelete() const {
        return m_nFilesToDelete + m_nFoldersToDelete + m_nMovedToBackup;
    }
    bool operator==(const ActionTotals&) const = default;
};

}  // namespace tessik
