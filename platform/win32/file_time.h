#pragma once
// FILETIME stamps (100 ns ticks since 1601-01-01 UTC) and the engine's time
// values (whole seconds since 1970-01-01 UTC). The conversion is plain
// arithmetic in UTC: the detour through local time that MFC takes moves a
// stamp by an hour across a change of daylight saving and gives up before
// 1900. No <windows.h> here.
#include <cstdint>

#include "platform/file_status.h"

namespace tessik::win32 {

// The seconds of a stamp, its fraction dropped (rounded down, also before
// 1970); a stamp of 0 ("none") gives 0.
TimeValue TimeFromTicks(std::uint64_t ticks);
// The stamp of a time value; 0 for a time before 1601 (which no file has).
std::uint64_t TicksFromTime(TimeValue time);

}  // namespace tessik::win32
