// The counting pass: a second walk of the source tree that runs ahead of the
// scan once the job queue's window has filled. The queue then holds only a
// window of jobs however large the tree, while the counters, the whole run's
// bar and the remaining time still show the whole run early on.
//
// It starts only when a scan thread has to wait for the copy workers. A run
// with little to copy never fills the window, so the scan, all such a run
// does, costs no second walk. It counts the whole tree from its top, so what
// the workers had already copied before it got there counts as up to date:
// the shown figures are the higher of its own and the scan's, and at the end
// of the scan the scan's own exact figures replace them.
#include <system_error>

#include "mirror_rules.h"
#include "run.h"
#include "up_to_date.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/folder.h"

namespace tessik {
bool Run::QueueJob(const CopyJob& job) {
    if (m_jobs.IsFull()) StartCountingPass();
    return m_jobs.AppendJob(job);
}

void Run::RaiseShownCounts(std::int32_t checked, std::int32_t toCopy, std::int64_t bytes) {
    m_nChecked.RaiseTo(checked);
    m_nToCopy.RaiseTo(toCopy);
    const std::int64_t total = m_nBytesTotal.RaiseTo(bytes);
    std::int64_t scale = m_nScale;
    while (total / scale >= kScaleLimit) scale *= 2;
    m_nScale.RaiseTo(scale);
}

void Run::AddScanned(std::int32_t checked, std::int32_t toCopy, std::int64_t bytes) {
    RaiseShownCounts(m_nScanChecked += checked, m_nScanToCopy += toCopy, m_nScanBytes += bytes);
}

void Run::StartCountingPass() {
    if (m_bCountStarted.exchange(true)) return;
    try {
        m_countThread = std::thread(&Run::CountThreadProc, this);
    } catch (const std::system_error&) {
        // Without it the totals grow with the scan, as the queue lets them.
    }
}

void Run::EndCountingPass() {
    m_bCountEnd = true;
    if (m_countThread.joinable()) m_countThread.join();
}

void Run::CountThreadProc() {
    CFolder sourceRoot;
    if (m_pSourceRoot && sourceRoot.OpenSame(*m_pSourceRoot).ok()) {  // otherwise the scan reports it
        CFolder destRoot;
        const bool destOpen = OpenDestRoot(destRoot);
        CountTally tally;
        CountFolder(sourceRoot, destOpen ? &destRoot : nullptr, m_strDest, tally);
    }
    m_countDone.Set();
}

void Run::CountFolder(const CFolder& sourceFolder, const CFolder* destFolder, const std::string& dest,
                                CountTally& tally) {
    // The scan's rules for what it passes over and what it queues, without
    // its records: the scan itself names what it could not read.
    CFileFind find;
    bool more = find.FindFile(sourceFolder);
    while (more && m_bStopped == 0 && !m_bCountEnd) {
        more = find.FindNextFile();
        const std::string name = find.GetFileName();
        if (IsNeverScanned(find, name)) continue;
        const EntryKind kind = find.Kind();
        if (kind == EntryKind::Special) continue;
        const std::string d = JoinPath(dest, name);
        if (IsLeftOut(m_strDest, d, kind == EntryKind::Directory)) continue;  // below the top as its source is
        if (destFolder != nullptr && m_backup.IsBackupFolder(*destFolder, name)) continue;

        if (kind == EntryKind::Directory) {
            // As the scan decides (DecideScan): a disc image folder is not listed.
            if (IsDiscImageFolder(name)) continue;
            // Nor one the scan leaves unlisted, found idle by the plan.
            if (FileStatus destStatus; m_bMaySkipIdle && destFolder != nullptr &&
                                       GetFileStatus(*destFolder, name, destStatus) && destStatus.IsDirectory() &&
                                       SkipsIdleFolder(PathBelow(m_strDest, d), find.GetLastWriteTime(),
                                                       destStatus.m_mtime))
                continue;
            CFolder sourceChild;
            if (!sourceChild.OpenChild(sourceFolder, name).ok()) continue;
            CFolder destChild;
            const bool destOpen = destFolder != nullptr && destChild.OpenChild(*destFolder, name).ok();
            CountFolder(sourceChild, destOpen ? &destChild : nullptr, d, tally);
            continue;
        }

        ++tally.m_nChecked;
        const std::uint64_t length = find.GetLength();
        DestLook look;
        look.m_bFound = destFolder != nullptr && GetFileStatus(*destFolder, name, look.m_status);
        const ListedEntry listed{name, kind, find.GetAttributes(), length, find.GetLastWriteTime()};
        if (!DecideScan(listed, look, false, m_likeness).m_bUpToDate) {
            // A link's target text is not counted: no bytes of it pass the copy loop.
            if (kind == EntryKind::File) tally.m_nBytes += static_cast<std::int64_t>(length);
            ++tally.m_nToCopy;
        }
        RaiseShownCounts(tally.m_nChecked, tally.m_nToCopy, tally.m_nBytes);
    }
}

}  // namespace tessik
