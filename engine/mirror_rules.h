#pragma once
// The decisions of a run, written once: the copy thread's routines act on
// them and the planner records them, so a preview and the run that follows
// it cannot disagree. Each takes what the routine has just read (a status
// query's result and its error) and says what to do; none reads or writes
// anything itself.
#include <cstdint>
#include <string_view>

#include "destination_rules.h"
#include "platform/sys_status.h"
#include "platform/file_status.h"

namespace tessik {

// What a destination entry is, as one status query found it.
struct DestLook {
    bool m_bFound = false;     // the query succeeded
    FileStatus m_status;       // valid when found
};

// What a file job knows of its destination before it looks there: nothing
// (Look), or that the job's folder did not stand when the scan listed it, so
// this run made it empty. Such a file is not looked for: its copy is put in
// place by a rename that refuses a taken name, and only a name found taken
// after all is looked at.
enum class DestHint { Look, FolderMadeEmpty };

// A source entry as its folder's listing tells it.
struct ListedEntry {
    std::string_view m_name;
    EntryKind m_kind = EntryKind::File;
    FileAttributes m_attributes;
    std::uint64_t m_nLength = 0;
    TimeValue m_mtime = 0;
};

// What the scan does with a listed source entry, by what stands at its
// destination path; the counting pass and the scan ask the same. What needs
// more than the listing and one status query (security information, the
// content, a name the destination refuses, the backup folder) is the
// caller's to add.
struct ScanDecision {
    enum class What {
        NameAsSpecial,  // a FIFO, socket or device: never opened, named at the end
        Folder,
        File,           // a file or a link
    };
    What m_what = What::File;
    // A folder: whether its JobMakeDir is queued (nothing stands there, it
    // stands under another spelling, or its attributes are not the
    // source's), and whether its entries are listed (not a disc image
    // folder, which is kept as it is).
    bool m_bSyncFolder = false;
    bool m_bEnter = false;
    // A file: its data is there already; and, that being so, whether its
    // attributes alone differ (the copy then writes them alone).
    bool m_bUpToDate = false;
    bool m_bAttributesDiffer = false;
};
// `respelled`: a folder that stands at the destination under another
// spelling of its name (a destination that folds case).
ScanDecision DecideScan(const ListedEntry& entry, const DestLook& dest, bool respelled,
                        const Likeness& likeness = {});

// Whether `name` is that of a folder mirrored as a folder but never listed:
// it holds a disc image tree that is kept as it is.
bool IsDiscImageFolder(std::string_view name);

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
