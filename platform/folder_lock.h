#pragma once
// An advisory lock on a folder, held while a run writes into it, so that a
// second run on the same folder, inside it or around it can tell and keep
// out. The lock belongs to the object that took it: a second object on the
// same folder, on a folder below it or on one above it finds it taken, in
// this process as in any other; two on folders side by side do not. It goes
// when the object is unlocked or destroyed, or its process ends. Not
// thread-safe; one thread uses an object.
//
// POSIX: flock, exclusive on the folder itself and shared on every folder
// above it, which stay as they are. Windows: a lock file in the folder opened
// without sharing, hidden and system (so that neither the scan nor the purge
// takes it for a user's entry), deleted when it is closed; beside it, named
// objects of the session for the folder and for each folder above it, by
// their volume and file number (so the nesting is told within one logon
// session; across sessions only the same folder is).
#include <memory>
#include <string>

#include "platform/sys_status.h"

namespace tessik {

enum class FolderLockResult {
    Locked,  // this object holds the lock now
    Busy,    // another holder has it
};

class CFolderLock {
public:
    CFolderLock();
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Takes the lock on the folder at `path` without waiting; a link at the
    // path is followed, so two names of one folder share its lock. A lock
    // held already is released first. Fails when the folder cannot be opened
    // or locked (NotFound, NotFolder, ...). Never raises.
    SysResult<FolderLockResult> TryLock(const std::string& path);
    void Unlock();
    bool IsLocked() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Whether `name`, an entry of a folder, is the mark a lock of this program
// leaves in the folder it locks (on Windows, a hidden file; elsewhere the
// lock leaves none): never one of the user's entries.
bool IsFolderLockEntry(const std::string& name) noexcept;

}  // namespace tessik
