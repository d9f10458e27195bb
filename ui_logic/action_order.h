#pragma once
// The order in which a preview and a dry run list their actions: by path,
// a folder's entries right after the folder, whatever order the scan and
// the workers took them in; but a folder that is deleted comes after its
// entries, as a tree is deleted from the bottom up. Actions of one path
// keep the order they came in.
#include <string>
#include <vector>

#include "engine/run_action.h"

namespace tessik {

// Whether path `a` comes before path `b`: name by name, as bytes, so that
// "a/file" follows "a" before "a-b" does. `aLast`/`bLast`: the path's
// action comes after everything below the path (a folder deleted).
bool PathBefore(const std::string& a, const std::string& b, bool aLast = false, bool bLast = false);

void SortByPath(std::vector<RunAction>& actions);

}  // namespace tessik
