#pragma once
// One spelling for each folder, to key what the program keeps about it
// between runs: POSIX: the path with every link and "." or ".." resolved;
// Windows: the absolute path, its ASCII letters folded to lower case.
// Empty when it cannot be resolved (the folder is not there). Never raises.
#include <string>

namespace tessik {

std::string ResolvedFolderPath(const std::string& path);

}  // namespace tessik
