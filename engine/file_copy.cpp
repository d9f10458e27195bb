// Copies one file (or one link) onto its destination path: checks once more
// whether the destination is up to date, writes the copy under a temporary
// name in the destination folder (in chunks of kBufferSize, so that a stop
// takes effect between chunks), gives it the source's security information
// and status, and only then renames it over the old copy. Until that rename
// the old copy stays as it was; after a stop, a failure or a full disk the
// temporary goes and the old copy is still there; a kill leaves the old copy
// or the new one under the real name, never a mix. Both sides are reached
// through folder handles, never followed through a link. Every failure is
// put to the user once, here.
#include "file_copy.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "failure_text.h"
#include "run.h"
#include "stopped_copy_text.h"
#include "up_to_date.h"
#include "worker_tally.h"
#include "platform/file_ops.h"
#include "platform/last_error.h"

namespace tessik {
namespace {

// The file bar's range stays below this value.
constexpr std::uint64_t kRangeLimit = 0x7FFF;

// The power of two that brings `length` below the file bar's range limit.
std::uint64_t ProgressDivisor(std::uint64_t length) {
    std::uint64_t divisor = 1;
    while (length / divisor >= kRangeLimit) divisor *= 2;
    return divisor;
}

// Closes a file on a path that is failing already; a second failure adds
// nothing the user could act on.
void CloseQuietly(CFile& file) noexcept { (void)file.Close(); }

// A failure of the file copy that carries its own words rather than the
// system's text for a code, and what kind of question it makes.
struct CopyRefused {
    QuestionKind kind;
    std::string text;
};

}  // namespace

// The run's executor: carries out each decided step on the destination.
class FileCopy::RunWrites final : public FileCopy::Executor {
public:
    bool OpensSource() const override { return true; }
    PromptAnswer Ask(FileCopy& job, Question question) override {
        return job.m_run.Ask(job.m_worker, std::move(question));
    }
    Flow DestUnseen(FileCopy& job, int code, const std::string* failedFolder) override {
        if (failedFolder == nullptr || ClassifyError(code) != FailureKind::FoundLink) return job.FailedWith(code);
        // A link took the place of a destination folder: nothing is written
        // through it, and what lies below it waits for the next run.
        const bool goOn = Ask(job, {QuestionKind::CantCopyDirectory, *failedFolder, SystemErrorText(code),
                                    PromptButtons::OkCancel, WithReason("Can't Copy Directory " + *failedFolder, code)}) ==
                          PromptAnswer::Ok;
        if (!goOn) return job.Done(0);
        job.m_run.PassOverFolder(*failedFolder);
        return job.Done(1);
    }
    Flow Carry(FileCopy& job) override {
        if (job.m_step == FileStep::UpToDate || job.m_step == FileStep::WriteStatus) return job.WriteStatusOnly();
        return job.CopyIntoPlace();
    }
    int Failed(FileCopy& job, int code) override { return job.FailedOnDestination(code); }
};

FileCopy::Executor& FileCopy::Writes() {
    static RunWrites writes;
    return writes;
}

int Run::CopyOneFile(Worker& worker, const std::string& source, const std::string& dest, DestHint hint) {
    return FileCopy(*this, worker, source, dest, FileCopy::Writes(), hint).Copy();
}

bool FileCopy::ShownUntilDone::Take() {
    int nobody = -1;
    if (!shown) shown = shownBy.compare_exchange_strong(nobody, worker) || nobody == worker;
    return shown;
}

FileCopy::ShownUntilDone::~ShownUntilDone() {
    if (shown) shownBy = -1;
}

FileCopy::FileCopy(Run& run, Worker& worker, const std::string& source, const std::string& dest,
                   Executor& executor, DestHint hint)
    : m_run(run),
      m_worker(worker),
      m_source(source),
      m_dest(dest),
      m_executor(executor),
      m_shown{run.m_nFileShownBy, worker.Number()},
      m_sourceCursor(worker.Source()),
      m_destCursor(worker.Dest()),
      m_hint(hint) {}

FileCopy::~FileCopy() {
    // The files close first, as they did before the other names learn the end.
    CloseQuietly(m_sourceFile);
    CloseQuietly(m_destFile);
    m_run.FinishFirstName(m_dest, m_bFirstNameCopied);
}

int FileCopy::Copy() {
    if (m_shown.Take()) m_run.SetFileText(m_dest);
    if (m_run.InPassedOverFolder(m_source, m_dest)) return 1;  // that folder's question was asked already
    try {
        for (;;) {
            Flow flow = Observe();
            if (flow == Flow::GoOn) flow = m_executor.Carry(*this);
            if (flow == Flow::Failed) return m_executor.Failed(*this, m_nFailure);
            if (flow != Flow::Again) return m_nResult;
        }
    } catch (const CopyRefused& refused) {
        if (m_run.m_bDestGone) return 0;  // the stop came from the destination's loss
        return Failed({refused.kind, m_dest, {}, {}, refused.text});
    }
}

FileCopy::Flow FileCopy::Observe() {
    Flow flow = ObserveSource();
    if (flow == Flow::GoOn) flow = ObserveDest();
    if (flow == Flow::GoOn) flow = CompareContent();
    if (flow == Flow::GoOn) flow = CompareSecurity();
    return flow;
}

FileCopy::Flow FileCopy::AskSourceSide(Question question) {
    question.m_buttons = PromptButtons::AbortRetryIgnore;
    const PromptAnswer answer = m_executor.Ask(*this, std::move(question));
    if (answer == PromptAnswer::Retry) return Flow::Again;
    if (answer != PromptAnswer::Ignore) return Done(0);
    m_run.RecordPassedOver(m_source);
    return Done(1);
}

FileCopy::Flow FileCopy::ObserveSource() {
    // The source folder's handle is taken as it is: one removed since it was
    // opened shows when its file cannot be found there (below).
    const SysResult<const CFolder*> sourceFolder =
        m_sourceCursor.OpenParent(m_source, m_strSourceName, CFolderCursor::Held::Trusted);
    m_pSourceFolder = sourceFolder.value_or(nullptr);
    if (!sourceFolder.ok()) {
        // The source folder went, or a link took its place, since the scan:
        // its files are passed over with it, at one question.
        const int code = sourceFolder.code();
        const std::string& failedFolder = sourceFolder.status().path();
        const PromptAnswer answer =
            m_executor.Ask(*this, {QuestionKind::CantGetStatus, failedFolder, SystemErrorText(code),
                                   PromptButtons::AbortRetryIgnore, WithReason("Can't Get Status " + failedFolder, code)});
        if (answer == PromptAnswer::Retry) return Flow::Again;
        if (answer != PromptAnswer::Ignore) return Done(0);
        m_run.PassOverFolder(failedFolder);
        return Done(1);
    }
    // A file the run copies is opened at once, with its status as it was at
    // its open (file.h): the status the copy is given is that of the data it
    // copies. What cannot be opened so (a link, a FIFO, a file gone or
    // barred), and every source a plan looks at, is looked at by its name.
    CloseQuietly(m_sourceFile);
    if (m_executor.OpensSource() && m_sourceFile.OpenRead(*m_pSourceFolder, m_strSourceName, m_sourceStatus).ok())
        return Flow::GoOn;
    CloseQuietly(m_sourceFile);
    if (!GetFileStatus(*m_pSourceFolder, m_strSourceName, m_sourceStatus)) {
        const int code = LastSystemError();
        // A folder removed since its handle was opened (and perhaps made
        // again under its name) is looked for afresh, once a job.
        if (!m_bSourceFolderRefreshed && m_sourceCursor.DropIfRemoved(std::string(ParentFolder(m_source)))) {
            m_bSourceFolderRefreshed = true;
            return Flow::Again;
        }
        return AskSourceSide({QuestionKind::CantGetStatus, m_source, SystemErrorText(code), {},
                              WithReason("Can't Get Status " + m_source, code)});
    }
    // The tree changed since the scan: what stands at the source is no file
    // any more. A FIFO or device is never opened (a read could block for
    // ever), and the destination is left as it is.
    if (m_sourceStatus.m_kind != EntryKind::File && m_sourceStatus.m_kind != EntryKind::Link)
        return AskSourceSide({QuestionKind::CantReadFile, m_source, {}, {}, "Can't Read Open File " + m_source});
    return Flow::GoOn;
}

FileCopy::Flow FileCopy::ObserveDest() {
    // The folder's handle is taken as it is, as the source's is: one removed
    // since it was opened refuses the temporary (CreateTemporary).
    const SysResult<const CFolder*> destFolder =
        m_destCursor.OpenParent(m_dest, m_strDestName, CFolderCursor::Held::Trusted);
    m_pDestFolder = destFolder.value_or(nullptr);
    m_destLook = {};
    // In a folder this run made, nothing is looked for: the rename that puts
    // the copy in place refuses a name taken meanwhile (PlaceWithoutLook).
    m_bLookSkipped = m_hint == DestHint::FolderMadeEmpty && !m_run.m_bNoRenameIfFree;
    if (!destFolder.ok()) {
        if (const Flow flow = m_executor.DestUnseen(*this, destFolder.code(), &destFolder.status().path());
            flow != Flow::GoOn)
            return flow;
    } else if (!m_bLookSkipped) {
        m_destLook.m_bFound = GetFileStatus(*m_pDestFolder, m_strDestName, m_destLook.m_status);
        if (!m_destLook.m_bFound && !IsAbsence(LastFailure())) {
            if (const Flow flow = m_executor.DestUnseen(*this, LastSystemError(), nullptr); flow != Flow::GoOn)
                return flow;
        }
    }
    m_step = DecideFileStep(m_sourceStatus, m_destLook, m_run.m_likeness);
    return Flow::GoOn;
}

FileCopy::Flow FileCopy::CompareSecurity() {
    // With the data there already, the scan queued the file for its
    // security information or its attributes, and only what differs is
    // written.
    const bool dataThere = m_step == FileStep::UpToDate || m_step == FileStep::WriteStatus;
    m_bSecurityDiffers = dataThere && m_run.m_bCopySecurity != 0 &&
                         !SameSecurity(*m_pSourceFolder, m_strSourceName, *m_pDestFolder, m_strDestName);
    return Flow::GoOn;
}

FileCopy::Flow FileCopy::CompareContent() {
    if (!m_run.ContentDecides(m_step, m_sourceStatus, m_destLook.m_status)) return Flow::GoOn;
    int code = 0;
    switch (m_run.CompareEntryContent(*m_pSourceFolder, m_strSourceName, *m_pDestFolder, m_strDestName, code)) {
        case ContentVerdict::Same: break;
        case ContentVerdict::Differs:
            m_step = FileStep::Replace;
            m_run.CountContentChange(m_sourceStatus.m_size);
            break;
        case ContentVerdict::Stopped: return Done(1);  // nothing known, nothing written
        case ContentVerdict::FirstUnreadable:
            return AskSourceSide({QuestionKind::CantReadFile, m_source, SystemErrorText(code), {},
                                  WithReason("Can't Read Open File " + m_source, code)});
        case ContentVerdict::SecondUnreadable: return FailedWith(code);
    }
    return Flow::GoOn;
}

FileCopy::Flow FileCopy::WriteStatusOnly() {
    const CFolder& sourceFolder = *m_pSourceFolder;
    const CFolder& destFolder = *m_pDestFolder;
    if (m_bSecurityDiffers) {
        if (const SysStatus copied = m_run.CopySecurityAt(sourceFolder, m_strSourceName, destFolder, m_strDestName);
            !copied.ok())
            return FailedWith(copied);
        if (m_step == FileStep::UpToDate) m_run.RecordAction(ActionKind::WriteStatus, m_dest, false, 0);
    }
    if (m_step == FileStep::UpToDate) {
        m_bFirstNameCopied = true;
        return Done(1);
    }
    const FileStatus& destStatus = m_destLook.m_status;
    if (destStatus.IsReadOnly()) {
        FileStatus writable = destStatus;
        const FileAttributes cleared = ClearReadOnly(destStatus.Attributes());
        writable.m_attribute = static_cast<std::uint8_t>(cleared.word);
        writable.m_mode = cleared.mode;
        if (const SysStatus madeWritable = SetFileStatus(destFolder, m_strDestName, writable); !madeWritable.ok())
            return FailedWith(madeWritable);
    }
    if (const SysStatus written =
            SetFileStatus(destFolder, m_strDestName, m_run.StatusToWrite(m_sourceStatus, destFolder, m_strDestName));
        !written.ok())
        return FailedWith(written);
    m_bFirstNameCopied = true;  // the data was there already
    m_run.RecordAction(ActionKind::WriteStatus, m_dest, false, 0);
    return Done(1);
}

FileCopy::Flow FileCopy::CopyIntoPlace() {
    Flow flow = OpenSource();
    if (flow == Flow::GoOn) flow = LinkAsFurtherName();
    if (flow == Flow::GoOn) flow = CreateTemporary();
    if (flow == Flow::GoOn) flow = FillTemporary();
    if (flow == Flow::GoOn) flow = GiveTemporaryStatus();
    if (flow == Flow::GoOn && m_bLookSkipped) flow = PlaceWithoutLook();
    if (flow == Flow::GoOn) flow = ClearTheWay();
    if (flow == Flow::GoOn) return Done(PutInPlace());
    return flow;
}

FileCopy::Flow FileCopy::OpenSource() {
    if (m_sourceFile.IsOpen()) return Flow::GoOn;  // opened as it was looked at
    int code = 0;
    if (m_sourceStatus.m_kind == EntryKind::Link) {
        const SysResult<std::string> target = ReadLink(*m_pSourceFolder, m_strSourceName);
        if (target.ok()) {
            m_linkTarget = *target;
            return Flow::GoOn;
        }
        code = target.code();
    } else {
        const SysStatus opened = m_sourceFile.OpenRead(*m_pSourceFolder, m_strSourceName);
        if (opened.ok()) return Flow::GoOn;
        code = opened.code();
    }
    return AskSourceSide({QuestionKind::CantReadFile, m_source, SystemErrorText(code), {},
                          WithReason("Can't Read Open File " + m_source, code)});
}

FileCopy::Flow FileCopy::LinkAsFurtherName() {
    // A further name of a source file whose first name this run copied
    // becomes a name of that copy (not where the old copy goes into a
    // backup folder first, nor where something other than a file is in the
    // way).
    if (m_sourceStatus.m_kind != EntryKind::File || !m_run.m_strBackupDir.empty() ||
        (m_step != FileStep::Create && m_step != FileStep::Replace))
        return Flow::GoOn;
    const std::string firstDest = m_run.LinkedCopyOf(*m_pSourceFolder, m_strSourceName, m_dest);
    if (firstDest.empty()) return Flow::GoOn;
    if (m_run.LinkToFirstName(m_worker, firstDest, m_dest) == 1) {
        CloseQuietly(m_sourceFile);
        RecordMade(0);
        return Done(1);
    }
    // Copied on its own after all; the cursor has moved.
    const SysResult<const CFolder*> destFolder = m_destCursor.OpenParent(m_dest, m_strDestName);
    m_pDestFolder = destFolder.value_or(nullptr);
    if (!destFolder.ok()) return FailedWith(destFolder.status());
    return Flow::GoOn;
}

void FileCopy::TemporaryMade(const std::string& name) {
    m_strTemporary = name;
    if (m_run.m_fnTemporaryMadeForTest) m_run.m_fnTemporaryMadeForTest(m_pDestFolder->PathOf(name));
}

FileCopy::Flow FileCopy::CreateTemporary() {
    // A fresh name of our own, never what stands there.
    for (int attempt = 0;; ++attempt) {
        const std::string name = m_run.NextTemporaryName();
        if (m_linkTarget) {
            const SysStatus made = CreateLink(*m_linkTarget, *m_pDestFolder, name);
            if (made.ok()) {
                TemporaryMade(name);
                return Flow::GoOn;
            }
            if (made.kind() != FailureKind::Exists || attempt == 8) return FailedWith(made);
            continue;
        }
        const SysStatus created = m_destFile.CreateNew(*m_pDestFolder, name);
        if (created.ok()) {
            TemporaryMade(name);
            return Flow::GoOn;
        }
        // A folder removed since its handle was opened (and perhaps made
        // again under its name) takes no new entry: it is looked for
        // afresh, once a job, and the job starts again from the source.
        if (IsAbsence(created.kind()) && !m_bDestFolderRefreshed &&
            m_destCursor.DropIfRemoved(std::string(ParentFolder(m_dest)))) {
            m_bDestFolderRefreshed = true;
            return Flow::Again;
        }
        if (created.kind() != FailureKind::Exists || attempt == 8) return FailedWith(created);
    }
}

FileCopy::Flow FileCopy::FillTemporary() {
    m_nCopied = 0;
    if (m_linkTarget) {
        if (m_run.m_bVerify && !(ReadLink(*m_pDestFolder, m_strTemporary) == *m_linkTarget))
            throw CopyRefused{QuestionKind::CantVerifyFile, m_dest + " The link read back differs from the source's; the old copy is kept."};
        return Flow::GoOn;
    }
    return CopyData();
}

FileCopy::Flow FileCopy::CopyData() {
    // A file that grows while it is copied is copied up to the length it had
    // when it was opened; the next run brings the rest.
    const std::uint64_t length = m_sourceFile.GetLength().value_or(m_sourceStatus.m_size);
    if (!m_run.m_destCaps.m_bKeepsHoles) m_sourceFile.CopyHolesAsData();
    // With a read-back to come, every byte read passes the digest.
    std::optional<CDigestStream> digest;
    if (m_run.m_bVerify) {
        digest.emplace();
        m_sourceFile.CopyThroughCallerBuffer();
    }
    const std::uint64_t divisor = ProgressDivisor(length);
    if (m_shown.shown) m_run.m_nFileRange = static_cast<std::int32_t>(length / divisor);

    unsigned char* const buffer = m_worker.Buffer(Run::kBufferSize);
    std::optional<Run::LargeCopyMark> large(std::in_place, m_run, length);
    std::uint64_t copied = 0;
    while (m_run.m_bStopped == 0 && copied < length) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(Run::kBufferSize, length - copied));
        const std::int64_t chunkStart = SteadyMicros();
        if (!m_shown.shown && m_shown.Take()) {
            m_run.SetFileText(m_dest);
            m_run.m_nFileRange = static_cast<std::int32_t>(length / divisor);
        }
        const SysResult<std::size_t> chunk = m_sourceFile.CopyChunkTo(m_destFile, buffer, want);
        if (!chunk.ok()) return FailedWith(chunk.status());
        const std::size_t count = *chunk;
        // Counted chunk by chunk, so a large file in progress already gives
        // the speed and the remaining time.
        m_run.CountChunkTime(m_worker, SteadyMicros() - chunkStart, count);
        if (count == 0) break;
        if (digest && m_sourceFile.LastChunkWasHole()) {
            digest->AddZeros(count);
        } else if (digest) {
            digest->Add(buffer, count);
        }
        // The bar shows the bytes done before this chunk.
        if (m_shown.shown) m_run.m_nFilePos = static_cast<std::int32_t>(copied / divisor);
        m_run.m_nBytesCopied += static_cast<std::int64_t>(count);
        copied += count;
    }
    large.reset();  // the read-back below moves nothing onto the copy
    if (copied != length) {
        const bool stopped = m_run.m_bStopped != 0;
        throw CopyRefused{stopped ? QuestionKind::CopyCutShort : QuestionKind::SourceChangedSize,
                          m_dest + (stopped ? "\n" + StoppedCopyText(LeftByCutShortCopy(m_step))
                                          : std::string(" The source file changed size while it was copied."))};
    }
    if (const SysStatus closed = m_sourceFile.Close(); !closed.ok()) return FailedWith(closed);
    if (m_run.m_fnAfterWriteForTest) m_run.m_fnAfterWriteForTest(m_pDestFolder->PathOf(m_strTemporary));
    if (digest) {
        const SysResult<ContentVerdict> readBack = m_run.ReadBackMatches(m_destFile, length, digest->Digest());
        if (!readBack.ok()) return FailedWith(readBack.status());
        if (readBack == ContentVerdict::Stopped)
            throw CopyRefused{QuestionKind::CopyCutShort, m_dest + " The copy was stopped before it was read back."};
        if (readBack == ContentVerdict::Differs)
            throw CopyRefused{QuestionKind::CantVerifyFile, m_dest + " The copy read back differs from what was read from the source;"
                                       " the old copy is kept."};
    }
    // Without the security option, the status goes on through the open
    // file: no name is looked up again, and no status read is needed.
    if (StatusThroughHandle()) {
        const SysStatus written =
            m_destFile.SetStatus(m_sourceStatus, m_run.m_likeness.m_bModes ? CFile::StatusParts::TimesAndAttributes
                                                                         : CFile::StatusParts::Times);
        if (!written.ok()) return FailedWith(written);
    }
    if (const SysStatus closed = m_destFile.Close(); !closed.ok()) return FailedWith(closed);
    m_nCopied = copied;
    return Flow::GoOn;
}

