#include "check_dates.h"

#include <algorithm>
#include <cstdio>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "platform/file.h"
#include "platform/last_error.h"
#include "platform/file_ops.h"
#include "platform/folder.h"
#include "platform/record_file.h"
#include "platform/resolved_path.h"

namespace tessik {
namespace {

constexpr std::string_view kHeader = "tessik check dates 1";
// A record larger than this is no record of ours.
constexpr std::uint64_t kMostBytes = std::uint64_t{1} << 31;

std::string Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '%') {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", byte);
            out += code;
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte <= 0x20 || byte == 0x7F) return std::nullopt;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::optional<std::int64_t> Number(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::string CheckDatesFileFor(const std::string& stateFolder, const std::string& dest) {
    const SysResult<std::string> resolved = ResolvedFolderPath(dest);
    if (stateFolder.empty() || !resolved.ok()) return {};
    char name[40];
    std::snprintf(name, sizeof name, "%016llx.dates",
                  static_cast<unsigned long long>(XXH3_64bits(resolved->data(), resolved->size())));
    return JoinPath(JoinPath(stateFolder, "checks"), name);
}

std::string CheckDatesText(const std::string& destKey, const CheckDates& dates) {
    std::vector<std::pair<std::string, std::int64_t>> sorted(dates.begin(), dates.end());
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    text += kHeader;
    text += "\ndest " + Escaped(destKey) + "\n";
    for (const auto& [path, date] : sorted) text += std::to_string(date) + " " + Escaped(path) + "\n";
    text += "end " + std::to_string(sorted.size()) + "\n";
    return text;
}

std::optional<CheckDates> ParseCheckDates(std::string_view text, const std::string& destKey) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (lines.size() < 3 || lines.front() != kHeader || lines[1] != "dest " + Escaped(destKey)) return std::nullopt;
    const std::string_view last = lines.back();
    if (last.substr(0, 4) != "end ") return std::nullopt;
    const std::optional<std::int64_t> count = Number(last.substr(4));
    if (!count || static_cast<std::size_t>(*count) != lines.size() - 3) return std::nullopt;
    CheckDates dates;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        const std::optional<std::int64_t> date = Number(line.substr(0, space));
        std::optional<std::string> path = Unescaped(line.substr(space + 1));
        if (!date || !path || path->empty() || !dates.emplace(std::move(*path), *date).second) return std::nullopt;
    }
    return dates;
}

std::vector<std::string> PickSlice(std::vector<std::string> candidates, const CheckDates& dates, int percent) {
    percent = std::clamp(percent, 0, 100);
    const std::size_t share = (candidates.size() * static_cast<std::size_t>(percent) + 99) / 100;
    auto dateOf = [&dates](const std::string& path) {
        const auto found = dates.find(path);
        return found == dates.end() ? std::int64_t{-1} : found->second;
    };
    std::sort(candidates.begin(), candidates.end(), [&](const std::string& a, const std::string& b) {
        const std::int64_t da = dateOf(a);
        const std::int64_t db = dateOf(b);
        return da != db ? da < db : a < b;
    });
    candidates.resize(std::min(share, candidates.size()));
    return candidates;
}

SysStatus ReadCheckDatesFile(const std::string& path, std::string& text, bool& missing) {
    text.clear();
    missing = false;
    CFile file;
    if (SysStatus opened = file.OpenRead(path); !opened.ok()) {
        missing = opened.kind() == FailureKind::NotFound;
        if (missing) return {};
        return opened;
    }
    const std::uint64_t length = file.GetLength().value_or(0);
    if (length > kMostBytes) {
        text = "too large";  // reads as damaged
        return {};
    }
    text.resize(static_cast<std::size_t>(length));
    std::size_t done = 0;
    while (done < text.size()) {
        const SysResult<std::size_t> n = file.Read(text.data() + done, text.size() - done);
        if (!n.ok()) return n.status();
        if (*n == 0) break;
        done += *n;
    }
    text.resize(done);
    return {};
}

SysStatus WriteCheckDatesFile(const std::string& path, const std::string& text) {
    const std::string folderPath(ParentFolder(path));
    const std::string name(BaseName(path));
    if (SysStatus made = CreateFolderPath(folderPath); !made.ok()) return made;
    CFolder folder;
    if (SysStatus opened = folder.OpenRoot(folderPath); !opened.ok()) return opened;
    const std::string temporary = name + ".new";
    (void)DeleteFile(folder, temporary);  // what a killed run left
    CFile file;
    if (SysStatus made = file.CreateNew(folder, temporary); !made.ok()) return made;
    SysStatus written = file.Write(text.data(), text.size());
    if (written.ok()) written = file.SyncToDisk();
    if (written.ok()) written = file.Close();
    if (!written.ok()) {
        (void)file.Close();
        (void)DeleteFile(folder, temporary);
        return written;
    }
    if (SysStatus renamed = RenameEntry(folder, temporary, name); !renamed.ok()) {
        (void)DeleteFile(folder, temporary);
        return renamed;
    }
    return {};
}

}  // namespace tessik
