#pragma once
// The decisions of a run, written once: the copy thread's routines act on
// them and the planner records them, so a preview and the run that follows
// it cannot disagree. Each takes what the routine has just read (a status
// query's result and its error) and says what to do; none reads or writes
// anything itself.
#include "destination_rules.h"
#include "platform/file_exception.h"
#include "platform/file_status.h"

namespace tessik {

// What a destination entry is, as one status query found it.
struct DestLook {
    bool m_bFound = false;     // the query succeeded
    FileStatus m_status;       // valid when found
};

// A file job: how the destination counterpart of a source file (or link)
// is brought up to date.
enum class FileStep {
    UpToDate,     // nothing to do
    WriteStatus,  // up to date, but its attributes differ: the status is written
    Create,       // nothing stands there: the copy is made
    Replace,      // an older file or link stands there: the copy takes its place
    ClearAndCreate,  // a folder or special entry stands there: it goes (a folder with its tree), then the copy is made
};
FileStep DecideFileStep(const FileStatus& source, const DestLook& dest, const Likeness& likeness = {});

// A folder job: what makes a folder stand at the destination path.
enum class FolderStep {
    Keep,           // a folder stands there already
    Make,           // nothing stands there: the folder is made
    ClearAndMake,   // something else stands there: it goes, then the folder is made
};
FolderStep DecideFolderStep(const DestLook& dest);

// A purge candidate: an entry of a destination folder, with what the status
// query of its source counterpart found. Only an entry whose source
// counterpart is provably absent goes; one that cannot be looked at for any
// other reason (no permission, an I/O error) stays, and so do the system's
// own entries and the backup folder.
enum class PurgeStep { Keep, Delete };
PurgeStep DecidePurgeStep(bool isSystemEntry, bool isBackupFolder, bool sourceFound,
                          FailureKind sourceFailure);

// Whether a destination folder whose content is complete needs its source's
// last-write time `wanted` (0: unknown) written.
inline bool FolderTimeNeedsWriting(const FileStatus& dest, TimeValue wanted) {
    return dest.IsDirectory() && dest.m_mtime != wanted && wanted != 0;
}

// What a destination folder should carry: the source's attributes, never
// read-only (so the owner can always write into it), and never compressed
// or offline.
FileAttributes FolderAttributesFor(const FileAttributes& source);

}  // namespace tessik
