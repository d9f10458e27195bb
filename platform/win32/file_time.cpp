#include "platform/win32/file_time.h"

namespace tessik::win32 {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kUnixEpochSeconds = 11'644'473'600;  // 1601-01-01 to 1970-01-01

}  // namespace

TimeValue TimeFromTicks(std::uint64_t ticks) {
    if (ticks == 0) return 0;
    // Whole seconds since 1601 fit any stamp; the epoch moves afterwards, so
    // a stamp before 1970 rounds down like any other.
    const auto seconds = static_cast<std::int64_t>(ticks / kTicksPerSecond);
    return seconds - kUnixEpochSeconds;
}

std::uint64_t TicksFromTime(TimeValue time) {
    if (time < -kUnixEpochSeconds) return 0;
    const std::int64_t seconds = time + kUnixEpochSeconds;
    if (seconds > INT64_MAX / kTicksPerSecond) return static_cast<std::uint64_t>(INT64_MAX);
    return static_cast<std::uint64_t>(seconds * kTicksPerSecond);
}

}  // namespace tessik::win32
