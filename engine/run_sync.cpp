// The end of a run that wrote: one flush of each file system it wrote to, so
// that a power cut right after "finished" finds every file it reported, not
// names renamed into place over data still in memory. One flush of the whole
// file system costs less than one per file and covers the folders' entries
// too.
#include "failure_text.h"
#include "run.h"
#include "platform/file_system_sync.h"

namespace tessik {
namespace {

// False when the flush failed; the system's code in `error`.
bool Flush(const CFolder& folder, int& error) {
    const SysResult<FlushResult> flushed = FlushFileSystem(folder);
    if (flushed.ok()) return true;
    error = flushed.code();
    return false;
}

}  // namespace

bool Run::WroteAnything() const {
    if (m_bDestMade || m_bFolderTimeWritten) return true;
    std::lock_guard lock(m_totalsLock);
    return m_totals.m_nFilesToCopy + m_totals.m_nFoldersToMake + m_totals.m_nStatusWrites +
               m_totals.EntriesToDelete() >
           0;
}

void Run::SyncWrittenFileSystems(Worker& worker) {
    if (!m_bSyncAtEnd || m_bPlanOnly || !WroteAnything()) return;
    CFolder dest;
    if (!OpenDestRoot(dest)) return;  // gone: its own jobs have told the user
    int error = 0;
    std::string failed;
    if (!Flush(dest, error)) failed = m_strDest;
    CFolder backup;
    if (failed.empty() && !m_strBackupDir.empty() && backup.OpenRoot(m_strBackupDir).ok() &&
        !OnSameFileSystem(dest, backup) && !Flush(backup, error))
        failed = m_strBackupDir;
    if (failed.empty()) return;
    // What the disk refused may be lost: never reported as a run done.
    Ask(worker, {QuestionKind::CantWriteToDisk, failed, SystemErrorText(error), PromptButtons::Ok,
                 WithReason("Can't Write To Disk " + failed, error)});
    m_bRanToEnd = false;
}

}  // namespace tessik