bool FileCopy::StatusThroughHandle() const { return m_run.m_bCopySecurity == 0 && !m_linkTarget; }

FileCopy::Flow FileCopy::GiveTemporaryStatus() {
    if (StatusThroughHandle()) return Flow::GoOn;  // given before the file was closed
    // Security and status go onto the temporary, so that the copy stands
    // under its real name only once it is complete in every respect.
    if (const SysStatus copied = m_run.CopySecurityAt(*m_pSourceFolder, m_strSourceName, *m_pDestFolder, m_strTemporary);
        !copied.ok())
        return FailedWith(copied);
    if (const SysStatus written = SetFileStatus(*m_pDestFolder, m_strTemporary,
                                                m_run.StatusToWrite(m_sourceStatus, *m_pDestFolder, m_strTemporary));
        !written.ok())
        return FailedWith(written);
    return Flow::GoOn;
}

FileCopy::Flow FileCopy::ClearTheWay() {
    if (m_step == FileStep::ClearAndCreate) {
        // A folder (or a special entry) in the way goes just before the
        // rename; an older file or link is replaced by the rename itself.
        const Run::Deletion deletion = m_run.DiscardEntryAt(m_worker, *m_pDestFolder, m_strDestName);
        m_destCursor.CloseBelow(m_pDestFolder->Path());
        if (deletion != Run::Deletion::Deleted) {
            RemoveTemporary();
            return Done(deletion == Run::Deletion::Stop ? 0 : 1);
        }
    }
    if (m_step == FileStep::Replace && !m_run.m_strBackupDir.empty()) {
        // The older copy goes into the backup folder first; one that cannot
        // has been put to the user, and stays, the new copy with it not
        // placed.
        const Run::Deletion kept = m_run.DiscardOldCopy(m_worker, *m_pDestFolder, m_strDestName);
        if (kept != Run::Deletion::Deleted) {
            RemoveTemporary();
            return Done(kept == Run::Deletion::Stop ? 0 : 1);
        }
    }
    return Flow::GoOn;
}

