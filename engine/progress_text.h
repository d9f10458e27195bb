#pragma once
// The display texts of a run's progress, shared by the window and the
// command line.
#include <cstdint>
#include <string>

namespace tessik {

// "m:ss" below an hour, "h:mm:ss" from an hour on; a negative count shows as
// "-" followed by the text of its magnitude.
std::string FormatTimeText(std::int32_t seconds);
// "%d.%03dM", "%d.%03dK" or "%d": whole mebibytes or kibibytes per second,
// then the rest as decimal thousandths of the unit, cut off (never rounded
// up into the next whole unit).
std::string FormatSpeedText(std::uint32_t bytesPerSecond);
// The same number with its unit, for a reader who is not told by a label:
// "9.988 MB/s", "976.562 KB/s", "1023 B/s".
std::string FormatSpeedWithUnit(std::uint32_t bytesPerSecond);
// A byte count in the units of the speed, one decimal: "629.1 MB",
// "12.0 KB", "1.2 GB"; below a kibibyte "N bytes".
std::string FormatByteCount(std::int64_t bytes);

}  // namespace tessik
