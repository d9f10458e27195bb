#pragma once
// The two folders of the command line, checked before anything is written.
#include <string>

namespace tessik::cli {

// Empty when SOURCE can be mirrored; otherwise why not. Refuses a source that
// does not exist or is not a folder (a link to a folder is a folder here).
// A folder that exists but cannot be read is let through: the run reports it.
std::string CheckSourceFolder(const std::string& source);

// Empty when DEST is a folder, or is missing but can be created there (the
// run makes it); otherwise why not. Writes nothing.
std::string CheckDestFolder(const std::string& dest);

}  // namespace tessik::cli
