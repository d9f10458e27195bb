#pragma once
// The one-line progress display: both bars, the three counters, elapsed and
// remaining time and the speed, in the window's formats.
#include <cstdint>
#include <string>

#include "engine/progress_snapshot.h"

namespace tessik::cli {

// A bar of `width` cells for `pos` out of `range`; empty when the range is 0.
std::string FormatBar(std::int64_t pos, std::int64_t range, int width);

// The line, at most `columns` - 1 columns wide so that it never wraps; the
// file name is shortened from its front to fit, or left out.
std::string FormatProgressLine(const ProgressSnapshot& snapshot, int columns);

}  // namespace tessik::cli
