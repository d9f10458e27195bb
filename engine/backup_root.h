#pragma once
// The backup folder of one run, held: opened once (made first when the run
// has something to move and it is missing) and reached through that one
// handle for every move, so that nothing swapped in at its path, or at the
// path of a folder above it, can send a move anywhere else. It is known by
// its identity (entry_identity.h), and so are the destination's folders on
// its way when it lies inside the destination: the purge never takes it or
// a folder that holds it for an entry of the mirror, whatever the paths say.
//
// Any thread may call it: the copy workers move entries side by side.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/entry_identity.h"
#include "platform/folder.h"

namespace tessik {

// The names of a relative path, outermost first; none for "" or ".".
std::vector<std::string> NamesBelow(std::string relative);

class CBackupRoot {
public:
    // Forgets the last run's folder; `backupDir` empty: the run has none.
    // `belowDest`: the backup folder's names below `dest` when it lies inside
    // the destination (BackupFolderCheck::m_strBelowDest split), else none.
    // `destRoot`: the run's handle on the destination, which a backup folder
    // inside it is reached from (by its path when null).
    void Reset(const std::string& backupDir, const std::string& dest, std::vector<std::string> belowDest,
               std::shared_ptr<const CFolder> destRoot = nullptr);

    bool IsSet() const { return !m_strBackupDir.empty(); }
    // The held folder, opened on the first call (made first when `make` is
    // set and it is missing); a user's path given as a link is followed then,
    // once. The failure when it is not there (without `make`; NotFound
    // when the run has no backup folder) or cannot be opened or made; a
    // later call tries again. Never null.
    SysResult<std::shared_ptr<const CFolder>> Root(bool make);

    // Whether the entry `name` of the destination folder `folder` is the
    // backup folder or a folder on the destination's way to it. Reads the
    // entry's identity only when the backup folder lies inside the
    // destination.
    bool Holds(const CFolder& folder, const std::string& name);
    // Whether it is the backup folder itself, which lies inside the
    // destination; the scan never mirrors into it.
    bool IsBackupFolder(const CFolder& folder, const std::string& name);

private:
    // Opens the folders of the destination on the way to the backup folder,
    // one at a time without following a link, and notes who they are; the
    // backup folder itself too when it stands (`make`: made when missing).
    // Called under m_lock.
    SysStatus OpenInsideDest(bool make);
    bool IsOneOf(const CFolder& folder, const std::string& name, bool withAncestors);

    std::mutex m_lock;  // guards everything below
    std::string m_strBackupDir;
    std::string m_strDest;
    std::shared_ptr<const CFolder> m_pDestRoot;
    std::vector<std::string> m_belowDest;
    std::shared_ptr<const CFolder> m_pRoot;
    bool m_bHaveIdentity = false;
    EntryIdentity m_identity;                // the backup folder's, once held
    std::vector<EntryIdentity> m_ancestors;  // the destination's folders on the way, inside it only
};

}  // namespace tessik
