// The planner: a preview's copy thread. It takes the scanner's jobs as the
// copy worker would and, for each, asks the same decisions as the job's
// routine (mirror_rules.h) about the same status reads; it records what the
// routine would do and writes nothing. Where the routine would ask the user
// (a source that cannot be read), nothing is planned: the run cannot say
// yet what the answer will be.
#include "run.h"
#include "up_to_date.h"
#include "platform/file_exception.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/folder_lock.h"
#include "platform/volume_caps.h"

namespace tessik {
namespace {

// What stands at the destination path `dest`, looked at from its folder
// through the worker's cursor, as the routine looks; `parent` is that folder
// (null where it cannot be opened: nothing is there yet, as far as a plan
// can tell) and `name` the entry's name in it.
DestLook LookAt(Worker& worker, const std::string& dest, const CFolder*& parent, std::string& name) {
    DestLook look;
    parent = worker.Dest().OpenParent(dest, name);
    look.m_bFound = parent != nullptr && GetFileStatus(*parent, name, look.m_status);
    return look;
}

}  // namespace

int Run::PlanJob(Worker& worker, const CopyJob& job) {
    switch (job.m_type) {
        case JobEnterDir:
            SetDirText(job.m_strDest);
            if (job.m_strSource == m_strSource) CountSourceRoot(worker, job.m_strSource);
            if (m_bDeleteExtra != 0) PlanPurge(worker, job.m_strSource, job.m_strDest);
            break;
        case JobCopyFile: PlanFile(worker, job.m_strSource, job.m_strDest); break;
        case JobMakeDir: PlanFolder(worker, job.m_strSource, job.m_strDest); break;
        case JobFolderTimes:
            // A folder's time is no action of its own; it is counted so that
            // a plan that finds nothing else still tells a run to do it.
            if (job.m_pSubfolder && FolderTimeDiffers(*job.m_pSubfolder)) {
                NoteBusyFolder(RelativeToDest(job.m_pSubfolder->m_strDest));
                std::lock_guard lock(m_totalsLock);
                ++m_totals.m_nFolderTimes;
            }
            break;
    }
    return 1;
}

void Run::PlanReleases(const CopyJob& job) {
    // A job's holds on its folders end as they do in a run, so that a
    // folder's time is looked at once its content is complete.
    auto release = [this](FolderNode& folder) {
        if (!folder.Release() || folder.TimesMayBeKept() || !FolderTimeDiffers(folder)) return;
        NoteBusyFolder(RelativeToDest(folder.m_strDest));
        std::lock_guard lock(m_totalsLock);
        ++m_totals.m_nFolderTimes;
    };
    if (job.m_pFolder) release(*job.m_pFolder);
    if (job.m_pSubfolder && job.m_type != JobFolderTimes) release(*job.m_pSubfolder);
}

void Run::NoteUndecided(const std::string& dest) {
    NoteBusyParentOf(dest);
    std::lock_guard lock(m_totalsLock);
    ++m_totals.m_nUndecided;
}

void Run::CountSourceRoot(Worker& worker, const std::string& source) {
    std::int64_t entries = 0;
    CFileFind find;
    const CFolder* root = worker.Source().Open(source);
    bool more = root != nullptr && find.FindFile(*root);
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) ++entries;
    }
    std::lock_guard lock(m_totalsLock);
    m_totals.m_nSourceRootEntries = entries;
}

void Run::PlanFile(Worker& worker, const std::string& source, const std::string& dest) {
    SetFileText(dest);
    FileStatus sourceStatus;
    std::string name;
    const CFolder* folder = worker.Source().OpenParent(source, name);
    if (folder == nullptr || !GetFileStatus(*folder, name, sourceStatus) ||
        (sourceStatus.m_kind != EntryKind::File && sourceStatus.m_kind != EntryKind::Link)) {
        NoteUndecided(dest);  // the run asks
        return;
    }
    const std::uint64_t bytes = sourceStatus.m_kind == EntryKind::File ? sourceStatus.m_size : 0;
    const CFolder* destFolder = nullptr;
    std::string destName;
    const DestLook look = LookAt(worker, dest, destFolder, destName);
    FileStep step = DecideFileStep(sourceStatus, look, m_likeness);
    if (look.m_bFound && ContentDecides(step, sourceStatus, look.m_status))
        step = PlannedContentStep(worker, step, *folder, name, dest);
    WatchOverwrite(worker, step, *folder, name, sourceStatus, look, dest);
    switch (step) {
        case FileStep::UpToDate:
            // Looked at again: the steps above may have moved the cursor.
            destFolder = worker.Dest().OpenParent(dest, destName);
            if (m_bCopySecurity != 0 && destFolder != nullptr &&
                !SameSecurity(*folder, name, *destFolder, destName))
                RecordAction(ActionKind::WriteStatus, dest, false, 0);
            break;
        case FileStep::WriteStatus: RecordAction(ActionKind::WriteStatus, dest, false, 0); break;
        case FileStep::Create:
            if (m_movePlan.IsGathering()) GatherCreated(dest, &sourceStatus);
            RecordAction(ActionKind::Copy, dest, false, bytes);
            break;
        case FileStep::Replace:
            if (!m_strBackupDir.empty()) PlanRemoval(worker, dest);
            RecordAction(ActionKind::Update, dest, false, bytes);
            break;
        case FileStep::ClearAndCreate:
            PlanRemoval(worker, dest);
            RecordAction(ActionKind::Copy, dest, false, bytes);
            break;
    }
}

