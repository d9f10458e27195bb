#include "progress_text.h"

#include <cstdio>

namespace tessik {

std::string FormatTimeText(std::int32_t seconds) {
    // A file that grew since the scan, or a clock set back, gives a negative
    // count; it shows with a minus sign rather than as nonsense digits.
    std::int64_t t = seconds;
    const char* sign = "";
    if (t < 0) {
        sign = "-";
        t = -t;
    }
    char text[32];
    if (t < 3600)
        std::snprintf(text, sizeof text, "%s%d:%02d", sign, static_cast<int>(t / 60), static_cast<int>(t % 60));
    else
        std::snprintf(text, sizeof text, "%s%lld:%02d:%02d", sign, static_cast<long long>(t / 3600),
                      static_cast<int>((t / 60) % 60), static_cast<int>(t % 60));
    return text;
}

std::string FormatSpeedText(std::uint32_t s) {
    char text[32];
    if (s >= 0x100000)
        std::snprintf(text, sizeof text, "%u.%03uM", s >> 20, (s >> 10) & 0x3FF);
    else if (s >= 0x400)
        std::snprintf(text, sizeof text, "%u.%03uK", s >> 10, s & 0x3FF);
    else
        std::snprintf(text, sizeof text, "%u", s);
    return text;
}

}  // namespace tessik
