#pragma once
// The display texts of a run's progress, shared by the window and the
// command line.
#include <cstdint>
#include <string>

namespace tessik {

// "m:ss" below an hour, "h:mm:ss" from an hour on; a negative count shows as
// "-" followed by the text of its magnitude.
std::string FormatTimeText(std::int32_t seconds);
// "%d.%03dM", "%d.%03dK" or "%d"; the digits after the point count 1024ths.
std::string FormatSpeedText(std::uint32_t bytesPerSecond);

}  // namespace tessik
