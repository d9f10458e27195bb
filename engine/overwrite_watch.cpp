// What a plan notes for the guard before mass overwrites (overwrite_guard.h),
// file by file as it decides them: the destination's files it compared, the
// updates and whether each differs by whole hours alone, new files named
// as a destination file with one more extension, and for a bounded number
// of updates whether the first bytes look random while the copy's do not.
#include <memory>

#include "overwrite_guard.h"
#include "run.h"
#include "platform/file.h"

namespace tessik {
namespace {

constexpr std::size_t kSampleBytes = 4096;  // read from the start of a file, no more
constexpr std::int64_t kMostSampled = 256;  // files a plan samples

// The first bytes of the entry `name` of `folder`; empty when unreadable.
std::size_t ReadSample(const CFolder& folder, const std::string& name, unsigned char* buffer) {
    CFile file;
    if (!file.OpenRead(folder, name).ok()) return 0;
    // A sample that cannot be read tells nothing.
    return file.ReadAt(0, buffer, kSampleBytes).value_or(0);
}

}  // namespace

void Run::WatchOverwrite(FileStep step, const CFolder& sourceFolder, const std::string& name,
                         const FileStatus& source, const DestLook& look, const CFolder* destFolder,
                         const std::string& destName) {
    if (source.m_kind != EntryKind::File) return;
    ActionTotals seen;
    const bool destFile = look.m_bFound && look.m_status.m_kind == EntryKind::File;
    if (destFile) ++seen.m_nDestFiles;
    if (step == FileStep::Replace && destFile) {
        ++seen.m_nFilesToUpdate;
        if (look.m_status.m_size == source.m_size && IsWholeHourShift(look.m_status.m_mtime - source.m_mtime))
            ++seen.m_nHourShifted;
        bool sample = false;
        {
            std::lock_guard lock(m_totalsLock);
            sample = m_totals.m_nSampled < kMostSampled;
        }
        if (sample && destFolder != nullptr) {
            const auto bytes = std::make_unique<unsigned char[]>(2 * kSampleBytes);
            const std::size_t fromSource = ReadSample(sourceFolder, name, bytes.get());
            const std::size_t fromCopy = ReadSample(*destFolder, destName, bytes.get() + kSampleBytes);
            if (fromSource > 0) {
                ++seen.m_nSampled;
                if (LooksRandom(bytes.get(), fromSource) && !LooksRandom(bytes.get() + kSampleBytes, fromCopy))
                    ++seen.m_nLookRandom;
            }
        }
    } else if (step == FileStep::Create) {
        ++seen.m_nFilesToCreate;
        const std::size_t dot = name.rfind('.');
        FileStatus status;
        if (dot != std::string::npos && dot > 0 && destFolder != nullptr && GetFileStatus(*destFolder, name.substr(0, dot), status) &&
            status.m_kind == EntryKind::File && !GetFileStatus(sourceFolder, name.substr(0, dot), status))
            ++seen.m_nNewExtension;
    }
    std::lock_guard lock(m_totalsLock);
    m_totals.m_nDestFiles += seen.m_nDestFiles;
    m_totals.m_nFilesToUpdate += seen.m_nFilesToUpdate;
    m_totals.m_nHourShifted += seen.m_nHourShifted;
    m_totals.m_nFilesToCreate += seen.m_nFilesToCreate;
    m_totals.m_nNewExtension += seen.m_nNewExtension;
    m_totals.m_nSampled += seen.m_nSampled;
    m_totals.m_nLookRandom += seen.m_nLookRandom;
}

}  // namespace tessik