FileCopy::Flow FileCopy::PlaceWithoutLook() {
    const SysStatus renamed = RenameEntryIfFree(*m_pDestFolder, m_strTemporary, m_strDestName);
    if (renamed.ok()) return Done(Placed(m_nCopied));
    if (renamed.kind() != FailureKind::Exists && renamed.kind() != FailureKind::Unsupported)
        return Done(RenameFailed(renamed.code()));
    // The file system cannot refuse a taken name in the rename: the later
    // files of the run are looked for first, as in any folder.
    if (renamed.kind() == FailureKind::Unsupported) m_run.m_bNoRenameIfFree = true;
    // Something took the name since the folder was made (or may have): what
    // stands there decides, as it would have at the look. One that looks up
    // to date is replaced all the same, by the copy just made of the source.
    m_bLookSkipped = false;
    m_destLook = {};
    m_destLook.m_bFound = GetFileStatus(*m_pDestFolder, m_strDestName, m_destLook.m_status);
    if (!m_destLook.m_bFound && !IsAbsence(LastFailure())) return FailedWith(LastSystemError());
    m_step = DecideFileStep(m_sourceStatus, m_destLook, m_run.m_likeness);
    if (m_step == FileStep::UpToDate || m_step == FileStep::WriteStatus) m_step = FileStep::Replace;
    return Flow::GoOn;
}

