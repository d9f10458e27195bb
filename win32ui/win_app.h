#pragma once
// The application's name and the comparison of folder paths, as Windows
// has them.
#include <string>
#include <string_view>

namespace tessik::win {

// The executable's file name without its folder and extension: renaming
// tessik.exe gives the program its own recent lists and message captions.
std::wstring ExecutableBaseName();

// Folder paths compare without regard to case, as NTFS compares names
// (the system's ordinal upper-casing, for every script, not only ASCII).
bool SamePathIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tessik::win
