/*
 * Turns UTF-8 into Windows' 16-bit units and back, holding no state between calls. Going in, each
 * step decodes one code point, moves on by the length the decoder reports, and splits a value
 * above U+FFFF into a surrogate pair. Coming out, a high unit followed by a low one is joined into
 * one value, and other units are encoded singly. An ill-formed byte still moves the walk on by
 * one, so it ends on any input.
 */
#include "platform/win32/wide_text.h"

#include <cstdint>

namespace tessik::win32 {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at text[pos], and its length in bytes; an
// ill-formed sequence is one byte long and gives U+FFFD.
char32_t DecodeOne(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t count = 0;
    char32_t value = 0;
    // The smallest value that needs this many bytes: C0 80 decodes to 0, below 0x80, so that
    // overlong form is refused once the value is complete.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        count = 1, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 2, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 3, value = lead & 0x07, least = 0x10000;
    } else {
        return kReplacement;
    }
    // pos + count is the index of the last byte, so this has to come before the loop reads that
    // far.
    if (pos + count >= text.size()) return kReplacement;  // cut short at the end
    for (std::size_t i = 1; i <= count; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return kReplacement;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // D800 to DFFF are let through: ED A0 80 gives U+D800, which is what AppendUtf8 writes for a
    // lone surrogate, and refusing it would break the return trip.
    if (value < least || value > 0x10FFFF) return kReplacement;
    length = count + 1;
    return value;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHigh(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::wstring WideFromUtf8(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        const char32_t c = DecodeOne(text, pos, length);
        pos += length;
        if (c >= 0x10000) {
            // U+1F600 leaves v = 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200,
            // give DE00.
            const char32_t v = c - 0x10000;
            out += static_cast<wchar_t>(0xD800 + (v >> 10));
            out += static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    }
    return out;
}

std::string Utf8FromWide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<char32_t>(static_cast<std::uint16_t>(text[i]));
        if (IsHigh(c) && i + 1 < text.size()) {
            const auto next = static_cast<char32_t>(static_cast<std::uint16_t>(text[i + 1]));
            if (IsLow(next)) {
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, c);  // an unpaired surrogate keeps its own three bytes
    }
    return out;
}

}  // namespace tessik::win32