int FileCopy::PutInPlace() {
    if (const SysStatus renamed = RenameEntry(*m_pDestFolder, m_strTemporary, m_strDestName); !renamed.ok())
        return RenameFailed(renamed.code());
    return Placed(m_nCopied);
}

int FileCopy::Placed(std::uint64_t copied) {
    m_strTemporary.clear();
    m_bFirstNameCopied = true;
    RecordMade(copied);
    return 1;
}

int FileCopy::RenameFailed(int code) {
    if (m_run.DestinationGone(code)) return 0;
    // A destination entry that may not be replaced (immutable, or a
    // folder that will not give up its entry) is passed over and named
    // at the end, the rest of the run goes on.
    RemoveTemporary();
    if (m_run.Ask(m_worker, {QuestionKind::CantWriteFile, m_dest, SystemErrorText(code), PromptButtons::OkCancel,
                             PathAndReason(m_dest, code)}) != PromptAnswer::Ok)
        return 0;
    m_run.RecordPassedOver(m_dest);
    return 1;
}

void FileCopy::RecordMade(std::uint64_t copied) {
    ++m_run.m_nCopied;
    m_run.RecordCopy(m_worker, m_step == FileStep::Replace ? ActionKind::Update : ActionKind::Copy, m_dest, copied);
}

