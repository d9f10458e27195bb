/*
 * Turns raw path bytes, run actions and times into the text of a run's record, and turns escaped
 * paths back into bytes. SequenceAt alone judges UTF-8 here: IsValidUtf8 and RecordText both step
 * by the lengths it returns, so JsonPathField adds its hex field exactly where RecordText would
 * meet a malformed byte. Action lines pass their paths through RecordText as well. LocalTimeText
 * gets its offset by way of SecondsOf and DaysFromCivil, and falls back on UtcTimeText.
 */
#include "record_text.h"

#include <cstdio>
#include <ctime>

namespace tessik {
namespace {

// The length of the well-formed UTF-8 sequence at `i`, 0 when none begins there.
std::size_t SequenceAt(std::string_view s, std::size_t i) {
    // Reads without a bounds check, so `i` must lie inside `s`; the callers' loop conditions see
    // to that.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    // C0 and C1 could only begin overlong forms of ASCII, and 80 to BF only continue a sequence,
    // so all of these end in the 0 below.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) low = 0xA0;   // no overlong form
        if (c == 0xED) high = 0x9F;  // no surrogate
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Must come before the reads of the later bytes; a sequence cut off by the end of the text
    // counts as malformed.
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Expects a character that IsHex accepted: whatever is no digit or upper-case letter is taken for
// a lower-case one.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

void AppendEscaped(std::string& out, unsigned char c) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
    out += escaped;
}

// Counts the fields as if they were UTC, so the difference between a local and a UTC breakdown of
// one moment is the zone's offset.
std::int64_t SecondsOf(const std::tm& tm) {
    return DaysFromCivil(tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday)) *
               86400 +
           tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

}  // namespace

// Howard Hinnant's algorithm.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count to the year before, which puts the leap day at the end of the
    // counted year.
    y -= m <= 2;
    // Division truncates towards zero; taking 399 off first rounds negative years down, so year -1
    // falls in era -1 and `yoe` stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // The day of a year that begins on 1 March. For 1970-01-01, `y` is 1969, the era 4, `yoe` 369
    // and `doy` 306; `doe` is then 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = SequenceAt(bytes, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string RecordText(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        const unsigned char c = static_cast<unsigned char>(raw[i]);
        const std::size_t n = SequenceAt(raw, i);
        if (n == 0 || c < 0x20 || c == 0x7F) {
            AppendEscaped(out, c);
            // Only a malformed byte or a one-byte control character gets here, so one step is
            // enough and the next byte is judged afresh.
            ++i;
        } else if (c == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x' && IsHex(raw[i + 2]) &&
                   IsHex(raw[i + 3])) {
            // Only the backslash is replaced; the "x" and digits follow as plain text. A raw \x41
            // becomes \x5Cx41, which UnescapeRecordText reads back as a backslash and then "x41".
            AppendEscaped(out, c);
            ++i;
        } else {
            out.append(raw.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string UnescapeRecordText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // Takes lower-case digits too; a backslash without a full escape after it stays as it is.
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' && IsHex(text[i + 2]) &&
            IsHex(text[i + 3])) {
            out += static_cast<char>(HexValue(text[i + 2]) * 16 + HexValue(text[i + 3]));
            i += 4;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                // Tested on the unsigned value, so the bytes of UTF-8 beyond ASCII pass through
                // and are not taken for negative control codes.
                if (c < 0x20 || c == 0x7F) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += ch;
                }
        }
    }
    return out + "\"";
}

std::string JsonPathField(std::string_view name, std::string_view raw) {
    if (IsValidUtf8(raw)) return JsonString(name) + ": " + JsonString(raw);
    // The bytes 61 FF give the text a\xFF, whose backslash JsonString doubles, and the hex field
    // "61ff".
    std::string field = JsonString(name) + ": " + JsonString(RecordText(raw));
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (const char ch : raw) {
            const unsigned char c = static_cast<unsigned char>(ch);
            hex += kDigits[c >> 4];
            hex += kDigits[c & 15];
        }
        field += ", " + JsonString(std::string(name) + "_hex") + ": " + JsonString(hex);
    }
    return field;
}

const char* ActionWord(ActionKind kind) {
    switch (kind) {
        case ActionKind::MakeFolder: return "mkdir";
        case ActionKind::Copy: return "copy";
        case ActionKind::Update: return "update";
        case ActionKind::WriteStatus: return "attrs";
        case ActionKind::Delete: return "delete";
        case ActionKind::Backup: return "backup";
        case ActionKind::PassOver: return "skip";
        case ActionKind::Move: return "move";
    }
    // Reached only by a value that is none of the kinds above.
    return "?";
}

std::string RecordActionLine(const RunAction& action) {
    const std::string slash = action.m_bFolder ? "/" : "";
    if (action.m_kind == ActionKind::Move)
        return "move " + RecordText(action.m_strMovedFrom) + slash + " -> " + RecordText(action.m_strPath) + slash;
    std::string line = std::string(ActionWord(action.m_kind)) + " " + RecordText(action.m_strPath) + slash;
    if (action.m_kind == ActionKind::Backup) line += " -> " + RecordText(action.m_strBackupPath) + slash;
    return line;
}

std::string LocalTimeText(TimeValue time) {
    const std::time_t t = static_cast<std::time_t>(time);
    // Called on a front end's thread only; the engine's threads never read
    // the calendar's static buffers.
    const std::tm* local = std::localtime(&t);
    if (local == nullptr) return UtcTimeText(time);
    // Copied because gmtime may reuse the buffer localtime returned, which would make the offset
    // below come out as 0.
    const std::tm localCopy = *local;
    const std::tm* utc = std::gmtime(&t);
    // In minutes. Whole dates are counted, so 00:30 local against 23:30 UTC of the day before
    // still gives 60, written +0100.
    const std::int64_t offset = utc == nullptr ? 0 : (SecondsOf(localCopy) - SecondsOf(*utc)) / 60;
    char text[64];
    // The sign is printed apart from the digits: an offset of -30 minutes has zero hours and would
    // otherwise lose it; it comes out as -0030.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %c%02d%02d", localCopy.tm_year + 1900,
                  localCopy.tm_mon + 1, localCopy.tm_mday, localCopy.tm_hour, localCopy.tm_min, localCopy.tm_sec,
                  offset < 0 ? '-' : '+', static_cast<int>((offset < 0 ? -offset : offset) / 60),
                  static_cast<int>((offset < 0 ? -offset : offset) % 60));
    return text;
}

std::string UtcTimeText(TimeValue time) {
    const std::time_t t = static_cast<std::time_t>(time);
    const std::tm* utc = std::gmtime(&t);
    // A time the calendar cannot express is written as its bare number.
    if (utc == nullptr) return std::to_string(time);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc->tm_year + 1900, utc->tm_mon + 1,
                  utc->tm_mday, utc->tm_hour, utc->tm_min, utc->tm_sec);
    return text;
}

}  // namespace tessik
