// The folder-times job: a destination folder whose content is complete gets
// its source's last-write time, as cp -a and rsync -a give it. It runs once
// no job adds or removes anything in the folder any more, so no later copy
// changes the time again; a time that already agrees is not written.
#include "run.h"
#include "platform/last_error.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"

namespace tessik {

// The plan's reading of a folder's times, by path: it writes nothing, so no
// swapped link can make it write anywhere.
std::optional<TimeValue> Run::WantedFolderTime(const FolderNode& folder) {
    // The top folder is not met in a listing: its time is read here.
    if (folder.m_tSourceTime != 0) return folder.m_tSourceTime;
    FileStatus source;
    if (!GetFileStatus(JoinPath(folder.m_strSource, "."), source)) return std::nullopt;
    return source.m_mtime;
}

bool Run::FolderTimeDiffers(const FolderNode& folder) {
    const std::optional<TimeValue> wanted = WantedFolderTime(folder);
    FileStatus dest;
    if (!wanted || !GetFileStatus(folder.m_strDest, dest)) return true;  // the run asks
    return FolderTimeNeedsWriting(dest, *wanted);
}

int Run::SetFolderTimes(Worker& worker, const FolderNode& folder) {
    // A folder passed over has had its question; its times are left alone.
    if (InPassedOverFolder(folder.m_strSource, folder.m_strDest)) return 1;
    // A time that cannot be read or written is put to the user, who passes
    // the folder over or ends the run.
    auto failed = [&](int code) {
        if (Ask(worker, {QuestionKind::CantSetFolderTime, folder.m_strDest, SystemErrorText(code),
                         PromptButtons::OkCancel,
                         "Can't Set Folder Time " + folder.m_strDest + " " + SystemErrorText(code)}) ==
            PromptAnswer::Ok) {
            RecordPassedOver(folder.m_strDest);
            return 1;
        }
        return 0;
    };
    FileStatus source;
    TimeValue wanted = folder.m_tSourceTime;
    if (wanted == 0) {
        // The top folder is not met in a listing: its time is read here.
        const SysResult<const CFolder*> sourceFolder = worker.Source().Open(folder.m_strSource);
        if (!sourceFolder.ok()) return failed(sourceFolder.code());
        if (!GetFileStatus(**sourceFolder, "", source)) return failed(LastSystemError());
        wanted = source.m_mtime;
    }
    // Through the folder's own handle: a link swapped in on the way is
    // never followed, and one in the folder's place is never given a time.
    const SysResult<const CFolder*> opened = worker.Dest().Open(folder.m_strDest);
    if (!opened.ok()) {
        if (opened.kind() == FailureKind::FoundLink) return 1;  // its jobs have said so
        return failed(opened.code());
    }
    const CFolder* destFolder = *opened;
    FileStatus dest;
    if (!GetFileStatus(*destFolder, "", dest)) return failed(LastSystemError());
    if (!FolderTimeNeedsWriting(dest, wanted)) return 1;
    // The attributes are the folder's own, so only the time is written;
    // the last-access time is left as it is, as rsync -a leaves it.
    dest.m_mtime = wanted;
    dest.m_atime = 0;
    if (const SysStatus written = SetFileStatus(*destFolder, "", dest); !written.ok()) return failed(written.code());
    m_bFolderTimeWritten = true;
    return 1;
}

}  // namespace tessik
