/*
 * Names, lists, prunes and reads the records of runs, which lie in one folder as a text file and a
 * JSON lines file under a shared stem. RecordStem packs start time, serial and destination name
 * into that stem and ParseRecordFileName takes it apart again, so a change to the layout must be
 * made in both. ListRecords gets a record's age and order from the parsed name alone, not from
 * file times, and PruneRecords deletes by that list, so names that do not parse are left alone.
 * ReadRecordHeader works on the first part of the text that ReadRecordText returns. Nothing is
 * kept between calls.
 */
#include "record_store.h"

#include <algorithm>
#include <cstdio>

#include "record_text.h"
#include "platform/file.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

// Counted in bytes, not characters.
constexpr std::size_t kNamePartLimit = 64;
constexpr std::string_view kTextSuffix = ".txt";
constexpr std::string_view kJsonSuffix = ".jsonl";

// Empty input is refused, so a missing serial, as in ".-name", does not pass for zero.
bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only and has no overflow check; the callers pass at most four digits, already
// tested with IsDigits.
int Number(std::string_view s) {
    int n = 0;
    for (char c : s) n = n * 10 + (c - '0');
    return n;
}

// The date of a count of days from 1970-01-01.
void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d) {
    // Shifts day 0 to 0000-03-01, so that a leap day falls at the end of the counted year. Day 0
    // of 1970 becomes 719468: era 4, day 135080 of the era, year 369 of it, day 306 of that year,
    // month index 10, which gives 1 January 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year:
    // 369 + 1600 + 1 = 1970.
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// The value of a header line "Name:   value", when `line` is one.
std::optional<std::string> HeaderValue(std::string_view line, std::string_view name) {
    // The colon must follow the name at once, so "Sources: x" is no "Source" line.
    if (line.size() <= name.size() || line.compare(0, name.size(), name) != 0 || line[name.size()] != ':')
        return std::nullopt;
    std::string_view value = line.substr(name.size() + 1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
    return std::string(value);
}

}  // namespace

std::string RecordNamePart(std::string_view destination) {
    // The folder's own name: the last component, trailing separators left out.
    while (destination.size() > 1 && IsPathSeparator(destination.back())) destination.remove_suffix(1);
    std::string_view name = BaseName(destination);
    // A root has no name of its own.
    if (std::all_of(name.begin(), name.end(), IsPathSeparator)) name = {};
    std::string part;
    for (std::size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c >= 0x80) {
            // A character beyond ASCII stays whole when it is well-formed.
            std::size_t n = 0;
            // Tries prefixes of one to four bytes; the shortest valid one is exactly one
            // character. If none is valid, this single byte becomes '_' and the scan goes on with
            // the next.
            const std::string_view rest = name.substr(i, std::min<std::size_t>(4, name.size() - i));
            for (std::size_t k = 1; k <= rest.size(); ++k)
                if (IsValidUtf8(rest.substr(0, k))) {
                    n = k;
                    break;
                }
            if (n > 0) {
                // A character that would cross the limit ends the name instead of being cut in
                // half: with 63 bytes taken, a two-byte character is left out.
                if (part.size() + n > kNamePartLimit) break;
                part.append(name.substr(i, n));
                i += n;
                continue;
            }
            part += '_';
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '_' || c == '.') {
            part += static_cast<char>(c);
        } else {
            part += '_';
        }
        ++i;
        if (part.size() >= kNamePartLimit) break;
    }
    // No name of dots alone ("..", "."), none hidden, none that Windows
    // would shorten by its trailing dot.
    const std::size_t first = part.find_first_not_of('.');
    // Also catches the empty name of a root, so the part is never empty, which ParseRecordFileName
    // requires.
    if (first == std::string::npos) return "folder";
    part.erase(0, first);
    while (!part.empty() && part.back() == '.') part.pop_back();
    return part.empty() ? "folder" : part;
}

std::string RecordStem(TimeValue start, std::string_view destination, int serial) {
    // Rounds down for times before 1970 as well, which keeps secs within 0 to 86399: a start of -1
    // gives day -1 and 23:59:59, where plain division would give day 0 and a negative time.
    const std::int64_t days = start >= 0 ? start / 86400 : (start - 86399) / 86400;
    const std::int64_t secs = start - days * 86400;
    int y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d", y, m, d, static_cast<int>(secs / 3600),
                  static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
    std::string stem = text;
    // Serial 1 is left unwritten, and the parser takes a missing serial as 1. Start 0 with serial
    // 2 and the name part "photos" gives "19700101-000000.2-photos".
    if (serial > 1) stem += "." + std::to_string(serial);
    return stem + "-" + RecordNamePart(destination);
}

