#pragma once
// The one-line progress display: both bars, the three counters, elapsed and
// remaining time and the speed, in the window's formats.
#include <cstdint>
#include <string>

namespace tessik::cli {

// The run state as one tick reads it; the values may come from slightly
// different moments.
struct ProgressSnapshot {
    std::int64_t bytesTotal = 0;
    std::int64_t bytesCopied = 0;
    std::int64_t scale = 1;
    std::int32_t fileRange = 0;
    std::int32_t filePos = 0;
    std::int32_t checked = 0;
    std::int32_t toCopy = 0;
    std::int32_t copied = 0;
    std::int32_t elapsedSeconds = 0;
    std::uint32_t bytesPerSec = 0;
    std::string fileText;  // the destination file being copied
};

// A bar of `width` cells for `pos` out of `range`; empty when the range is 0.
std::string FormatBar(std::int64_t pos, std::int64_t range, int width);

// The line, at most `columns` - 1 columns wide so that it never wraps; the
// file name is shortened from its front to fit, or left out.
std::string FormatProgressLine(const ProgressSnapshot& snapshot, int columns);

}  // namespace tessik::cli
