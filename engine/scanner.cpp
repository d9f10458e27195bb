// The scan thread: walks the source tree depth first and queues the work.
#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "run.h"
#include "mirror_rules.h"
#include "scan_pool.h"
#include "up_to_date.h"
#include "platform/last_error.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

constexpr const char* kReservedNames[] = {
    "CON", "PRN", "AUX", "CLOCK$", "NUL", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4",
};

bool EqualsIgnoringAsciiCase(const std::string& name, const char* reserved) {
    const std::size_t length = std::strlen(reserved);
    if (name.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char a = static_cast<unsigned char>(name[i]);
        unsigned char b = static_cast<unsigned char>(reserved[i]);
        if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

}  // namespace

void Run::StartScanThread() {
    // Set before the thread exists, so a worker that finds the queue empty
    // before the first append waits instead of ending.
    BeginScanning();
    m_scanDone.Reset();
    if (!StartThread(m_scanThread, &Run::ScanThreadProc, "scan")) {
        m_bScanning = 0;
        m_scanDone.Set();
    }
    PauseAfterStart();
}

void Run::ScanThreadProc() {
    // The backup folder is held from the start where it stands, so that a
    // link of the destination that leads to it is known before the purge.
    (void)m_backup.Root(false);
    // A destination folder that does not exist yet is made first, as cp and
    // rsync do; something else standing at its path is never replaced. The
    // source is named through "." so that a source given as a link to a
    // folder lends the folder's attributes, not the link's.
    const std::string sourceFolder = JoinPath(m_strSource, ".");
    FileStatus status;
    FileStatus destStatus;
    const bool sourceIsFolder = m_pSourceRoot && GetFileStatus(*m_pSourceRoot, "", status) && status.IsDirectory();
    const bool destStands = m_pDestRoot ? GetFileStatus(*m_pDestRoot, "", destStatus)
                                        : GetFileStatus(m_strDest, destStatus);
    const bool destMissing = !destStands && LastFailure() == FailureKind::NotFound;
    const bool destIsFolder = destStands && destStatus.IsDirectory();
    auto root = std::make_shared<FolderNode>(m_strSource, m_strDest, sourceIsFolder ? status.m_mtime : 0,
                                             destIsFolder ? destStatus.m_mtime : 0, !destMissing);
    {
        // Learned before the first job is queued, so every job is decided by it.
        CFolder destProbe;
        LearnDestination(OpenDestRoot(destProbe) ? &destProbe : nullptr);
    }
    DecideIdleSkipping();
    // Before the scan looks at anything: it then finds each moved entry up
    // to date at its new place and nothing to purge at its old one.
    CarryOutMoves();
    // One that the destination lock made empty for this run is made up like
    // a missing one.
    if (sourceIsFolder && (destMissing || m_bDestMade)) {
        root->Hold();
        AppendJob({JobMakeDir, sourceFolder, m_strDest, nullptr, root});
    }
    // The roots are the user's: links in their paths are followed. Below
    // them every folder is opened relative to its parent, never through a
    // link. The source is the folder the run began with, whatever its path
    // leads to now.
    CFolder sourceRoot;
    CFolder destRoot;
    const SysStatus sourceOpened = m_pSourceRoot ? sourceRoot.OpenSame(*m_pSourceRoot) : SysStatus();
    if (!m_pSourceRoot || !sourceOpened.ok()) {
        RecordUnreadableDir(m_strSource, m_pSourceRoot ? sourceOpened.code() : m_nSourceRootError);
    } else {
        const bool destOpen = OpenDestRoot(destRoot);  // not there yet: everything is to copy
        ScanTask top{std::move(sourceRoot), std::move(destRoot), m_strSource, m_strDest, root};
        if (!destOpen) top.m_dest.Close();
        ScanInParallel(top);
    }
    EndCountingPass();
    NoteTimeShift();
    // The scan's own figures are the run's: the counting pass may have met a
    // tree that changed since, or files already copied. The scale never shrinks.
    m_nChecked = m_nScanChecked.load();
    // What the scan left unlisted its plan checked, in the same run.
    if (m_bSkippedIdle) m_nChecked = std::max(m_nChecked.load(), m_pPlan->m_nChecked);
    m_nToCopy = m_nScanToCopy.load();
    m_nBytesTotal = m_nScanBytes.load();
    // Cleared after the last append and before the end event, so a worker
    // that sees it cleared also sees every job.
    EndScanning();
    m_scanDone.Set();
}

void Run::EndScanning() {
    m_bScanning = 0;
    m_jobs.WakeWaiters();  // a worker waiting on the empty queue ends now, not at its next poll
}

int Run::IsReservedName(const std::string& name) {
    for (const char* reserved : kReservedNames)
        if (EqualsIgnoringAsciiCase(name, reserved)) return 1;
    return 0;
}

int Run::ScanTree(const std::string& source, const std::string& dest) {
    // A folder given on its own is taken to stand at the destination.
    FileStatus destStatus;
    const TimeValue destTime = GetFileStatus(dest, destStatus) && destStatus.IsDirectory() ? destStatus.m_mtime : 0;
    CFolder sourceRoot;
    if (const SysStatus opened = sourceRoot.OpenRoot(source); !opened.ok()) {
        RecordUnreadableDir(source, opened.code());
        return 0;
    }
    CFolder destRoot;
    const bool destOpen = destRoot.OpenRoot(dest).ok();
    return ScanFolder(sourceRoot, destOpen ? &destRoot : nullptr, source, dest,
                      std::make_shared<FolderNode>(source, dest, 0, destTime, true));
}

void Run::FinishListing(const FolderRef& folder) {
    // When nothing was queued for the folder, the scanner itself sees its
    // content complete; the times are then written by a worker, which may
    // ask the user, as the scanner never does.
    if (!folder->Release() || folder->TimesMayBeKept()) return;
    QueueJob({JobFolderTimes, folder->m_strSource, folder->m_strDest, nullptr, folder});
}

bool Run::IsNeverScanned(const CFileFind& find, const std::string& name) const {
    return find.IsDots() || find.MatchesMask(kAttrTemporary) || (m_bReservedNames && IsReservedName(name) != 0);
}

// What the scan of one source folder shares between its entries.
struct Run::ScanListing {
    const CFolder& m_sourceFolder;
    const CFolder* m_pDestFolder;  // null: nothing stands there yet
    const std::string& m_strSource;
    const std::string& m_strDest;
    const FolderRef& m_folder;
    // The names kept so far by their folded form, where the destination folds case.
    std::unordered_map<std::string, std::string> m_keptNames;
    std::unordered_map<std::string, std::string> m_shortAliases;
    std::unordered_set<std::string> m_destSpelling;
    bool m_bNotedFull = false;  // a plan's note that the folder is not empty
};

int Run::ScanFolder(const CFolder& sourceFolder, const CFolder* destFolder, const std::string& source,
                    const std::string& dest, const FolderRef& folder) {
    CFileFind find;
    bool more = find.FindFile(sourceFolder);
    if (!more) {
        // Recorded for the end of the run; the scan goes on with the rest of
        // the tree, so one unreadable folder does not leave everything after
        // it unmirrored. The folder keeps the scanner's hold: its content is
        // not complete, and its times stay as they are.
        RecordUnreadableDir(source, find.Status().ok() ? SystemCodeFor(FailureKind::NotFound) : find.Status().code());
        NoteBusyFolder(PathBelow(m_strSource, source));  // a plan's: the run tries again
        return 0;
    }
    folder->Hold();
    // A false append means the run stopped while the queue was full.
    if (!QueueJob({JobEnterDir, source, dest, nullptr, folder})) return 1;
    ScanListing listing{sourceFolder, destFolder, source, dest, folder, {}, ShortAliasesOf(sourceFolder),
                        DestSpelling(destFolder)};
    while (m_bStopped == 0 && more) {
        more = find.FindNextFile();
        if (!ScanEntry(listing, find)) return 1;
    }
    if (m_bStopped != 0) return 1;
    if (!find.Status().ok()) {
        RecordUnreadableDir(source, find.Status().code());  // incomplete: the hold stays
        NoteBusyInListing(listing);
        return 1;
    }
    FinishListing(folder);
    return 1;
}

void Run::NoteBusyInListing(const ScanListing& listing) {
    // A plan's: what the folder's listing has to say, beside its jobs, the
    // run says again, so it lists the folder again.
    NoteBusyFolder(PathBelow(m_strSource, listing.m_strSource));
}

bool Run::ScanEntry(ScanListing& listing, const CFileFind& find) {
    const std::string name = find.GetFileName();
    if (IsNeverScanned(find, name)) return true;
    const EntryKind kind = find.Kind();
    std::string s = JoinPath(listing.m_strSource, name);
    if (IsLeftOut(m_strSource, s, kind == EntryKind::Directory)) return true;
    if (m_bPlanOnly && !listing.m_bNotedFull) {
        // The run that carries the plan out never takes this folder for empty.
        m_planBuilder.NoteFullFolder(PathBelow(m_strSource, listing.m_strSource));
        listing.m_bNotedFull = true;
    }
    // FIFOs, sockets and devices are never opened (reading a FIFO would
    // block the copy thread for ever); the user is told at the end.
    if (kind == EntryKind::Special) {
        RecordSpecialFile(s);
        NoteBusyInListing(listing);
        return true;
    }
    // An entry the destination cannot hold goes no further, a folder with
    // everything in it; the end of the run names it and says why.
    if (const std::string why =
            DestinationRefusal(name, kind, find.GetLength(), listing.m_keptNames, listing.m_shortAliases);
        !why.empty()) {
        RecordRefused(s, why);
        NoteBusyInListing(listing);
        return true;
    }
    const CFolder* destFolder = listing.m_pDestFolder;
    // What the run moved there is not mirrored over.
    if (destFolder != nullptr && m_backup.IsBackupFolder(*destFolder, name)) return true;
    DestLook look;
    look.m_bFound = destFolder != nullptr && GetFileStatus(*destFolder, name, look.m_status);
    if (look.m_bFound) NoteRespelling(listing.m_destSpelling, name);
    // A folder that stands under another spelling is renamed by this
    // folder's purge step: nothing goes into it before that.
    const bool respelled = kind == EntryKind::Directory && look.m_bFound && look.m_status.IsDirectory() &&
                           IsRespelled(listing.m_destSpelling, name);
    const ListedEntry listed{name, kind, find.GetAttributes(), find.GetLength(), find.GetLastWriteTime()};
    const ScanDecision decision = DecideScan(listed, look, respelled, m_likeness);
    const ScannedEntry entry{find, name, std::move(s), JoinPath(listing.m_strDest, name), look, decision, respelled};
    return decision.m_what == ScanDecision::What::Folder ? ScanSubfolder(listing, entry) : ScanFile(listing, entry);
}

bool Run::ScanSubfolder(ScanListing& listing, const ScannedEntry& entry) {
    const bool stands = entry.look.m_bFound && entry.look.m_status.IsDirectory();
    const bool kept = stands && !entry.respelled;
    const TimeValue sourceTime = entry.find.GetLastWriteTime();
    auto subfolder = std::make_shared<FolderNode>(entry.source, entry.dest, sourceTime,
                                                  stands ? entry.look.m_status.m_mtime : 0, kept);
    // A folder that stands already is synced too when, with the security
    // option, its security information is not the source's.
    if (entry.decision.m_bSyncFolder ||
        (m_bCopySecurity != 0 &&
         !SameSecurity(listing.m_sourceFolder, entry.name, *listing.m_pDestFolder, entry.name))) {
        listing.m_folder->Hold();
        subfolder->Hold();
        if (!QueueJob({JobMakeDir, entry.source, entry.dest, listing.m_folder, subfolder})) return false;
    }
    // Nor is one its plan found idle and that has not changed since.
    if (!entry.decision.m_bEnter ||
        (kept && SkipsIdleFolder(PathBelow(m_strSource, entry.source), sourceTime, entry.look.m_status.m_mtime))) {
        FinishListing(subfolder);
        return true;
    }
    CFolder sourceChild;
    if (const SysStatus opened = sourceChild.OpenChild(listing.m_sourceFolder, entry.name); !opened.ok()) {
        // Gone since the listing, unreadable, or a link in its place: it is
        // not entered, the end of the run names it, and the folder keeps the
        // scanner's hold (its content is incomplete).
        RecordUnreadableDir(entry.source, opened.code());
        NoteBusyInListing(listing);
        return true;
    }
    CFolder destChild;
    const bool destChildOpen = stands && destChild.OpenChild(*listing.m_pDestFolder, entry.name).ok();
    if (m_pScanPool != nullptr) {
        // A scan thread that waits for work takes the subtree.
        ScanTask task{std::move(sourceChild), std::move(destChild), entry.source, entry.dest, subfolder};
        if (m_pScanPool->Offer(task)) return true;
        ScanFolder(task.m_source, destChildOpen ? &task.m_dest : nullptr, entry.source, entry.dest, subfolder);
        return true;
    }
    ScanFolder(sourceChild, destChildOpen ? &destChild : nullptr, entry.source, entry.dest, subfolder);
    return true;
}

bool Run::ScanFile(ScanListing& listing, const ScannedEntry& entry) {
    const CFileFind& find = entry.find;
    const EntryKind kind = find.Kind();
    const FileStatus* destStatus = entry.look.m_bFound ? &entry.look.m_status : nullptr;
    if (EntryIdentity identity; kind == EntryKind::File && find.GetHardLinkIdentity(identity)) {
        // Every name of a group is met again by the run that links them.
        NoteBusyInListing(listing);
        if (m_destCaps.m_bHardLinks)
            return ScanHardLinkName(find, identity, entry.source, entry.dest, listing.m_pDestFolder, destStatus,
                                    listing.m_folder);
        NoteNoHardLinks();
    }
    const std::uint64_t length = find.GetLength();
    if (kind == EntryKind::File && destStatus != nullptr && destStatus->m_kind == EntryKind::File &&
        destStatus->m_size == length)
        CountTimeShift(destStatus->m_mtime - find.GetLastWriteTime());
    if (entry.decision.m_bUpToDate) {
        AddScanned(1, 0, 0);
        // The data is there, but a chmod changes neither size nor time: a
        // file whose attributes (or, with the security option, its security
        // information) differ is queued too, and the copy writes those
        // alone. It is not counted as one to copy: no byte of it is copied.
        // With --checksum the copy compares the content first (and counts
        // it as one to copy when it differs).
        const bool compare = m_bChecksum && kind == EntryKind::File;
        if (m_nSlicePercent > 0 && kind == EntryKind::File && !compare) NoteSliceCandidate(entry.source, entry.dest);
        if (compare || entry.decision.m_bAttributesDiffer ||
            (m_bCopySecurity != 0 &&
             !SameSecurity(listing.m_sourceFolder, entry.name, *listing.m_pDestFolder, entry.name))) {
            listing.m_folder->Hold();
            return QueueJob({JobCopyFile, entry.source, entry.dest, listing.m_folder, nullptr});
        }
        return true;
    }
    listing.m_folder->Hold();
    if (!QueueJob({JobCopyFile, entry.source, entry.dest, listing.m_folder, nullptr})) return false;
    // A link's target text is not counted: no bytes of it pass the copy
    // loop. Scan threads side by side: the shown figures only ever grow.
    AddScanned(1, 1, kind == EntryKind::File ? static_cast<std::int64_t>(length) : 0);
    return true;
}

}  // namespace tessik
