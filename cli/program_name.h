#pragma once
// The program's name and version; the number comes from the version block.
#include "res/version.h"

namespace tessik::cli {

inline constexpr const char* kProgramName = "tessik-mirror";
inline constexpr const char* kVersion = TESSIK_VERSION;

}  // namespace tessik::cli
