// Copies one file (or one link) onto its destination path: checks once more
// whether the destination is up to date, clears the way, copies in chunks of
// kBufferSize so that a stop takes effect between chunks, checks the length,
// and writes the security information and the status. Every failure is put
// to the user once, here.
#include <cstdint>
#include <optional>
#include <string>

#include "mirror_engine.h"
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

}  // namespace

int CMirrorEngine::CopyOneFile(const std::string& source, const std::string& dest) {
    // With several workers the file bar and text follow one file at a time:
    // a worker that finds them free takes them until its file is done.
    WorkerTally& tally = ThisThreadTally();
    int nobody = -1;
    const bool shown = m_nFileShownBy.compare_exchange_strong(nobody, tally.m_nWorker) || nobody == tally.m_nWorker;
    struct ShownUntilDone {
        std::atomic<int>& shownBy;
        bool shown;
        ~ShownUntilDone() {
            if (shown) shownBy = -1;
        }
    } release{m_nFileShownBy, shown};
    unsigned char* const buffer = tally.m_pBuffer != nullptr ? tally.m_pBuffer : m_pBuffer.get();
    if (shown) SetFileText(dest);

    // The path the failure prompt names: the one being worked on.
    std::string reported = source;
    CFile sourceFile;
    CFile destFile;
    // Set while the destination holds a copy of ours that is not complete;
    // such a file never stays under the source's name.
    bool unfinished = false;

    auto failed = [&](const std::string& text) -> int {
        if (unfinished) {
            CloseQuietly(sourceFile);
            CloseQuietly(destFile);
            DeleteFile(dest);
        }
        if (Ask(text, PromptButtons::OkCancel) == PromptAnswer::Ok) {
            ++m_nPassedOver;
            return 1;
        }
        return 0;
    };
    // A source-side failure: Ignore passes the file over, Retry starts again
    // from the source's status, anything else stops the run.
    auto askSourceSide = [&](const std::string& text) -> PromptAnswer {
        const PromptAnswer answer = Ask(text, PromptButtons::AbortRetryIgnore);
        if (answer == PromptAnswer::Ignore) ++m_nPassedOver;
        return answer;
    };

    try {
        FileStatus sourceStatus;
        FileStep step = FileStep::Create;
        std::optional<std::string> linkTarget;
        for (;;) {
            reported = source;
            if (!GetFileStatus(source, sourceStatus)) {
                const PromptAnswer answer = askSourceSide("Can't Get Status " + source);
                if (answer == PromptAnswer::Retry) continue;
                return answer == PromptAnswer::Ignore ? 1 : 0;
            }
            // The tree changed since the scan: what stands at the source is
            // no file any more. A FIFO or device is never opened (a read could
            // block for ever), and the destination is left as it is.
            if (sourceStatus.m_kind != EntryKind::File && sourceStatus.m_kind != EntryKind::Link) {
                const PromptAnswer answer = askSourceSide("Can't Read Open File " + source);
                if (answer == PromptAnswer::Retry) continue;
                return answer == PromptAnswer::Ignore ? 1 : 0;
            }

            reported = dest;
            DestLook destLook;
            destLook.m_bFound = GetFileStatus(dest, destLook.m_status);
            const FileStatus& destStatus = destLook.m_status;
            step = DecideFileStep(sourceStatus, destLook);
            if (step == FileStep::UpToDate) return 1;
            if (step == FileStep::WriteStatus) {
                if (destStatus.IsReadOnly()) {
                    FileStatus writable = destStatus;
                    const FileAttributes cleared = ClearReadOnly(destStatus.Attributes());
                    writable.m_attribute = static_cast<std::uint8_t>(cleared.word);
                    writable.m_mode = cleared.mode;
                    SetFileStatus(dest, writable);
                }
                SetFileStatus(dest, sourceStatus);
                RecordAction(ActionKind::WriteStatus, dest, false, 0);
                return 1;
            }
            // The old copy, or whatever stands in the way, goes first; a
            // failure has been put to the user.
            if (step == FileStep::Replace && DiscardOldCopy(dest) == 0) return 0;
            if (step == FileStep::ClearAndCreate && DiscardEntry(dest) == 0) return 0;

            reported = source;
            if (sourceStatus.m_kind == EntryKind::Link) {
                linkTarget = ReadLink(source);
                if (linkTarget) break;
            } else if (sourceFile.OpenRead(source)) {
                break;
            }
            const PromptAnswer answer = askSourceSide("Can't Read Open File " + source);
            if (answer == PromptAnswer::Retry) continue;
            return answer == PromptAnswer::Ignore ? 1 : 0;
        }

        reported = dest;
        if (linkTarget) {
            // A link is copied as a link: its target text, never what it
            // points to.
            if (!CreateLink(*linkTarget, dest)) ThrowLastError();
            if (CopySecurity(source, dest) == 0) ThrowLastError();
            SetFileStatus(dest, sourceStatus);
            ++m_nCopied;
            RecordAction(step == FileStep::Replace ? ActionKind::Update : ActionKind::Copy, dest,
                         false, 0);
            return 1;
        }

        if (!destFile.OpenCreate(dest)) ThrowLastError();
        unfinished = true;

        const std::uint64_t length = sourceFile.GetLength().value_or(sourceStatus.m_size);
        const std::uint64_t divisor = ProgressDivisor(length);
        if (shown) m_nFileRange = static_cast<std::int32_t>(length / divisor);

        std::uint64_t done = 0;
        while (m_bStopped == 0) {
            const std::int64_t chunkStart = SteadyMicros();
            const std::size_t count = sourceFile.CopyChunkTo(destFile, buffer, kBufferSize);
            // Counted chunk by chunk, so a large file in progress already
            // gives the speed and the remaining time.
            CountChunkTime(SteadyMicros() - chunkStart);
            if (count == 0) break;
            // The bar shows the bytes done before this chunk.
            if (shown) m_nFilePos = static_cast<std::int32_t>(done / divisor);
            m_nBytesCopied += static_cast<std::int64_t>(count);
            done += count;
        }

        if (done != length) {
            return failed(dest + (m_bStopped != 0
                                      ? " The copy was stopped before the file was complete."
                                      : " The source file changed size while it was copied."));
        }

        sourceFile.Close();
        destFile.Close();
        unfinished = false;

        // From here on the copy is complete; a failure leaves it in place
        // without some of the source's security information or status.
        if (CopySecurity(source, dest) == 0) ThrowLastError();
        SetFileStatus(dest, sourceStatus);

        ++m_nCopied;
        RecordAction(step == FileStep::Replace ? ActionKind::Update : ActionKind::Copy, dest, false,
                     done);
        return 1;
    } catch (const CFileException& e) {
        return failed(reported + " " + SystemErrorText(e.m_lOsError));
    }
}

}  // namespace tessik