void Run::PlanFolder(Worker& worker, const std::string& source, const std::string& dest) {
    // Looked at from its parent, as the routine does; "root/." is the root.
    std::string name;
    const CFolder* folder =
        BaseName(source) == "." ? worker.Source().Open(source) : worker.Source().OpenParent(source, name);
    const std::optional<FileAttributes> sourceAttributes =
        folder != nullptr ? GetFileAttributes(*folder, name) : std::nullopt;
    if (!sourceAttributes) {
        NoteUndecided(dest);  // the run asks
        return;
    }
    const CFolder* destParent = nullptr;
    std::string destName;
    const DestLook look = LookAt(worker, dest, destParent, destName);
    switch (DecideFolderStep(look)) {
        case FolderStep::Keep: {
            // Compared as the routine compares them; with security on, the
            // security copy may already bring the mode.
            const std::optional<FileAttributes> now = GetFileAttributes(*destParent, destName);
            if (MadeForRun(dest)) {
                RecordAction(ActionKind::MakeFolder, dest, true, 0);
            } else if ((now && *now != FolderAttributesFor(*sourceAttributes)) ||
                       (m_bCopySecurity != 0 && !SameSecurity(*folder, name, *destParent, destName))) {
                RecordAction(ActionKind::WriteStatus, dest, true, 0);
            }
            break;
        }
        case FolderStep::ClearAndMake:
            PlanRemoval(worker, dest);
            RecordAction(ActionKind::MakeFolder, dest, true, 0);
            break;
        case FolderStep::Make:
            if (m_movePlan.IsGathering()) GatherCreated(dest, nullptr);
            RecordAction(ActionKind::MakeFolder, dest, true, 0);
            break;
    }
}

void Run::PlanPurge(Worker& worker, const std::string& source, const std::string& dest) {
    // As the purge: without its source folder (gone since the scan, or a
    // link below the root) nothing can be told to lack a counterpart.
    const CFolder* sourceFolder = worker.Source().Open(source);
    if (sourceFolder == nullptr) return;
    // A handle of its own: the removals below move the cursor.
    CFolder destFolder;
    const CFolder* destAt = worker.Dest().Open(dest);
    if (destAt == nullptr || !destFolder.OpenSame(*destAt)) return;
    CFolder sourceNames;
    const NamesByFold folded = sourceNames.OpenSame(*sourceFolder) ? SourceNamesByFold(sourceNames) : NamesByFold();
    // The plan's actor records what the walk finds to purge, and counts the
    // entries the destination is weighed against.
    class Record final : public PurgeActor {
    public:
        Record(Run& run, Worker& worker, const std::string& dest) : m_run(run), m_worker(worker), m_dest(dest) {}
        // It goes unnamed, but the run lists the folder again to remove it.
        WalkStep Leftover(const CFolder&, const std::string&) override {
            m_run.NoteBusyFolder(m_run.RelativeToDest(m_dest));
            return WalkStep::Go;
        }
        void Listed() override { ++m_nListed; }
        WalkStep Purge(const CFolder& folder, const std::string& name) override {
            if (m_run.m_movePlan.IsGathering()) m_run.GatherDeleted(folder, name);
            m_run.PlanPurged(m_worker, folder, name);
            return WalkStep::Go;
        }
        std::int64_t m_nListed = 0;

    private:
        Run& m_run;
        Worker& m_worker;
        const std::string& m_dest;
    } record(*this, worker, dest);
    WalkPurge(*sourceFolder, destFolder, folded, record);
    const std::int64_t listed = record.m_nListed;
    std::lock_guard lock(m_totalsLock);
    m_totals.m_nDestEntries += listed;
}

void Run::PlanRemoval(Worker& worker, const std::string& dest) {
    std::string name;
    const CFolder* parent = worker.Dest().OpenParent(dest, name);
    if (parent == nullptr) return;  // nothing there to remove, or the run asks
    if (HoldsBackupFolder(*parent, name)) return;  // the run refuses, and ends
    if (m_strBackupDir.empty()) {
        PlanDeleteTree(*parent, name);
        return;
    }
    FileStatus status;
    if (!GetFileStatus(*parent, name, status)) return;
    // A folder moves whole; its entries count among those it takes away.
    CFolder folder;
    const std::int64_t inside = status.IsDirectory() && folder.OpenChild(*parent, name) ? CountTree(folder) : 0;
    {
        std::lock_guard lock(m_totalsLock);
        m_totals.m_nDestEntries += inside;
        m_totals.m_nMovedToBackup += inside;
    }
    RecordAction(ActionKind::Backup, dest, status.IsDirectory(), status.m_size,
                 BackupNameFor(RelativeToDest(dest)));
}

std::int64_t Run::CountTree(const CFolder& folder) {
    std::int64_t entries = 0;
    CFileFind find;
    bool more = find.FindFile(folder);
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        ++entries;
        CFolder child;
        if (find.IsDirectory() && child.OpenChild(folder, find.GetFileName())) entries += CountTree(child);
    }
    return entries;
}

void Run::PlanDeleteTree(const CFolder& parent, const std::string& name) {
    FileStatus status;
    if (!GetFileStatus(parent, name, status)) return;  // gone already, or the run asks
    const std::string path = parent.PathOf(name);
    CFolder folder;
    // A link, even to a folder, goes as the link itself.
    if (!status.IsDirectory() || !folder.OpenChild(parent, name)) {
        RecordAction(ActionKind::Delete, path, false, status.m_size);
        return;
    }
    std::int64_t listed = 0;
    {
        CFileFind find;
        bool more = find.FindFile(folder);
        while (more) {
            more = find.FindNextFile();
            if (find.IsDots()) continue;
            ++listed;
            PlanDeleteTree(folder, find.GetFileName());
        }
    }
    {
        std::lock_guard lock(m_totalsLock);
        m_totals.m_nDestEntries += listed;
    }
    RecordAction(ActionKind::Delete, path, true, 0);
}

}  // namespace tessik
