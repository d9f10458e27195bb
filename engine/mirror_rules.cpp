/*
 * Turns what a caller has already read about a source entry and its destination into a step to
 * take, touching no disk itself. The file step and the scan share the same up-to-date and
 * attribute tests, so both judge a file alike. In each decision a missing destination is settled
 * first, because its status is valid only when found.
 */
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
    // Only entries that are not up to date get here, so the kind alone decides. A directory has to
    // go first, since a file cannot be renamed over it.
    switch (dest.m_status.m_kind) {
        case EntryKind::File:
        case EntryKind::Link: return FileStep::Replace;
        case EntryKind::Directory:
        case EntryKind::Special: return FileStep::ClearAndCreate;
    }
    return FileStep::ClearAndCreate;
}

namespace {

// A directory whose name begins with this marker is mirrored as a folder but
// never listed.
constexpr std::string_view kDvdPrefix = "[DVD]";

}  // namespace

// A name shorter than the marker is compared whole and does not match. Case counts: "[dvd]x" is an
// ordinary folder.
bool IsDiscImageFolder(std::string_view name) { return name.substr(0, kDvdPrefix.size()) == kDvdPrefix; }

ScanDecision DecideScan(const ListedEntry& entry, const DestLook& dest, bool respelled, const Likeness& likeness) {
    ScanDecision decision;
    switch (entry.m_kind) {
        case EntryKind::Special: decision.m_what = ScanDecision::What::NameAsSpecial; return decision;
        case EntryKind::Directory: {
            decision.m_what = ScanDecision::What::Folder;
            const bool stands = dest.m_bFound && dest.m_status.IsDirectory();
            // The comparison uses the attributes the folder should carry, not the raw source ones,
            // so a bit that is deliberately dropped does not queue the folder again on each run.
            decision.m_bSyncFolder =
                !stands || respelled ||
                !SameAttributes(FolderAttributesFor(entry.m_attributes), dest.m_status.Attributes(), likeness);
            // Independent of m_bSyncFolder: a folder that already matches is still entered, as its
            // contents may differ.
            decision.m_bEnter = !IsDiscImageFolder(entry.m_name);
            return decision;
        }
        case EntryKind::File:
        case EntryKind::Link: break;
    }
    decision.m_what = ScanDecision::What::File;
    decision.m_bUpToDate =
        dest.m_bFound && IsUpToDate(entry.m_kind, entry.m_nLength, entry.m_mtime, dest.m_status, likeness);
    // Stays false for a file whose data is out of date, even if its attributes differ too.
    decision.m_bAttributesDiffer =
        decision.m_bUpToDate && !SameAttributes(entry.m_attributes, dest.m_status.Attributes(), likeness);
    return decision;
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
    // The mask only clears bits of word, never adds one.
    wanted.word &= kFolderMask;
    return wanted;
}

}  // namespace tessik
