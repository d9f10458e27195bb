#pragma once
// The verify slice's record of a destination: when the content of each of
// its files was last compared with its source. A small text file in the
// user's state folder, never in the destination, replaced whole at the end
// of each run (written under a temporary name, synced and renamed over the
// old one), so a crash leaves the old record or the new one:
//
//   tessik check dates 1
//   dest <the destination's resolved path>
//   <seconds since 1970> <path below the destination>     (one line a file)
//   end <the number of file lines>
//
// Paths are written with the bytes below 0x21, 0x7F and '%' as %XX, so a
// line holds any name. A record that does not read as one whole (cut short,
// altered, another destination's) is taken as damaged: the run says so once
// and starts afresh, which is no failure of the run.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/sys_status.h"

namespace tessik {

using CheckDates = std::unordered_map<std::string, std::int64_t>;  // by path below the destination

// Where the record of the destination `dest` lives in the state folder
// `stateFolder`: a name made from its resolved path. Empty when either is
// not to be had.
std::string CheckDatesFileFor(const std::string& stateFolder, const std::string& dest);

std::string CheckDatesText(const std::string& destKey, const CheckDates& dates);
// nullopt for a damaged record, or one of another destination.
std::optional<CheckDates> ParseCheckDates(std::string_view text, const std::string& destKey);

// The share of `candidates` (paths below the destination) that a run with
// `percent` compares: ceil(count * percent / 100) of them, those checked
// longest ago first (never checked before all), in path order among equals.
std::vector<std::string> PickSlice(std::vector<std::string> candidates, const CheckDates& dates, int percent);

// Reading and replacing the record as a file; the failure when it cannot be
// read or written. A missing record reads as empty text, `missing` set.
SysStatus ReadCheckDatesFile(const std::string& path, std::string& text, bool& missing);
SysStatus WriteCheckDatesFile(const std::string& path, const std::string& text);

}  // namespace tessik
