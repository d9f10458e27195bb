// Makes a destination folder match its source folder. Everything is reached
// through folder handles, so a link is never followed: a link in the way is
// deleted as the link itself, and a link found where a folder was is never
// entered.
#include "folder_sync.h"

#include "failure_text.h"
#include "run.h"
#include "up_to_date.h"
#include "platform/file_ops.h"
#include "platform/last_error.h"
#include "platform/volume_caps.h"

namespace tessik {

// The run's executor: carries out each decided step on the destination.
class FolderSync::RunWrites final : public FolderSync::Executor {
public:
    PromptAnswer Ask(FolderSync& job, Question question) override {
        return job.m_run.Ask(job.m_worker, std::move(question));
    }
    Flow DestUnseen(FolderSync& job, int code, const std::string* failedFolder) override {
        // A link took the place of a folder on the way: nothing is written
        // through it. Any other failure is the destination's.
        if (failedFolder != nullptr && ClassifyError(code) == FailureKind::FoundLink)
            return job.PassOverLink(*failedFolder, code);
        return job.FailedWith(code);
    }
    Flow WriteStatus(FolderSync& job, bool securityDiffers, bool attributesDiffer) override {
        return job.WriteKeptStatus(securityDiffers, attributesDiffer);
    }
    Flow Make(FolderSync& job) override { return job.MakeFolder(); }
    int Failed(FolderSync& job, int code) override { return job.FailedOnDestination(code); }
};

FolderSync::Executor& FolderSync::Writes() {
    static RunWrites writes;
    return writes;
}

int Run::SyncDirectory(Worker& worker, const std::string& source, const std::string& dest) {
    return FolderSync(*this, worker, source, dest).Sync();
}

FolderSync::FolderSync(Run& run, Worker& worker, const std::string& source, const std::string& dest,
                       Executor& executor)
    : m_run(run),
      m_worker(worker),
      m_source(source),
      m_dest(dest),
      m_executor(executor),
      m_sourceCursor(worker.Source()),
      m_destCursor(worker.Dest()) {}

int FolderSync::Sync() {
    if (m_run.InPassedOverFolder(m_source, m_dest)) return 1;
    Flow flow = ObserveSource();
    while (flow == Flow::Again) flow = ObserveSource();
    if (flow == Flow::Done) return m_nResult;
    flow = ObserveDest();
    if (flow == Flow::GoOn) flow = m_step == FolderStep::Keep ? ObserveKept() : m_executor.Make(*this);
    if (flow == Flow::Failed) return m_executor.Failed(*this, m_nFailure);
    return m_nResult;
}

FolderSync::Flow FolderSync::ObserveSource() {
    // Gone since the scan, or a link in its place, the source folder is
    // passed over with everything in it, as a vanished file is. It is looked
    // at from its parent, so a folder its owner has closed to us still lends
    // its attributes; "root/." is the root itself.
    std::string failedFolder = m_source;
    SysResult<const CFolder*> opened = nullptr;
    if (BaseName(m_source) == ".") {
        m_strSourceName.clear();
        opened = m_sourceCursor.Open(m_source);
    } else {
        opened = m_sourceCursor.OpenParent(m_source, m_strSourceName);
    }
    m_pSourceFolder = opened.value_or(nullptr);
    int code = SystemCodeFor(FailureKind::NotFolder);  // a file or a link took its place
    if (!opened.ok()) {
        failedFolder = opened.status().path();
        code = opened.code();
    } else if (const SysResult<FileAttributes> attributes = GetFileAttributes(*m_pSourceFolder, m_strSourceName);
               !attributes.ok()) {
        code = attributes.code();
    } else if ((attributes->word & kAttrDirectory) != 0) {
        m_wanted = FolderAttributesFor(*attributes);
        return Flow::GoOn;
    }
    const PromptAnswer answer =
        m_executor.Ask(*this, {QuestionKind::CantGetStatus, failedFolder, SystemErrorText(code),
                               PromptButtons::AbortRetryIgnore, WithReason("Can't Get Status " + failedFolder, code)});
    if (answer == PromptAnswer::Retry) return Flow::Again;
    if (answer != PromptAnswer::Ignore) return Done(0);
    m_run.PassOverFolder(m_source);
    return Done(1);
}

FolderSync::Flow FolderSync::ObserveDest() {
    const SysResult<const CFolder*> parent = m_destCursor.OpenParent(m_dest, m_strName);
    m_pParent = parent.value_or(nullptr);
    m_destLook = {};
    if (!parent.ok()) {
        if (const Flow flow = m_executor.DestUnseen(*this, parent.code(), &parent.status().path()); flow != Flow::GoOn)
            return flow;
    } else {
        m_destLook.m_bFound = GetFileStatus(*m_pParent, m_strName, m_destLook.m_status);
        if (!m_destLook.m_bFound && !IsAbsence(LastFailure())) {
            if (const Flow flow = m_executor.DestUnseen(*this, LastSystemError(), nullptr); flow != Flow::GoOn)
                return flow;
        }
    }
    m_step = DecideFolderStep(m_destLook);
    // A destination that keeps no modes is given none: a folder keeps its own.
    if (m_destLook.m_bFound && m_destLook.m_status.IsDirectory())
        m_wanted = AttributesToWrite(m_wanted, m_destLook.m_status.Attributes(), m_run.m_likeness);
    return Flow::GoOn;
}

FolderSync::Flow FolderSync::ObserveKept() {
    if (const SysStatus opened = m_kept.OpenChild(*m_pParent, m_strName); !opened.ok()) {
        if (opened.kind() == FailureKind::FoundLink) return PassOverLink(m_dest, opened.code());
        return FailedWith(opened.code());
    }
    const bool securityDiffers =
        m_run.m_bCopySecurity != 0 && !SameSecurity(*m_pSourceFolder, m_strSourceName, m_kept, "");
    const SysResult<FileAttributes> now = GetFileAttributes(m_kept, "");
    if (!now.ok()) return FailedWith(now.code());
    return m_executor.WriteStatus(*this, securityDiffers, *now != m_wanted);
}

FolderSync::Flow FolderSync::PassOverLink(const std::string& path, int code) {
    // Never entered: nothing is written or deleted through it.
    if (m_executor.Ask(*this, {QuestionKind::CantCopyDirectory, path, SystemErrorText(code), PromptButtons::OkCancel,
                               WithReason("Can't Copy Directory " + path, code)}) != PromptAnswer::Ok)
        return Done(0);
    m_run.PassOverFolder(path);
    return Done(1);
}

void FolderSync::RecordKept(bool changed) {
    if (m_run.MadeForRun(m_dest)) {
        m_run.RecordAction(ActionKind::MakeFolder, m_dest, true, 0);
    } else if (changed && !m_run.MadeByMove(m_dest)) {
        m_run.RecordAction(ActionKind::WriteStatus, m_dest, true, 0);
    }
}

FolderSync::Flow FolderSync::WriteKeptStatus(bool securityDiffers, bool attributesDiffer) {
    if (securityDiffers) {
        if (const SysStatus copied = m_run.CopySecurityAt(*m_pSourceFolder, m_strSourceName, m_kept, "");
            !copied.ok())
            return FailedWith(copied.code());
        // The access list carries the source's mode, so the attributes are
        // compared as the security copy left them.
        const SysResult<FileAttributes> now = GetFileAttributes(m_kept, "");
        if (!now.ok()) return FailedWith(now.code());
        attributesDiffer = *now != m_wanted;
    }
    if (attributesDiffer) {
        if (const SysStatus set = SetFileAttributes(m_kept, "", m_wanted); !set.ok()) return FailedWith(set.code());
    }
    RecordKept(attributesDiffer || securityDiffers);
    return Done(1);
}

FolderSync::Flow FolderSync::MakeFolder() {
    // The run's own destination is made where the user named it. Any other
    // folder is made under a temporary name and given its security and
    // attributes there, so that it stands under its real name only once
    // complete, and a file in its way stays until then.
    const bool direct = m_dest == m_run.m_strDest;
    if (direct && m_step == FolderStep::ClearAndMake) {
        const Run::Deletion deletion = m_run.DiscardEntryAt(m_worker, *m_pParent, m_strName);
        if (deletion != Run::Deletion::Deleted) return Done(deletion == Run::Deletion::Stop ? 0 : 1);
    }
    std::string made;
    if (const Flow flow = CreateFolder(direct, made); flow != Flow::GoOn) return flow;
    if (const Flow flow = GiveMadeStatus(made); flow != Flow::GoOn) return flow;
    if (!direct) {
        if (const Flow flow = PutInPlace(); flow != Flow::GoOn) return flow;
    }
    m_destCursor.CloseBelow(m_pParent->Path());
    m_run.RecordAction(ActionKind::MakeFolder, m_dest, true, 0);
    return Done(1);
}

FolderSync::Flow FolderSync::CreateFolder(bool direct, std::string& made) {
    if (direct) {
        if (const SysStatus folderMade = CreateDirectory(*m_pParent, m_strName); !folderMade.ok())
            return FailedWith(folderMade.code());
        made = m_strName;
        return Flow::GoOn;
    }
    // A fresh name of our own, never what stands there.
    for (int attempt = 0;; ++attempt) {
        std::string candidate = m_run.NextTemporaryName();
        const SysStatus folderMade = CreateDirectory(*m_pParent, candidate);
        if (folderMade.ok()) {
            m_strTemporary = candidate;
            made = std::move(candidate);
            return Flow::GoOn;
        }
        if (folderMade.kind() != FailureKind::Exists || attempt == 8) return FailedWith(folderMade.code());
    }
}

FolderSync::Flow FolderSync::GiveMadeStatus(const std::string& made) {
    // The folder's handle is closed when this returns, before a failure is
    // answered, so that the folder can be removed (Windows keeps an open one).
    CFolder folder;
    if (const SysStatus opened = folder.OpenChild(*m_pParent, made); !opened.ok()) return FailedWith(opened.code());
    if (const SysStatus copied = m_run.CopySecurityAt(*m_pSourceFolder, m_strSourceName, folder, ""); !copied.ok())
        return FailedWith(copied.code());
    // A file system that cannot take the attributes at all does not make
    // the folder fail.
    if (m_run.m_likeness.m_bModes) {
        if (const SysStatus set = SetFileAttributes(folder, "", m_wanted);
            !set.ok() && set.kind() != FailureKind::Unsupported)
            return FailedWith(set.code());
    }
    return Flow::GoOn;
}

FolderSync::Flow FolderSync::PutInPlace() {
    if (m_step == FolderStep::ClearAndMake) {
        // A file in the way goes just before the rename.
        const Run::Deletion deletion = m_run.DiscardEntryAt(m_worker, *m_pParent, m_strName);
        if (deletion != Run::Deletion::Deleted) {
            (void)RemoveDirectory(*m_pParent, m_strTemporary);  // ours and empty; a later run removes it if this cannot
            m_strTemporary.clear();
            if (deletion == Run::Deletion::Stop) return Done(0);
            m_run.PassOverFolder(m_dest);  // its entries have nowhere to go
            return Done(1);
        }
    }
    if (const SysStatus renamed = RenameEntry(*m_pParent, m_strTemporary, m_strName); !renamed.ok()) {
        // The folder's own name is refused (a name the file system does not
        // allow): it is passed over with everything in it, and the rest of
        // the tree is mirrored.
        const int code = renamed.code();
        if (m_run.DestinationGone(code)) return Done(0);
        // Ours and empty; a later run removes it if this cannot.
        (void)RemoveDirectory(*m_pParent, m_strTemporary);
        m_strTemporary.clear();
        const std::string refusal = NameRefusal(m_strName, m_run.m_destCaps);
        const std::string why = refusal.empty() ? SystemErrorText(code) : refusal;
        const std::string text = "Can't Copy Directory " + m_dest;
        if (m_run.Ask(m_worker, {QuestionKind::CantCopyDirectory, m_dest, why, PromptButtons::OkCancel,
                                 refusal.empty() ? WithReason(text, code) : text + "\n" + why}) != PromptAnswer::Ok)
            return Done(0);
        m_run.PassOverFolder(m_dest);
        return Done(1);
    }
    m_strTemporary.clear();
    return Flow::GoOn;
}

int FolderSync::FailedOnDestination(int code) {
    if (m_run.DestinationGone(code)) return 0;  // nothing more is tried there
    if (!m_strTemporary.empty() && m_pParent != nullptr) {
        // Security or attributes may have made it hard to remove; it is
        // ours and empty, and a later run removes it if this cannot.
        m_run.DeleteTreeAt(m_worker, *m_pParent, m_strTemporary, Run::Recording::Off);
    }
    m_run.Ask(m_worker, {QuestionKind::CantCopyDirectory, m_dest, SystemErrorText(code), PromptButtons::Ok,
                         WithReason("Can't Copy Directory " + m_dest, code)});
    return 0;
}

}  // namespace tessik
