#include "mirror_rules.h"

#include "up_to_date.h"
#include "platform/file_ops.h"

namespace tessik {

FileStep DecideFileStep(const FileStatus& source, const DestLook& dest, const Likeness& likeness) {
    if (!dest.m_bFound) return FileStep::Create;
    if (IsUpToDate(source.m_kind, source.m_size, source.m_mtime, dest.m_status, likeness)) {
        return SameAttributes(source.Attributes(), dest.m_status.Attributes(), likeness) ? FileStep::UpToDate
                                                                                          : FileStep::WriteStatus;
    }
    switch (dest.m_status.m_kind) {
        case EntryKind::File:
        case EntryKind::Link: return FileStep::Replace;
        case EntryKind::Directory:
        case EntryKind::Special: return FileStep::ClearAndCreate;
    }
    return FileStep::ClearAndCreate;
}

FolderStep DecideFolderStep(const DestLook& dest) {
    if (!dest.m_bFound) return FolderStep::Make;
    return dest.m_status.IsDirectory() ? FolderStep::Keep : FolderStep::ClearAndMake;
}

PurgeStep DecidePurgeStep(bool isSystemEntry, bool isBackupFolder, bool sourceFound,
                          FailureKind sourceFailure) {
    if (isSystemEntry || isBackupFolder) return PurgeStep::Keep;
    if (sourceFound || sourceFailure != FailureKind::NotFound) return PurgeStep::Keep;
    return PurgeStep::Delete;
}

FileAttributes FolderAttributesFor(const FileAttributes& source) {
    // Every bit but read-only, compressed and offline.
    constexpr std::uint32_t kFolderMask = ~(kAttrReadOnly | kAttrCompressed | kAttrOffline);
    FileAttributes wanted = ClearReadOnly(source);
    wanted.word &= kFolderMask;
    return wanted;
}

}  // namespace tessik
