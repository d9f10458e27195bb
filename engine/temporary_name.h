#pragma once
// The names under which a file, a link or a folder is made in its
// destination folder before it is renamed to its real name: hidden (a
// leading "."), recognisably Tessik's own, and never the name of a user's
// entry, so that a run can remove what an interrupted run left behind and
// the scanner and the purge never take one for a user's entry.
//
//   .tessik~<16 hex digits>.part
#include <cstdint>
#include <string>

namespace tessik {

// A fresh temporary name. `salt` varies it from one call to the next.
std::string MakeTemporaryName(std::uint64_t salt);

// True for a name that MakeTemporaryName could have made.
bool IsTemporaryName(const std::string& name);

}  // namespace tessik
