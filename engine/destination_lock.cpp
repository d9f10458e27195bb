#include "destination_lock.h"

#include "platform/last_error.h"
#include "platform/file_ops.h"

namespace tessik {

CDestinationLock::State CDestinationLock::Take(const std::string& dest) {
    m_strMessage.clear();
    m_strDest = dest;
    SysResult<FolderLockResult> result = m_lock.TryLock(dest);
    if (result.kind() == FailureKind::NotFound) {
        if (const SysStatus made = CreateDirectory(dest); !made.ok()) {
            // Made meanwhile by someone else, or not to be made at all (the
            // run then says why when it tries).
            if (made.kind() != FailureKind::Exists) return State::NotHeld;
        } else {
            m_bMadeFolder = true;
        }
        result = m_lock.TryLock(dest);
    }
    if (result.ok()) {
        switch (*result) {
            case FolderLockResult::Locked:
                return State::Held;
            case FolderLockResult::Busy:
                // Made a moment ago inside (or around) another run's
                // destination: a refused run leaves nothing behind. Still
                // empty, as nobody else knew of it; if someone has written
                // into it, it stays.
                if (m_bMadeFolder && RemoveDirectory(dest).ok()) m_bMadeFolder = false;
                m_strMessage = "Another run is mirroring into " + dest + " now; try again once it has ended.";
                return State::Busy;
        }
    }
    if (result.kind() == FailureKind::Unreachable) {
        m_strMessage = "The destination folder " + dest + " is not reachable: " + result.status().text();
        return State::Unreachable;
    }
    m_strMessage = "The destination folder " + dest + " cannot be locked against a second run at the same time: " +
                   result.status().text();
    return State::NotHeld;
}

void CDestinationLock::Abandon() {
    if (m_bMadeFolder && RemoveDirectory(m_strDest).ok()) m_bMadeFolder = false;
    m_lock.Unlock();
}

}  // namespace tessik
