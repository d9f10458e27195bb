/*
 * Turns filter rules from the user's files, options or a ready list of lines into one path filter.
 * Rules reach the filter in the order of the sources, and a file's lines in the order they stand,
 * through the same AddLine call. The first fault ends the build: the result then carries a refusal
 * text that names the source, and its filter pointer is left unassigned.
 */
#include "filter_list.h"

#include <string_view>

#include "platform/file.h"
#include "platform/file_status.h"

namespace tessik {
namespace {

// A filter file larger than this is no list of patterns a user wrote.
constexpr std::size_t kLargestFilterFile = 16u << 20;

// The whole file at `path`; false with `why` when it cannot be read.
bool ReadWhole(const std::string& path, std::string& text, std::string& why) {
    // A folder opens on some systems and reads as nothing useful.
    if (FileStatus status; GetFileStatus(path, status) && status.IsDirectory()) {
        why = "a folder, not a file";
        return false;
    } else if (status.m_kind == EntryKind::Special) {
        why = "a FIFO, socket or device, not a file";
        return false;
    }
    CFile file;
    if (const SysStatus opened = file.OpenRead(path); !opened.ok()) {
        why = opened.text();
        return false;
    }
    char buffer[65536];
    for (;;) {
        const SysResult<std::size_t> got = file.Read(buffer, sizeof buffer);
        if (!got.ok()) {
            why = got.status().text();
            return false;
        }
        // A read of zero bytes is the end of the file, so an empty file succeeds with empty text.
        if (*got == 0) return true;
        text.append(buffer, *got);
        // Checked after each chunk, so the text held can pass the limit by at most one buffer
        // before the read stops.
        if (text.size() > kLargestFilterFile) {
            why = "larger than 16 MiB: no list of patterns";
            return false;
        }
    }
}

// Adds the lines of `text`; false with `why` naming `origin` and the line.
bool AddLines(CPathFilter& filter, std::string_view text, const std::string& origin, std::string& why) {
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // A last line without a line break is still taken, and a final break adds no extra line:
        // "a\nb" and "a\nb\n" both give two. Empty lines between are counted, which keeps the
        // reported number true to the file.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (const std::string fault = filter.AddLine(line); !fault.empty()) {
            why = origin + ":" + std::to_string(number) + ": " + fault + ": " + std::string(line);
            return false;
        }
    }
    return true;
}

}  // namespace

BuiltFilter BuildFilter(const std::vector<FilterSource>& sources, NameCase nameCase) {
    auto filter = std::make_shared<CPathFilter>(nameCase);
    BuiltFilter built;
    for (const FilterSource& source : sources) {
        if (source.m_kind == FilterSource::Kind::File) {
            std::string text;
            std::string why;
            if (!ReadWhole(source.m_strText, text, why)) {
                built.m_strRefusal = "cannot read the filter file " + source.m_strText + ": " + why;
                return built;
            }
            if (!AddLines(*filter, text, source.m_strText, built.m_strRefusal)) return built;
            continue;
        }
        // A pattern given alone is a pattern: a '#' at its start is a name's.
        const bool include = source.m_kind == FilterSource::Kind::Include;
        const std::string option = include ? "--include" : "--exclude";
        std::string line = source.m_strText;
        // The escape must go in before the "!", since the test looks at the first character: an
        // include of "#a" becomes "\#a", then "!\#a".
        if (!line.empty() && line.front() == '#') line.insert(0, "\\");
        if (include) line.insert(0, "!");
        // AddLine may accept a line without adding a rule. That passes in a file, but an option
        // that adds nothing is refused, which the count before and after shows.
        const std::size_t before = filter->RuleCount();
        std::string fault = line.find('\n') != std::string::npos ? "a line break in the pattern" : filter->AddLine(line);
        if (fault.empty() && filter->RuleCount() == before) fault = "no name in the pattern";
        if (!fault.empty()) {
            built.m_strRefusal = option + "=" + source.m_strText + ": " + fault;
            return built;
        }
    }
    built.m_pFilter = std::move(filter);
    return built;
}

BuiltFilter BuildFilterFromLines(const std::vector<std::string>& lines, const std::string& listName,
                                 NameCase nameCase) {
    auto filter = std::make_shared<CPathFilter>(nameCase);
    BuiltFilter built;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const std::string fault = filter->AddLine(lines[i]); !fault.empty()) {
            built.m_strRefusal = "line " + std::to_string(i + 1) + " of " + listName + ": " + fault + ": " + lines[i];
            return built;
        }
    }
    built.m_pFilter = std::move(filter);
    return built;
}

}  // namespace tessik
