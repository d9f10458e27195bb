#pragma once
// The user's filter rules: which entries of a tree a run leaves out. The
// rules are written as in a .gitignore file and mean what git makes of them:
//
//   *.tmp          a name at any depth (no slash: the last component alone)
//   /build src/gen anchored at the top of the tree (a slash at the start or
//                  in the middle: the whole path below the top)
//   cache/         folders only (a trailing slash)
//   a/**/b  **/x   ** spans any number of folders, none included
//   !keep.tmp      takes back in what an earlier rule left out
//
// A later rule wins over an earlier one. A folder left out is never entered,
// so nothing below it can be taken back in: a walk asks LeavesOut for each
// entry of a folder it entered, and LeavesOutPath answers for a path whose
// folders were not asked. Paths are relative to the top of the tree, with
// '/' between components, and are compared byte for byte, or without regard
// to letter case where the file system folds it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessik {

enum class NameCase { Exact, Folded };

// The way this system's file systems compare names: folded on Windows,
// exact elsewhere.
NameCase PlatformNameCase();

class CPathFilter {
public:
    explicit CPathFilter(NameCase nameCase = NameCase::Exact) : m_nameCase(nameCase) {}

    // Adds one line as a filter file holds it: blank lines and lines that
    // begin with '#' add nothing. Returns why a line cannot be a rule (a
    // '[' never closed, a lone '\' at the end, an unknown [:class:], a rule
    // with no name left), empty when it was taken.
    [[nodiscard]] std::string AddLine(std::string_view line);

    bool IsEmpty() const { return m_rules.empty(); }
    std::size_t RuleCount() const { return m_rules.size(); }
    NameCase Case() const { return m_nameCase; }

    // Whether the rules leave out the entry at `path`, its folders being in.
    bool LeavesOut(std::string_view path, bool isFolder) const;
    // Whether the rules leave out the entry at `path` or any folder above it.
    bool LeavesOutPath(std::string_view path, bool isFolder) const;

private:
    struct Rule {
        std::string m_strPattern;  // as matched: no '!', no trailing or leading '/'
        bool m_bNegated = false;   // '!': takes back in
        bool m_bFoldersOnly = false;
        bool m_bWholePath = false;  // had a slash: matched against the whole path
    };
    bool Matches(const Rule& rule, std::string_view path, bool isFolder) const;

    NameCase m_nameCase;
    std::vector<Rule> m_rules;
};

}  // namespace tessik