std::optional<RecordFileName> ParseRecordFileName(std::string_view fileName) {
    std::string_view stem;
    for (std::string_view suffix : {kTextSuffix, kJsonSuffix}) {
        // When neither suffix fits, the stem stays empty and fails the length test below, whose 17
        // is the 15 characters of the stamp, a dash and at least one character of name.
        if (fileName.size() > suffix.size() && fileName.substr(fileName.size() - suffix.size()) == suffix)
            stem = fileName.substr(0, fileName.size() - suffix.size());
    }
    // "YYYYMMDD-HHMMSS", a serial ".N" for a later run in the same second,
    // "-" and a name part.
    if (stem.size() < 17 || stem[8] != '-' || !IsDigits(stem.substr(0, 8)) || !IsDigits(stem.substr(9, 6)))
        return std::nullopt;
    int serial = 1;
    std::size_t dash = 15;
    if (stem[15] == '.') {
        dash = stem.find('-', 16);
        // Four digits at most also keep Number within its range.
        if (dash == std::string_view::npos || !IsDigits(stem.substr(16, dash - 16)) || dash - 16 > 4)
            return std::nullopt;
        serial = Number(stem.substr(16, dash - 16));
    }
    if (stem[dash] != '-' || dash + 1 >= stem.size()) return std::nullopt;
    const int y = Number(stem.substr(0, 4));
    const unsigned mo = static_cast<unsigned>(Number(stem.substr(4, 2)));
    const unsigned d = static_cast<unsigned>(Number(stem.substr(6, 2)));
    const int h = Number(stem.substr(9, 2)), mi = Number(stem.substr(11, 2)), s = Number(stem.substr(13, 2));
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    RecordFileName parsed;
    parsed.m_strStem = std::string(stem);
    parsed.m_nSerial = serial;
    // Undoes the split made in RecordStem, with no time zone applied on either side.
    parsed.m_tStart = DaysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + s;
    return parsed;
}

std::vector<RecordFileName> ListRecords(const std::string& folder) {
    std::vector<RecordFileName> records;
    CFileFind find;
    bool more = find.FindFile(folder);
    while (more) {
        // The result tells whether another entry follows the current one, so the current one is
        // still handled when it is false.
        more = find.FindNextFile();
        if (find.IsDots() || find.Kind() != EntryKind::File) continue;
        if (std::optional<RecordFileName> parsed = ParseRecordFileName(find.GetFileName())) {
            // The text and JSON files of one run have the same stem and must count as one run, or
            // PruneRecords would reach maxRuns too early.
            const bool known = std::any_of(records.begin(), records.end(), [&](const RecordFileName& r) {
                return r.m_strStem == parsed->m_strStem;
            });
            if (!known) records.push_back(std::move(*parsed));
        }
    }
    // Newest first; within one second, the later serial first.
    std::sort(records.begin(), records.end(), [](const RecordFileName& a, const RecordFileName& b) {
        if (a.m_tStart != b.m_tStart) return a.m_tStart > b.m_tStart;
        if (a.m_nSerial != b.m_nSerial) return a.m_nSerial > b.m_nSerial;
        // Stems are unique in the list, so this last comparison leaves no ties and the order does
        // not depend on how the folder was listed.
        return a.m_strStem > b.m_strStem;
    });
    return records;
}

void PruneRecords(const std::string& folder, int maxRuns, int maxDays, TimeValue now) {
    const std::vector<RecordFileName> records = ListRecords(folder);
    const TimeValue oldest = now - static_cast<TimeValue>(maxDays) * 86400;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The index is the record's rank from the newest. A record stays only if it passes both
        // limits; one exactly maxDays old still does, and a maxRuns of 0 removes them all.
        if (static_cast<int>(i) < maxRuns && records[i].m_tStart >= oldest) continue;
        // Either file may be absent, so both are tried and a failed deletion does not stop the
        // pruning.
        for (std::string_view suffix : {kTextSuffix, kJsonSuffix})
            (void)DeleteFile(JoinPath(folder, records[i].m_strStem + std::string(suffix)));
    }
}

// Longer text is cut at limit without notice, while a read error discards what was already read.
// An empty file gives an empty string, not nullopt.
std::optional<std::string> ReadRecordText(const std::string& textPath, std::size_t limit) {
    CFile file;
    if (!file.OpenRead(textPath).ok()) return std::nullopt;
    std::string text;
    char buffer[65536];
    while (text.size() < limit) {
        const SysResult<std::size_t> n = file.Read(buffer, std::min(sizeof buffer, limit - text.size()));
        if (!n.ok()) return std::nullopt;
        if (*n == 0) break;
        text.append(buffer, *n);
    }
    return text;
}

std::optional<RecordHeader> ReadRecordHeader(const std::string& textPath) {
    // The header stands at the top, so a long record need not be read whole.
    const std::optional<std::string> text = ReadRecordText(textPath, 16384);
    if (!text || text->rfind("Tessik run record", 0) != 0) return std::nullopt;
    RecordHeader header;
    std::size_t at = 0;
    bool sawSource = false, sawDest = false;
    while (at < text->size()) {
        std::size_t end = text->find('\n', at);
        if (end == std::string::npos) end = text->size();
        const std::string_view line(text->data() + at, end - at);
        at = end + 1;
        if (line.empty()) break;  // the header ends at the first empty line
        // Both paths are stored escaped and are turned back here; the start and outcome are taken
        // as written.
        if (auto source = HeaderValue(line, "Source")) {
            header.m_strSource = UnescapeRecordText(*source);
            sawSource = true;
        } else if (auto dest = HeaderValue(line, "Destination")) {
            header.m_strDest = UnescapeRecordText(*dest);
            sawDest = true;
        } else if (auto started = HeaderValue(line, "Started")) {
            header.m_strStarted = *started;
        } else if (auto outcome = HeaderValue(line, "Outcome")) {
            header.m_strOutcome = *outcome;
        }
    }
    // Both lines must be present, though their values may be empty; the start and outcome may be
    // missing.
    if (!sawSource || !sawDest) return std::nullopt;
    // Anything that does not begin with these words counts as finished, an absent outcome
    // included.
    header.m_bFinished = header.m_strOutcome.rfind("not finished", 0) != 0;
    return header;
}

}  // namespace tessik
