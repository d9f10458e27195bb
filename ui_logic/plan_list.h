#pragma once
// A preview's list as text, one action a line, sorted by path as the
// actions come (action_list.h): the action's word, the path below the
// destination (a folder's with a slash, a move's from its old place, a
// move to the backup folder with where it goes) and a file's size. The
// Win32 window shows it in a box that scrolls and copies.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/run_action.h"
#include "engine/run_report.h"

namespace tessik {

struct PlanListWords {
    std::function<std::string(ActionKind)> m_fnKind;
    // The line after a list that keeps only its first entries.
    std::function<std::string(std::int64_t)> m_fnNotListed;
    // What follows a folder's path.
    std::string m_strFolderMark = "/";
};

// The lines of `actions`, then the source entries `plan` passes over
// (special files, unreadable folders), below `source`.
std::string PlanListText(const RunReport& plan, const std::vector<RunAction>& actions, std::int64_t notListed,
                         const std::string& source, const PlanListWords& words);

}  // namespace tessik
