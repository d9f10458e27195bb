// The content checks of a run: a file of the same size and time compared by
// content (--checksum), a copy read back before it takes its real name
// (--verify), and the verify slice's candidates. The comparison reads both
// files through handles opened from their folders' handles, never through
// a link, and stops between chunks when the run stops. It counts in the
// run's comparisons (files and bytes, in the report); the bars and counters
// of the copy stay the copy's.
#include <algorithm>
#include <memory>

#include "run.h"
#include "platform/file.h"
#include "platform/sys_status.h"

namespace tessik {

void Run::ResetContentChecks(const RunOptions& options) {
    m_bChecksum = options.m_bChecksum;
    m_bVerify = options.m_bVerify;
    m_nSlicePercent = options.m_mode == RunMode::Plan ? 0 : std::clamp(options.m_nVerifySlicePercent, 0, 100);
    m_strCheckDatesFile = options.m_strCheckDatesFile;
    m_fnAfterWriteForTest = options.m_fnAfterCopyWritten;
    m_bSliceRecopy = false;
    m_nContentCompared = 0;
    m_nBytesCompared = 0;
    {
        std::lock_guard lock(m_sliceLock);
        m_sliceCandidates.clear();
        m_damagedFiles.clear();
    }
    std::lock_guard lock(m_reportLock);
    m_strCheckDatesNote.clear();
}

void Run::ReportContentChecks(RunReport& report) const {
    report.m_nContentCompared = m_nContentCompared;
    report.m_nBytesCompared = m_nBytesCompared;
    report.m_strCheckDatesNote = m_strCheckDatesNote;
    std::lock_guard lock(m_sliceLock);
    report.m_damagedFiles = m_damagedFiles;
}

bool Run::ContentDecides(FileStep step, const FileStatus& source, const FileStatus& dest) const {
    return (m_bChecksum || m_bSliceRecopy) && source.m_kind == EntryKind::File && dest.m_kind == EntryKind::File &&
           (step == FileStep::UpToDate || step == FileStep::WriteStatus);
}

ContentVerdict Run::CompareEntryContent(const CFolder& sourceFolder, const std::string& sourceName,
                                        const CFolder& destFolder, const std::string& destName, int& error) {
    error = 0;
    CFile source;
    CFile dest;
    if (const SysStatus opened = source.OpenRead(sourceFolder, sourceName); !opened.ok()) {
        error = opened.code();
        return ContentVerdict::FirstUnreadable;
    }
    if (const SysStatus opened = dest.OpenRead(destFolder, destName); !opened.ok()) {
        error = opened.code();
        return ContentVerdict::SecondUnreadable;
    }
    ContentHooks hooks;
    hooks.stopRequested = [this] { return m_bStopped != 0; };
    hooks.chunkRead = [this](std::uint64_t bytes) { m_nBytesCompared += static_cast<std::int64_t>(bytes); };
    const ContentComparison result = CompareContent(source, dest, hooks);
    error = result.m_nError;
    if (result.m_verdict == ContentVerdict::Same || result.m_verdict == ContentVerdict::Differs) ++m_nContentCompared;
    return result.m_verdict;
}

void Run::CountContentChange(std::uint64_t size) {
    AddScanned(0, 1, static_cast<std::int64_t>(size));
}

SysResult<ContentVerdict> Run::ReadBackMatches(CFile& written, std::uint64_t length, const ContentDigest& expected) {
    // Read straight after the write, the bytes would come from the cache
    // the write filled: synced and dropped first, they come from the disk
    // where the system can drop them (not on Windows).
    if (SysStatus synced = written.SyncToDisk(); !synced.ok()) return synced;
    written.DropCachedPages();
    const std::size_t chunk = ChunkFor(length);
    const std::unique_ptr<unsigned char[]> buffer = std::make_unique_for_overwrite<unsigned char[]>(chunk);
    CDigestStream readBack;
    std::uint64_t at = 0;
    for (;;) {
        if (m_bStopped != 0) return ContentVerdict::Stopped;
        const SysResult<std::size_t> got = written.ReadAt(at, buffer.get(), chunk);
        if (!got.ok()) return got.status();
        if (*got == 0) break;
        readBack.Add(buffer.get(), *got);
        m_nBytesCompared += static_cast<std::int64_t>(*got);
        at += *got;
    }
    ++m_nContentCompared;
    return at == length && readBack.Digest() == expected ? ContentVerdict::Same : ContentVerdict::Differs;
}

void Run::NoteSliceCandidate(const std::string& /*source*/, const std::string& dest) {
    // Kept as the path below the roots alone: one string a file, as the
    // record keeps it.
    std::string relative = RelativeToDest(dest);
    std::lock_guard lock(m_sliceLock);
    m_sliceCandidates.push_back(std::move(relative));
}

}  // namespace tessik
