// The folder-times job: a destination folder whose content is complete gets
// its source's last-write time, as cp -a and rsync -a give it. It runs once
// no job adds or removes anything in the folder any more, so no later copy
// changes the time again; a time that already agrees is not written.
#include "run.h"
#include "platform/file_exception.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"

namespace tessik {

// The plan's reading of a folder's times, by path: it writes nothing, so no
// swapped link can make it write anywhere.
TimeValue Run::WantedFolderTime(const FolderNode& folder) {
    // The top folder is not met in a listing: its time is read here.
    if (folder.m_tSourceTime != 0) return folder.m_tSourceTime;
    FileStatus source;
    if (!GetFileStatus(JoinPath(folder.m_strSource, "."), source)) ThrowLastError();
    return source.m_mtime;
}

bool Run::FolderTimeDiffers(const FolderNode& folder) {
    try {
        const TimeValue wanted = WantedFolderTime(folder);
        FileStatus dest;
        if (!GetFileStatus(folder.m_strDest, dest)) return true;  // the run asks
        return FolderTimeNeedsWriting(dest, wanted);
    } catch (const CFileException&) {
        return true;  // the run asks
    }
}

int Run::SetFolderTimes(Worker& worker, const FolderNode& folder) {
    // A folder passed over has had its question; its times are left alone.
    if (InPassedOverFolder(folder.m_strSource, folder.m_strDest)) return 1;
    try {
        FileStatus source;
        TimeValue wanted = folder.m_tSourceTime;
        if (wanted == 0) {
            // The top folder is not met in a listing: its time is read here.
            const SysResult<const CFolder*> sourceFolder = worker.Source().Open(folder.m_strSource);
            if (!sourceFolder.ok()) ThrowOsError(sourceFolder.code());
            if (!GetFileStatus(**sourceFolder, "", source)) ThrowLastError();
            wanted = source.m_mtime;
        }
        // Through the folder's own handle: a link swapped in on the way is
        // never followed, and one in the folder's place is never given a time.
        const SysResult<const CFolder*> opened = worker.Dest().Open(folder.m_strDest);
        if (!opened.ok()) {
            if (opened.kind() == FailureKind::FoundLink) return 1;  // its jobs have said so
            ThrowOsError(opened.code());
        }
        const CFolder* destFolder = *opened;
        FileStatus dest;
        if (!GetFileStatus(*destFolder, "", dest)) ThrowLastError();
        if (!FolderTimeNeedsWriting(dest, wanted)) return 1;
        // The attributes are the folder's own, so only the time is written;
        // the last-access time is left as it is, as rsync -a leaves it.
        dest.m_mtime = wanted;
        dest.m_atime = 0;
        SetFileStatus(*destFolder, "", dest);
        m_bFolderTimeWritten = true;
        return 1;
    } catch (const CFileException& e) {
        if (Ask(worker, {QuestionKind::CantSetFolderTime, folder.m_strDest, SystemErrorText(e.m_lOsError),
                         PromptButtons::OkCancel,
                         "Can't Set Folder Time " + folder.m_strDest + " " + SystemErrorText(e.m_lOsError)}) ==
            PromptAnswer::Ok) {
            RecordPassedOver(folder.m_strDest);
            return 1;
        }
        return 0;
    }
}

}  // namespace tessik
