#pragma once
// The user's filter rules gathered from where they were given, in the order
// given: patterns one at a time (tessik-mirror's --exclude and --include, a
// window's list) and files of them (--exclude-from). Whatever cannot be
// read or understood refuses the whole list, named by file and line, so a
// run never starts with rules other than the user wrote.
#include <memory>
#include <string>
#include <vector>

#include "path_filter.h"

namespace tessik {

struct FilterSource {
    enum class Kind {
        Exclude,  // one pattern, as written
        Include,  // one pattern taken back in: "!" before it
        File,     // a file of patterns, one a line, '#' comments, blank lines ignored
    };
    Kind m_kind = Kind::Exclude;
    std::string m_strText;  // the pattern, or the file's path
};

struct BuiltFilter {
    std::shared_ptr<const CPathFilter> m_pFilter;  // null when refused
    std::string m_strRefusal;                      // why; empty when built
};

// Never raises.
BuiltFilter BuildFilter(const std::vector<FilterSource>& sources, NameCase nameCase = PlatformNameCase());

// The lines of a list the user wrote, each a pattern line as a filter file
// has it; `listName` names the list in a refusal ("line 3 of listName: ...").
BuiltFilter BuildFilterFromLines(const std::vector<std::string>& lines, const std::string& listName,
                                 NameCase nameCase = PlatformNameCase());

}  // namespace tessik
