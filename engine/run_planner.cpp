// The planner: a preview's copy thread. It takes the scanner's jobs as the
// copy worker would and runs the job's own routine (file_copy.h,
// folder_sync.h) with an executor that records what the routine decides
// and writes nothing. Where the routine would ask the user (a source that
// cannot be read), nothing is planned: the run cannot say yet what the
// answer will be.
#include "file_copy.h"
#include "folder_sync.h"
#include "run.h"
#include "up_to_date.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"
#include "platform/folder_lock.h"
#include "platform/volume_caps.h"

namespace tessik {

// The plan's executor for file and folder jobs: what the job's own
// observe-and-decide steps found to do is recorded, never done; where the
// run would ask the user, the job is counted as undecided and ends there.
// Stateless: one serves every plan.
class PlanRecorder final : public FileCopy::Executor, public FolderSync::Executor {
public:
    static PlanRecorder& Instance() {
        static PlanRecorder recorder;
        return recorder;
    }

    bool OpensSource() const override { return false; }
    PromptAnswer Ask(FileCopy& job, Question) override { return Undecided(job.m_run, job.m_dest); }
    PromptAnswer Ask(FolderSync& job, Question) override { return Undecided(job.m_run, job.m_dest); }
    // A destination folder that cannot be opened is not there yet, as far
    // as a plan can tell: the folder job before it would make it.
    FileCopy::Flow DestUnseen(FileCopy&, int, const std::string*) override { return FileCopy::Flow::GoOn; }
    FolderSync::Flow DestUnseen(FolderSync&, int, const std::string*) override { return FolderSync::Flow::GoOn; }
    int Failed(FileCopy& job, int /*code*/) override {
        Undecided(job.m_run, job.m_dest);
        return 1;
    }
    int Failed(FolderSync& job, int /*code*/) override {
        Undecided(job.m_run, job.m_dest);
        return 1;
    }

    FileCopy::Flow Carry(FileCopy& job) override {
        Run& run = job.m_run;
        const std::string& dest = job.m_dest;
        const FileStatus& source = job.m_sourceStatus;
        run.WatchOverwrite(job.m_step, *job.m_pSourceFolder, job.m_strSourceName, source, job.m_destLook,
                           job.m_pDestFolder, job.m_strDestName);
        const std::uint64_t bytes = source.m_kind == EntryKind::File ? source.m_size : 0;
        switch (job.m_step) {
            case FileStep::UpToDate:
                if (job.m_bSecurityDiffers) run.RecordAction(ActionKind::WriteStatus, dest, false, 0);
                break;
            case FileStep::WriteStatus: run.RecordAction(ActionKind::WriteStatus, dest, false, 0); break;
            case FileStep::Create:
                if (run.m_movePlan.IsGathering()) run.GatherCreated(dest, &source);
                run.RecordAction(ActionKind::Copy, dest, false, bytes);
                break;
            case FileStep::Replace:
                if (!run.m_strBackupDir.empty()) run.PlanRemoval(job.m_worker, dest);
                run.RecordAction(ActionKind::Update, dest, false, bytes);
                break;
            case FileStep::ClearAndCreate:
                run.PlanRemoval(job.m_worker, dest);
                run.RecordAction(ActionKind::Copy, dest, false, bytes);
                break;
        }
        return job.Done(1);
    }

    FolderSync::Flow WriteStatus(FolderSync& job, bool securityDiffers, bool attributesDiffer) override {
        job.RecordKept(securityDiffers || attributesDiffer);
        return job.Done(1);
    }
    FolderSync::Flow Make(FolderSync& job) override {
        Run& run = job.m_run;
        if (job.m_step == FolderStep::ClearAndMake) {
            run.PlanRemoval(job.m_worker, job.m_dest);
        } else if (run.m_movePlan.IsGathering()) {
            run.GatherCreated(job.m_dest, nullptr);
        }
        run.RecordAction(ActionKind::MakeFolder, job.m_dest, true, 0);
        return job.Done(1);
    }

private:
    // The run would ask first: the plan cannot say yet what the answer will
    // be, and plans nothing for the job.
    static PromptAnswer Undecided(Run& run, const std::string& dest) {
        run.NoteUndecided(dest);
        return PromptAnswer::Cancel;
    }
};

int Run::PlanJob(Worker& worker, const CopyJob& job) {
    switch (job.m_type) {
        case JobEnterDir:
            SetDirText(job.m_strDest);
            if (job.m_strSource == m_strSource) CountSourceRoot(worker, job.m_strSource);
            if (m_bDeleteExtra != 0) PlanPurge(worker, job.m_strSource, job.m_strDest);
            break;
        // The run's own routines, with the plan's executor.
        case JobCopyFile: FileCopy(*this, worker, job.m_strSource, job.m_strDest, PlanRecorder::Instance()).Copy(); break;
        case JobMakeDir: FolderSync(*this, worker, job.m_strSource, job.m_strDest, PlanRecorder::Instance()).Sync(); break;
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
    const CFolder* root = worker.Source().Open(source).value_or(nullptr);
    bool more = root != nullptr && find.FindFile(*root);
    while (more) {
        more = find.FindNextFile();
        if (!find.IsDots()) ++entries;
    }
    std::lock_guard lock(m_totalsLock);
    m_totals.m_nSourceRootEntries = entries;
}

void Run::PlanPurge(Worker& worker, const std::string& source, const std::string& dest) {
    // As the purge: without its source folder (gone since the scan, or a
    // link below the root) nothing can be told to lack a counterpart.
    const CFolder* sourceFolder = worker.Source().Open(source).value_or(nullptr);
    if (sourceFolder == nullptr) return;
    // A handle of its own: the removals below move the cursor.
    CFolder destFolder;
    const CFolder* destAt = worker.Dest().Open(dest).value_or(nullptr);
    if (destAt == nullptr || !destFolder.OpenSame(*destAt).ok()) return;
    CFolder sourceNames;
    const NamesByFold folded = sourceNames.OpenSame(*sourceFolder).ok() ? SourceNamesByFold(sourceNames) : NamesByFold();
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
    const CFolder* parent = worker.Dest().OpenParent(dest, name).value_or(nullptr);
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
    const std::int64_t inside = status.IsDirectory() && folder.OpenChild(*parent, name).ok() ? CountTree(folder) : 0;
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
        if (find.IsDirectory() && child.OpenChild(folder, find.GetFileName()).ok()) entries += CountTree(child);
    }
    return entries;
}

void Run::PlanDeleteTree(const CFolder& parent, const std::string& name) {
    FileStatus status;
    if (!GetFileStatus(parent, name, status)) return;  // gone already, or the run asks
    const std::string path = parent.PathOf(name);
    CFolder folder;
    // A link, even to a folder, goes as the link itself.
    if (!status.IsDirectory() || !folder.OpenChild(parent, name).ok()) {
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
