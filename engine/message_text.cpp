/*
 * Shortens overlong lines one at a time, cutting bytes from the middle but only at UTF-8 character
 * boundaries.
 */
#include "message_text.h"

namespace tessik {
namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";  // "…"
constexpr std::size_t kEllipsisSize = sizeof kEllipsis - 1;

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string ShortenLine(const std::string& line, std::size_t limit) {
    if (line.size() <= limit || limit <= kEllipsisSize + 2) return line;
    // With limit 1000, keep is 997: 498 bytes of head, 3 of ellipsis and 499 of tail. Moving
    // either cut off a continuation byte only shortens the result.
    const std::size_t keep = limit - kEllipsisSize;
    std::size_t headEnd = keep / 2;
    while (headEnd > 0 && IsContinuation(line[headEnd])) --headEnd;
    std::size_t tailStart = line.size() - (keep - keep / 2);
    while (tailStart < line.size() && IsContinuation(line[tailStart])) ++tailStart;
    return line.substr(0, headEnd) + kEllipsis + line.substr(tailStart);
}

}  // namespace

std::string ShortenLongLines(const std::string& text, std::size_t limit) {
    std::string result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        // The newline is not counted against the limit, and a trailing one survives because an
        // empty last piece follows it.
        result += ShortenLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), limit);
        if (end == std::string::npos) return result;
        result += '\n';
        start = end + 1;
    }
}

}  // namespace tessik
