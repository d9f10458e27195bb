#pragma once
// The lock a run holds on its destination folder. Two runs mirroring into one
// folder at once copy over each other's files and purge each other's new
// ones, and so do two whose folders nest (one purges what the other writes
// inside it); with the lock, the second is refused (or waits) before it
// writes anything. A front end takes it before it starts the run and keeps it
// until the run has finished. Owner thread only.
#include <string>

#include "platform/folder_lock.h"

namespace tessik {

class CDestinationLock {
public:
    enum class State {
        Held,     // this run holds the lock
        Busy,     // another run holds it: refuse, or try again later
        NotHeld,  // no lock can be had here; the run may go on without it
        Unreachable,  // the destination answers with an I/O error (a drive or share gone): refuse
    };

    // Takes the lock on the folder `dest` without waiting. A missing folder is
    // made first, empty and owner-only, so that it can be locked before the
    // run writes into it; the run then gives it the source's attributes as it
    // does any folder it makes (RunOptions::m_bDestMade from MadeFolder()).
    // NotHeld when the folder can neither be found nor made (the run then
    // says why itself) or the file system cannot lock it; Unreachable when
    // the attempt met an I/O error, a stale handle or a lost connection.
    State Take(const std::string& dest);
    void Release() { m_lock.Unlock(); }
    // For a run refused after Take: lets the lock go and removes the folder
    // Take made, if it is still empty, so that the refusal leaves nothing.
    void Abandon();

    // Whether Take made the destination folder.
    bool MadeFolder() const { return m_bMadeFolder; }
    // What to tell the user after Busy, or after a NotHeld that has a reason;
    // empty otherwise.
    const std::string& Message() const { return m_strMessage; }

private:
    CFolderLock m_lock;
    bool m_bMadeFolder = false;
    std::string m_strDest;  // the folder of the last Take
    std::string m_strMessage;
};

}  // namespace tessik
