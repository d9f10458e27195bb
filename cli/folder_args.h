#pragma once
// The two folders of the command line, checked before anything is written.
#include <string>

namespace tessik::cli {

// Empty when SOURCE can be mirrored; otherwise why not. Refuses a source that
// does not exist or is not a folder (a link to a folder is a folder here).
// A folder that exists but cannot be read is let through: the run reports it.
std::string CheckSourceFolder(const std::string& source);

// Empty when DEST is a folder or will be made one; otherwise why not. The
// engine makes a missing DEST for a source folder; for a source given as a
// link to a folder, a missing DEST is made here (its parent must exist) with
// the folder's permission bits, as rsync and cp do. Call only after every
// other check.
std::string PrepareDestFolder(const std::string& source, const std::string& dest);

// Empty when DEST is a folder, or is missing but can be created there;
// otherwise why not. Writes nothing.
std::string CheckDestFolder(const std::string& dest);

}  // namespace tessik::cli
