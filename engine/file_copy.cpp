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
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "failure_text.h"
#include "run.h"
#include "stopped_copy_text.h"
#include "up_to_date.h"
#include "worker_tally.h"
#include "platform/file.h"
#include "platform/file_exception.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"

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
void CloseQuietly(CFile& file) noexcept {
    try {
        if (file.IsOpen()) file.Close();
    } catch (const CFileException&) {
    }
}

// A failure of the file copy that carries its own words rather than the
// system's text for a code, and what kind of question it makes.
struct CopyRefused {
    QuestionKind kind;
    std::string text;
};

}  // namespace

int Run::CopyOneFile(Worker& worker, const std::string& source, const std::string& dest) {
    // With several workers the file bar and text follow one file at a time:
    // a worker that finds them free takes them until its file is done, at
    // its start or between two chunks (a large file copied beside small
    // ones is shown once they are done).
    struct ShownUntilDone {
        std::atomic<int>& shownBy;
        int worker;
        bool shown = false;
        bool Take() {
            int nobody = -1;
            if (!shown) shown = shownBy.compare_exchange_strong(nobody, worker) || nobody == worker;
            return shown;
        }
        ~ShownUntilDone() {
            if (shown) shownBy = -1;
        }
    } release{m_nFileShownBy, worker.Number()};
    bool& shown = release.shown;
    if (release.Take()) SetFileText(dest);
    // Where this is the first name of a source file with several, the
    // other names wait for its copy; they learn how it ended when it ends.
    bool firstNameCopied = false;
    struct FirstNameDone {
        Run& run;
        const std::string& dest;
        bool& copied;
        ~FirstNameDone() { run.FinishFirstName(dest, copied); }
    } firstNameDone{*this, dest, firstNameCopied};
    if (InPassedOverFolder(source, dest)) return 1;  // that folder's question was asked already
    CFolderCursor& sourceCursor = worker.Source();
    CFolderCursor& destCursor = worker.Dest();

    CFile sourceFile;
    CFile destFile;
    const CFolder* destFolder = nullptr;
    std::string destName;
    // The temporary in the destination folder, while it stands there.
    std::string temporary;

    auto removeTemporary = [&] {
        if (temporary.empty() || destFolder == nullptr) return;
        CloseQuietly(destFile);
        DeleteFile(*destFolder, temporary);
        temporary.clear();
    };
    auto failed = [&](Question question) -> int {
        CloseQuietly(sourceFile);
        removeTemporary();
        question.m_buttons = PromptButtons::OkCancel;
        if (Ask(worker, std::move(question)) == PromptAnswer::Ok) {
            RecordPassedOver(dest);
            return 1;
        }
        return 0;
    };
    // A source-side failure: Ignore passes the file over, Retry starts again
    // from the source's status, anything else stops the run.
    auto askSourceSide = [&](Question question) -> PromptAnswer {
        question.m_buttons = PromptButtons::AbortRetryIgnore;
        const PromptAnswer answer = Ask(worker, std::move(question));
        if (answer == PromptAnswer::Ignore) RecordPassedOver(source);
        return answer;
    };

    try {
        FileStatus sourceStatus;
        std::optional<std::string> linkTarget;
        const CFolder* sourceFolder = nullptr;
        std::string sourceName;
        FileStep step = FileStep::Create;
        for (;;) {
            std::string failedFolder;
            sourceFolder = sourceCursor.OpenParent(source, sourceName, &failedFolder);
            if (sourceFolder == nullptr) {
                // The source folder went, or a link took its place, since the
                // scan: its files are passed over with it, at one question.
                const int code = LastSystemError();
                const PromptAnswer answer =
                    Ask(worker, {QuestionKind::CantGetStatus, failedFolder, SystemErrorText(code),
                                 PromptButtons::AbortRetryIgnore, WithReason("Can't Get Status " + failedFolder, code)});
                if (answer == PromptAnswer::Retry) continue;
                if (answer != PromptAnswer::Ignore) return 0;
                PassOverFolder(failedFolder);
                return 1;
            }
            if (!GetFileStatus(*sourceFolder, sourceName, sourceStatus)) {
                const int code = LastSystemError();
                const PromptAnswer answer = askSourceSide({QuestionKind::CantGetStatus, source, SystemErrorText(code), {},
                                                              WithReason("Can't Get Status " + source, code)});
                if (answer == PromptAnswer::Retry) continue;
                return answer == PromptAnswer::Ignore ? 1 : 0;
            }
            // The tree changed since the scan: what stands at the source is
            // no file any more. A FIFO or device is never opened (a read could
            // block for ever), and the destination is left as it is.
            if (sourceStatus.m_kind != EntryKind::File && sourceStatus.m_kind != EntryKind::Link) {
                const PromptAnswer answer = askSourceSide({QuestionKind::CantReadFile, source, {}, {}, "Can't Read Open File " + source});
                if (answer == PromptAnswer::Retry) continue;
                return answer == PromptAnswer::Ignore ? 1 : 0;
            }

            destFolder = destCursor.OpenParent(dest, destName, &failedFolder);
            if (destFolder == nullptr) {
                const int code = LastSystemError();
                if (ClassifyError(code) != FailureKind::FoundLink) ThrowOsError(code);
                // A link took the place of a destination folder: nothing is
                // written through it, and what lies below it waits for the
                // next run.
                const bool goOn =
                    Ask(worker, {QuestionKind::CantCopyDirectory, failedFolder, SystemErrorText(code),
                                 PromptButtons::OkCancel, WithReason("Can't Copy Directory " + failedFolder, code)}) ==
                    PromptAnswer::Ok;
                if (!goOn) return 0;
                PassOverFolder(failedFolder);
                return 1;
            }
            DestLook destLook;
            destLook.m_bFound = GetFileStatus(*destFolder, destName, destLook.m_status);
            if (!destLook.m_bFound && !IsAbsence(LastFailure())) ThrowLastError();
            const FileStatus& destStatus = destLook.m_status;
            step = DecideFileStep(sourceStatus, destLook, m_likeness);
            if (ContentDecides(step, sourceStatus, destStatus)) {
                int code = 0;
                switch (CompareEntryContent(*sourceFolder, sourceName, *destFolder, destName, code)) {
                    case ContentVerdict::Same: break;
                    case ContentVerdict::Differs:
                        step = FileStep::Replace;
                        CountContentChange(sourceStatus.m_size);
                        break;
                    case ContentVerdict::Stopped: return 1;  // nothing known, nothing written
                    case ContentVerdict::FirstUnreadable: {
                        const PromptAnswer answer = askSourceSide({QuestionKind::CantReadFile, source, SystemErrorText(code), {},
                                              WithReason("Can't Read Open File " + source, code)});
                        if (answer == PromptAnswer::Retry) continue;
                        return answer == PromptAnswer::Ignore ? 1 : 0;
                    }
                    case ContentVerdict::SecondUnreadable: ThrowOsError(code);
                }
            }
            // With the data there already, the scan queued the file for its
            // security information or its attributes, and only what differs
            // is written.
            if (step == FileStep::UpToDate || step == FileStep::WriteStatus) {
                const bool securityDiffers =
                    m_bCopySecurity != 0 && !SameSecurity(*sourceFolder, sourceName, *destFolder, destName);
                if (securityDiffers) {
                    if (const int code = CopySecurityAt(*sourceFolder, sourceName, *destFolder, destName); code != 0)
                        ThrowOsError(code);
                    if (step == FileStep::UpToDate) RecordAction(ActionKind::WriteStatus, dest, false, 0);
                }
                if (step == FileStep::UpToDate) {
                    firstNameCopied = true;
                    return 1;
                }
            }
            if (step == FileStep::WriteStatus) {
                if (destStatus.IsReadOnly()) {
                    FileStatus writable = destStatus;
                    const FileAttributes cleared = ClearReadOnly(destStatus.Attributes());
                    writable.m_attribute = static_cast<std::uint8_t>(cleared.word);
                    writable.m_mode = cleared.mode;
                    SetFileStatus(*destFolder, destName, writable);
                }
                SetFileStatus(*destFolder, destName, StatusToWrite(sourceStatus, *destFolder, destName));
                firstNameCopied = true;  // the data was there already
                RecordAction(ActionKind::WriteStatus, dest, false, 0);
                return 1;
            }

            if (sourceStatus.m_kind == EntryKind::Link) {
                linkTarget = ReadLink(*sourceFolder, sourceName);
                if (linkTarget) break;
            } else if (sourceFile.OpenRead(*sourceFolder, sourceName)) {
                break;
            }
            const int code = LastSystemError();
            const PromptAnswer answer = askSourceSide({QuestionKind::CantReadFile, source, SystemErrorText(code), {},
                                              WithReason("Can't Read Open File " + source, code)});
            if (answer == PromptAnswer::Retry) continue;
            return answer == PromptAnswer::Ignore ? 1 : 0;
        }

        // A further name of a source file whose first name this run copied
        // becomes a name of that copy (not where the old copy goes into a
        // backup folder first, nor where something other than a file is in
        // the way).
        if (sourceStatus.m_kind == EntryKind::File && m_strBackupDir.empty() &&
            (step == FileStep::Create || step == FileStep::Replace)) {
            if (const std::string firstDest = LinkedCopyOf(*sourceFolder, sourceName, dest); !firstDest.empty()) {
                if (LinkToFirstName(worker, firstDest, dest) == 1) {
                    CloseQuietly(sourceFile);
                    ++m_nCopied;
                    RecordCopy(worker, step == FileStep::Replace ? ActionKind::Update : ActionKind::Copy, dest, 0);
                    return 1;
                }
                // Copied on its own after all; the cursor has moved.
                destFolder = destCursor.OpenParent(dest, destName);
                if (destFolder == nullptr) ThrowLastError();
            }
        }
        // The temporary: a fresh name of our own, never what stands there.
        for (int attempt = 0;; ++attempt) {
            const std::string name = NextTemporaryName();
            const bool made = linkTarget ? CreateLink(*linkTarget, *destFolder, name)
                                         : destFile.CreateNew(*destFolder, name);
            if (made) {
                temporary = name;
                break;
            }
            if (LastFailure() != FailureKind::Exists || attempt == 8) ThrowLastError();
        }

        std::uint64_t copied = 0;
        if (!linkTarget) {
            // A file that grows while it is copied is copied up to the length
            // it had when it was opened; the next run brings the rest.
            const std::uint64_t length = sourceFile.GetLength().value_or(sourceStatus.m_size);
            if (!m_destCaps.m_bKeepsHoles) sourceFile.CopyHolesAsData();
            // With a read-back to come, every byte read passes the digest.
            std::optional<CDigestStream> digest;
            if (m_bVerify) {
                digest.emplace();
                sourceFile.CopyThroughCallerBuffer();
            }
            const std::uint64_t divisor = ProgressDivisor(length);
            if (shown) m_nFileRange = static_cast<std::int32_t>(length / divisor);

            while (m_bStopped == 0 && copied < length) {
                const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, length - copied));
                const std::int64_t chunkStart = SteadyMicros();
                if (!shown && release.Take()) {
                    SetFileText(dest);
                    m_nFileRange = static_cast<std::int32_t>(length / divisor);
                }
                const std::size_t count = sourceFile.CopyChunkTo(destFile, worker.Buffer(kBufferSize), want);
                // Counted chunk by chunk, so a large file in progress already
                // gives the speed and the remaining time.
                CountChunkTime(worker, SteadyMicros() - chunkStart, count);
                if (count == 0) break;
                if (digest && sourceFile.LastChunkWasHole()) {
                    digest->AddZeros(count);
                } else if (digest) {
                    digest->Add(worker.Buffer(kBufferSize), count);
                }
                // The bar shows the bytes done before this chunk.
                if (shown) m_nFilePos = static_cast<std::int32_t>(copied / divisor);
                m_nBytesCopied += static_cast<std::int64_t>(count);
                copied += count;
            }
            if (copied != length) {
                const bool stopped = m_bStopped != 0;
                throw CopyRefused{stopped ? QuestionKind::CopyCutShort : QuestionKind::SourceChangedSize,
                                  dest + (stopped ? "\n" + StoppedCopyText(LeftByCutShortCopy(step))
                                                  : std::string(" The source file changed size while it was copied."))};
            }
            sourceFile.Close();
            if (m_fnAfterWriteForTest) m_fnAfterWriteForTest(destFolder->PathOf(temporary));
            if (digest) {
                const ContentVerdict readBack = ReadBackMatches(destFile, length, digest->Digest());
                if (readBack == ContentVerdict::Stopped)
                    throw CopyRefused{QuestionKind::CopyCutShort, dest + " The copy was stopped before it was read back."};
                if (readBack == ContentVerdict::Differs)
                    throw CopyRefused{QuestionKind::CantVerifyFile, dest + " The copy read back differs from what was read from the source;"
                                             " the old copy is kept."};
            }
            destFile.Close();
        } else if (m_bVerify && ReadLink(*destFolder, temporary) != linkTarget) {
            throw CopyRefused{QuestionKind::CantVerifyFile, dest + " The link read back differs from the source's; the old copy is kept."};
        }

        // Security and status go onto the temporary, so that the copy stands
        // under its real name only once it is complete in every respect.
        if (const int code = CopySecurityAt(*sourceFolder, sourceName, *destFolder, temporary); code != 0)
            ThrowOsError(code);
        SetFileStatus(*destFolder, temporary, StatusToWrite(sourceStatus, *destFolder, temporary));

        if (step == FileStep::ClearAndCreate) {
            // A folder (or a special entry) in the way goes just before the
            // rename; an older file or link is replaced by the rename itself.
            const Deletion deletion = DiscardEntryAt(worker, *destFolder, destName);
            destCursor.CloseBelow(destFolder->Path());
            if (deletion != Deletion::Deleted) {
                removeTemporary();
                return deletion == Deletion::Stop ? 0 : 1;
            }
        }
        if (step == FileStep::Replace && !m_strBackupDir.empty()) {
            // The older copy goes into the backup folder first; one that
            // cannot has been put to the user, and stays, the new copy
            // with it not placed.
            const Deletion kept = DiscardOldCopy(worker, *destFolder, destName);
            if (kept != Deletion::Deleted) {
                removeTemporary();
                return kept == Deletion::Stop ? 0 : 1;
            }
        }
        if (!RenameEntry(*destFolder, temporary, destName)) {
            const int code = LastSystemError();
            if (DestinationGone(code)) return 0;
            // A destination entry that may not be replaced (immutable, or a
            // folder that will not give up its entry) is passed over and
            // named at the end, the rest of the run goes on.
            removeTemporary();
            if (Ask(worker, {QuestionKind::CantWriteFile, dest, SystemErrorText(code), PromptButtons::OkCancel,
                             PathAndReason(dest, code)}) != PromptAnswer::Ok)
                return 0;
            RecordPassedOver(dest);
            return 1;
        }
        temporary.clear();

        ++m_nCopied;
        firstNameCopied = true;
        RecordCopy(worker, step == FileStep::Replace ? ActionKind::Update : ActionKind::Copy, dest, copied);
        return 1;
    } catch (const CFileException& e) {
        if (DestinationGone(e.m_lOsError)) return 0;  // nothing more is tried there
        // Every failure of the source side has had its own question above:
        // what is caught here names the destination, as the source's read
        // does too. One that every later file would meet as well ends the
        // run with one message.
        if (destFolder != nullptr && (e.Kind() == FailureKind::NoSpace || e.Kind() == FailureKind::ReadOnlyVolume)) {
            CloseQuietly(sourceFile);
            removeTemporary();  // its room counts as free
            if (const std::optional<std::string> why = DestinationExhausted(e.Kind(), *destFolder)) {
                Ask(worker, {QuestionKind::DestinationFull, dest, *why, PromptButtons::Ok, dest + " " + *why + " The run ends."});
                return 0;
            }
        }
        return failed({QuestionKind::CantWriteFile, dest, SystemErrorText(e.m_lOsError), {},
                       PathAndReason(dest, e.m_lOsError)});
    } catch (const CopyRefused& refused) {
        if (m_bDestGone) return 0;  // the stop came from the destination's loss
        return failed({refused.kind, dest, {}, {}, refused.text});
    }
}

}  // namespace tessik
