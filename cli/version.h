#pragma once
// The program's version, as the version block gives it.
namespace tessik::cli {

inline constexpr const char* kProgramName = "tessik-mirror";
inline constexpr const char* kVersion = "1.0.0.1";

}  // namespace tessik::cli