void FileCopy::RemoveTemporary() {
    if (m_strTemporary.empty() || m_pDestFolder == nullptr) return;
    CloseQuietly(m_destFile);
    // One that will not go is ours alone: a later run removes it.
    (void)DeleteFile(*m_pDestFolder, m_strTemporary);
    m_strTemporary.clear();
}

int FileCopy::Failed(Question question) {
    CloseQuietly(m_sourceFile);
    RemoveTemporary();
    question.m_buttons = PromptButtons::OkCancel;
    if (m_run.Ask(m_worker, std::move(question)) == PromptAnswer::Ok) {
        m_run.RecordPassedOver(m_dest);
        return 1;
    }
    return 0;
}

int FileCopy::FailedOnDestination(int code) {
    if (m_run.DestinationGone(code)) return 0;  // nothing more is tried there
    // Every failure of the source side has had its own question above: what
    // is caught here names the destination, as the source's read does too.
    // One that every later file would meet as well ends the run with one
    // message.
    const FailureKind kind = ClassifyError(code);
    if (m_pDestFolder != nullptr && (kind == FailureKind::NoSpace || kind == FailureKind::ReadOnlyVolume)) {
        CloseQuietly(m_sourceFile);
        RemoveTemporary();  // its room counts as free
        if (const std::optional<std::string> why = DestinationExhausted(kind, *m_pDestFolder)) {
            m_run.Ask(m_worker,
                      {QuestionKind::DestinationFull, m_dest, *why, PromptButtons::Ok, m_dest + " " + *why + " The run ends."});
            return 0;
        }
    }
    return Failed({QuestionKind::CantWriteFile, m_dest, SystemErrorText(code), {}, PathAndReason(m_dest, code)});
}

}  // namespace tessik
