#include "progress_text.h"

#include <cstdio>

namespace tessik {
namespace {

struct SpeedParts {
    std::uint32_t whole;
    std::uint32_t thousandths;
    const char* unit;  // "M", "K" or "" below a kibibyte
};

SpeedParts SplitSpeed(std::uint32_t s) {
    // The rest below the whole unit in thousandths, not in 1024ths: a rest
    // of 1000 to 1023 would otherwise print four digits and read as a
    // smaller number ("9.1012" for nearly 10).
    if (s >= 0x100000)
        return {s >> 20, static_cast<std::uint32_t>((std::uint64_t{s & 0xFFFFF} * 1000) >> 20), "M"};
    if (s >= 0x400) return {s >> 10, static_cast<std::uint32_t>((std::uint64_t{s & 0x3FF} * 1000) >> 10), "K"};
    return {s, 0, ""};
}

// "9.988M", or with the unit "9.988 MB/s"; "1023", or "1023 B/s".
std::string SpeedText(std::uint32_t s, bool withUnit) {
    const SpeedParts p = SplitSpeed(s);
    char number[24];
    if (*p.unit != '\0')
        std::snprintf(number, sizeof number, "%u.%03u", p.whole, p.thousandths);
    else
        std::snprintf(number, sizeof number, "%u", p.whole);
    if (!withUnit) return std::string(number) + p.unit;
    return std::string(number) + " " + p.unit + "B/s";
}

}  // namespace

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

std::string FormatSpeedText(std::uint32_t s) { return SpeedText(s, false); }

std::string FormatSpeedWithUnit(std::uint32_t s) { return SpeedText(s, true); }

std::string FormatByteCount(std::int64_t bytes) {
    char text[48];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
        return text;
    }
    static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    int unit = 0;
    // Tenths of the unit, cut off like the speed's fraction.
    long double value = static_cast<long double>(bytes) / 1024;
    while (value >= 1024 && unit < 5) {
        value /= 1024;
        ++unit;
    }
    const long long tenths = static_cast<long long>(value * 10);
    std::snprintf(text, sizeof text, "%lld.%lld %s", tenths / 10, tenths % 10, kUnits[unit]);
    return text;
}

}  // namespace tessik
