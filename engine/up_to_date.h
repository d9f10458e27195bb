#pragma once
// When a destination entry already holds a copy of its source: the scanner
// decides with it whether to queue a file, and the file copy asks again when
// the job comes, since the trees may have changed in between.
#include <cstdint>
#include <string>

#include "destination_rules.h"
#include "platform/file_status.h"
#include "platform/folder.h"

namespace tessik {

// Same kind (a link never stands in for a file, nor a file for a link),
// same whole size, and a last-write time as new as the source's or newer,
// within the destination's time window (or older by whole hours, where the
// run takes such shifts as equal).
inline bool IsUpToDate(EntryKind sourceKind, std::uint64_t sourceSize, TimeValue sourceTime,
                       const FileStatus& dest, const Likeness& likeness = {}) {
    const TimeValue older = sourceTime - dest.m_mtime;
    return dest.m_kind == sourceKind && dest.m_size == sourceSize &&
           (older <= likeness.m_nTimeWindow ||
            (likeness.m_bWholeHourShifts && older % 3600 == 0 && older <= 14 * 3600));
}

// Whether the destination entry `destName` of `destFolder` has the security
// information of the source entry `sourceName` of `sourceFolder` (folder.h;
// links are not followed): owner, group, access lists and security
// attributes as SameSecurityPart (security.h) compares them. A part the
// source will not give counts as equal, since the security copy leaves it
// out too; a part of the destination that cannot be read counts as unequal.
bool SameSecurity(const CFolder& sourceFolder, const std::string& sourceName, const CFolder& destFolder,
                  const std::string& destName);
// The same for two entries named by their paths (a preview's view).
bool SameSecurity(const std::string& source, const std::string& dest);

}  // namespace tessik
