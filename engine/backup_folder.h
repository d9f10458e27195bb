#pragma once
// The backup folder: what a run deletes or replaces is moved there, under
// its path relative to the destination, instead of being removed.
#include <string>

namespace tessik {

struct BackupFolderCheck {
    std::string m_strRefusal;   // why the folder cannot serve; empty when it can
    // Its path below the destination ("old/backup") when it lies inside it,
    // else empty: the run neither purges it nor mirrors into it.
    std::string m_strBelowDest;
};

// Judges `backup` for a run of `source` onto `dest` before anything is
// written: refused when it is the source or lies inside it, is the
// destination itself, is no folder, or cannot be made (its parent is
// missing); also when it lies inside the destination by a path that does
// not name it through the destination's own path (a link on the way), since
// the run could not tell it from the entries to purge.
BackupFolderCheck CheckBackupFolder(const std::string& source, const std::string& dest,
                                    const std::string& backup);

// The name a moved entry takes in the backup folder when `name` is taken:
// "name.~1~", "name.~2~", ...
std::string NumberedName(const std::string& name, int number);

}  // namespace tessik
