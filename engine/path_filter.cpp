/*
 * Turns filter lines into rules and decides by them whether a path is left out. AddLine strips the
 * markers off a line, checks the remaining pattern and stores it, with its case folded if the
 * filter folds case. LeavesOut folds the path the same way and asks the rules from last to first
 * through Matches, which picks the last component or the whole path and hands it to MatchGlob.
 * MatchGlob calls itself for what follows a star, and its abort results keep that search from
 * retrying hopeless starts.
 */
#include "path_filter.h"

#include <cctype>

#include "platform/file_ops.h"
#include "platform/volume_caps.h"

namespace tessik {
namespace {

// NoMatch lets the nearest star try a later start. AbortAll ends the whole search, since the text
// ran out or the pattern is malformed. AbortToStarStar passes over the single stars, which cannot
// cross a slash, back to a "**" that can.
enum class Wild { Match, NoMatch, AbortAll, AbortToStarStar };

bool IsGlobSpecial(char c) { return c == '*' || c == '?' || c == '[' || c == '\\'; }

// The is... functions need a value in the range of unsigned char, hence the parameter's type. An
// unknown name gives false just as a miss does, so MatchBracket asks IsClassName first.
bool InClass(std::string_view name, unsigned char c) {
    if (name == "alnum") return std::isalnum(c) != 0;
    if (name == "alpha") return std::isalpha(c) != 0;
    if (name == "blank") return c == ' ' || c == '\t';
    if (name == "cntrl") return std::iscntrl(c) != 0;
    if (name == "digit") return std::isdigit(c) != 0;
    if (name == "graph") return std::isgraph(c) != 0;
    if (name == "lower") return std::islower(c) != 0;
    if (name == "print") return std::isprint(c) != 0;
    if (name == "punct") return std::ispunct(c) != 0;
    if (name == "space") return std::isspace(c) != 0;
    if (name == "upper") return std::isupper(c) != 0;
    if (name == "xdigit") return std::isxdigit(c) != 0;
    return false;
}

bool IsClassName(std::string_view name) {
    static constexpr const char* kNames[] = {"alnum", "alpha", "blank", "cntrl", "digit", "graph",
                                             "lower", "print", "punct", "space", "upper", "xdigit"};
    for (const char* known : kNames)
        if (name == known) return true;
    return false;
}

// Closed means a well-formed bracket that does not take the character; the last two values are
// faults in the pattern itself.
enum class Bracket { Taken, Closed, Unclosed, UnknownClass };

// One bracket expression at p[pi] ('[' itself): whether it takes `c`. On
// return `pi` is the index of its ']'.
Bracket MatchBracket(std::string_view p, std::size_t& pi, unsigned char c, bool folded) {
    ++pi;
    bool negated = false;
    if (pi < p.size() && (p[pi] == '!' || p[pi] == '^')) {
        negated = true;
        ++pi;
    }
    bool hit = false;
    // Holds the character that a following '-' could make the start of a range; -1 means there is
    // none, as at the start or after a range or class.
    int previous = -1;
    // The first character is taken as it is, even a ']'.
    for (bool first = true; first || (pi < p.size() && p[pi] != ']'); first = false, ++pi) {
        if (pi >= p.size()) return Bracket::Unclosed;
        unsigned char pc = static_cast<unsigned char>(p[pi]);
        if (pc == '\\') {
            if (++pi >= p.size()) return Bracket::Unclosed;
            pc = static_cast<unsigned char>(p[pi]);
            if (c == pc) hit = true;
            previous = pc;
        } else if (pc == '-' && previous >= 0 && pi + 1 < p.size() && p[pi + 1] != ']') {
            // In "[a-c]" the 'a' was already tested by itself, and the range then takes anything
            // from 'a' to 'c'. A '-' that comes first or just before the ']' never gets here and
            // stands for itself.
            unsigned char high = static_cast<unsigned char>(p[++pi]);
            if (high == '\\') {
                if (++pi >= p.size()) return Bracket::Unclosed;
                high = static_cast<unsigned char>(p[pi]);
            }
            if (c >= previous && c <= high) hit = true;
            previous = -1;  // "a-c-e" is a range, a '-' and an 'e'
        } else if (pc == '[' && pi + 1 < p.size() && p[pi + 1] == ':') {
            const std::size_t end = p.find(":]", pi + 2);
            if (end == std::string_view::npos) {
                // Not a class after all: a plain '['.
                if (c == pc) hit = true;
                previous = pc;
                continue;
            }
            std::string name(p.substr(pi + 2, end - pi - 2));
            // A folded pattern was upper-cased, its class names with it.
            if (folded)
                for (char& letter : name) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
            if (!IsClassName(name)) return Bracket::UnknownClass;
            // Letters of either case are one letter where case folds.
            if (folded && (name == "lower" || name == "upper")) name = "alpha";
            if (InClass(name, c)) hit = true;
            // Leaves pi on the ']' of ":]", and the loop's own step then passes it.
            pi = end + 1;
            previous = -1;
        } else {
            if (c == pc) hit = true;
            previous = pc;
        }
    }
    if (pi >= p.size()) return Bracket::Unclosed;
    // For "[!a]" and 'b', hit is false and negated true, so they differ and the character is
    // taken.
    return hit != negated ? Bracket::Taken : Bracket::Closed;
}

// Matches `t` against the glob `p` as git does with its path rule: '*' and
// '?' never take a '/', "**" between slashes takes any number of folders.
// The abort results cut the search short where no later choice of the
// stars before can help.
Wild MatchGlob(std::string_view p, std::string_view t, bool folded) {
    std::size_t pi = 0;
    std::size_t ti = 0;
    // Each round uses up one character of the text, and each case leaves pi on the last pattern
    // character it used, because the loop steps both.
    for (; pi < p.size(); ++pi, ++ti) {
        const char pc = p[pi];
        // A star may still match nothing, but anything else needs a character, and a later start
        // would only leave less text.
        if (ti >= t.size() && pc != '*') return Wild::AbortAll;
        switch (pc) {
            case '\\':
                if (++pi >= p.size()) return Wild::NoMatch;
                if (t[ti] != p[pi]) return Wild::NoMatch;
                continue;
            case '?':
                if (t[ti] == '/') return Wild::NoMatch;
                continue;
            case '[': {
                const Bracket bracket = MatchBracket(p, pi, static_cast<unsigned char>(t[ti]), folded);
                if (bracket == Bracket::Unclosed || bracket == Bracket::UnknownClass) return Wild::AbortAll;
                // The slash is refused even where the bracket takes it, so "[!a]" cannot cross
                // into another folder.
                if (bracket != Bracket::Taken || t[ti] == '/') return Wild::NoMatch;
                continue;
            }
            case '*': {
                bool crossesFolders = false;
                const std::size_t first = pi;
                while (pi + 1 < p.size() && p[pi + 1] == '*') ++pi;
                const std::size_t next = pi + 1;
                if (pi > first) {
                    const bool startsComponent = first == 0 || p[first - 1] == '/';
                    // Only stars that fill a whole component span folders; in "a**b" they act as a
                    // single '*'.
                    const bool endsComponent = next == p.size() || p[next] == '/';
                    if (startsComponent && endsComponent) {
                        // "a/**/b" takes "a/b" too: the stars and their slash take nothing.
                        if (next < p.size()) {
                            const Wild none = MatchGlob(p.substr(next + 1), t.substr(ti), folded);
                            if (none == Wild::Match || none == Wild::AbortAll) return none;
                        }
                        crossesFolders = true;
                    }
                }
                if (next == p.size()) {
                    // A trailing "**" takes everything; a trailing '*' the rest of one name.
                    if (!crossesFolders && t.find('/', ti) != std::string_view::npos) return Wild::NoMatch;
                    return Wild::Match;
                }
                if (!crossesFolders && p[next] == '/') {
                    // "*/": the rest of this name, then the slash.
                    const std::size_t slash = t.find('/', ti);
                    if (slash == std::string_view::npos) return Wild::NoMatch;
                    ti = slash;
                    // The star can end only at this slash, so no other start needs trying; the
                    // loop then steps past the slash in both strings.
                    pi = next;
                    continue;
                }
                const std::string_view rest = p.substr(next);
                // Tries each start for the rest. With "*.tmp" and "a.b.tmp", the first '.' fails
                // at 'b' against 't', and the second one matches.
                for (; ti < t.size(); ++ti) {
                    if (!IsGlobSpecial(rest[0])) {
                        // Skip ahead to the next place the literal after the stars can match.
                        while (ti < t.size() && (crossesFolders || t[ti] != '/') && t[ti] != rest[0]) ++ti;
                        // Not in the rest of the text: no later start helps. Not
                        // before the next slash: only a "**" before can help.
                        if (ti >= t.size()) return Wild::AbortAll;
                        if (t[ti] != rest[0]) return Wild::AbortToStarStar;
                    }
                    const Wild result = MatchGlob(rest, t.substr(ti), folded);
                    if (result != Wild::NoMatch) {
                        // A "**" carries on after AbortToStarStar because its next start may lie
                        // beyond the slash; a single star hands every abort up.
                        if (!crossesFolders || result != Wild::AbortToStarStar) return result;
                    } else if (!crossesFolders && t[ti] == '/') {
                        return Wild::AbortToStarStar;
                    }
                }
                return Wild::AbortAll;
            }
            default:
                if (t[ti] != pc) return Wild::NoMatch;
                continue;
        }
    }
    // The pattern is used up, so text left over means it matched only a beginning.
    return ti == t.size() ? Wild::Match : Wild::NoMatch;
}

// Why `pattern` (escapes still in) cannot be matched; empty when it can.
std::string PatternFault(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\0') return "a NUL byte in the pattern";
        if (c == '\\') {
            if (i + 1 == pattern.size()) return "a lone \\ at the end of the pattern";
            ++i;
            continue;
        }
        if (c != '[') continue;
        const std::size_t open = i;
        // The 'a' is arbitrary: whether a bracket is well formed does not depend on the character
        // tested. The call also moves i to the closing ']', so the bracket's contents are not
        // scanned again.
        switch (MatchBracket(pattern, i, 'a', false)) {
            case Bracket::Unclosed: return "a [ that is never closed";
            case Bracket::UnknownClass: {
                const std::size_t from = pattern.find("[:", open + 1);
                const std::size_t to = pattern.find(":]", from);
                return "an unknown class " + std::string(pattern.substr(from, to + 2 - from));
            }
            default: break;
        }
    }
    return {};
}

// Trailing spaces go unless a backslash keeps them, as in a .gitignore file.
std::string_view TrimTrailingSpaces(std::string_view line) {
    std::size_t keep = line.size();
    std::size_t spacesFrom = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ' ') {
            if (spacesFrom == std::string_view::npos) spacesFrom = i;
            continue;
        }
        if (line[i] == '\\' && ++i >= line.size()) return line;
        spacesFrom = std::string_view::npos;
    }
    if (spacesFrom != std::string_view::npos) keep = spacesFrom;
    return line.substr(0, keep);
}

}  // namespace

NameCase PlatformNameCase() { return PlatformFoldsNameCase() ? NameCase::Folded : NameCase::Exact; }

std::string CPathFilter::AddLine(std::string_view line) {
    // A filter file written on Windows ends its lines with CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return {};
    // Trimming comes before the slash test, so "cache/  " is still a rule for folders only.
    line = TrimTrailingSpaces(line);
    if (line.empty()) return {};
    Rule rule;
    if (line.front() == '!') {
        rule.m_bNegated = true;
        line.remove_prefix(1);
    }
    if (!line.empty() && line.back() == '/') {
        rule.m_bFoldersOnly = true;
        line.remove_suffix(1);
    }
    // Must stand between the two slash removals: "cache/" has lost its slash by now and matches at
    // any depth, while "/build" still has its own and is anchored.
    rule.m_bWholePath = line.find('/') != std::string_view::npos;
    if (!line.empty() && line.front() == '/') line.remove_prefix(1);
    if (line.empty()) return "no name left in the pattern";
    // Checked before folding, so class names must be in lower case here, whatever the name case.
    if (std::string fault = PatternFault(line); !fault.empty()) return fault;
    rule.m_strPattern = m_nameCase == NameCase::Folded ? FoldCase(std::string(line)) : std::string(line);
    m_rules.push_back(std::move(rule));
    return {};
}

// Expects a path already folded by LeavesOut where case folds. A rule without a slash sees only
// "a.tmp" of "src/a.tmp".
bool CPathFilter::Matches(const Rule& rule, std::string_view path, bool isFolder) const {
    if (rule.m_bFoldersOnly && !isFolder) return false;
    std::string_view subject = path;
    if (!rule.m_bWholePath) {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string_view::npos) subject = path.substr(slash + 1);
    }
    return MatchGlob(rule.m_strPattern, subject, m_nameCase == NameCase::Folded) == Wild::Match;
}

bool CPathFilter::LeavesOut(std::string_view path, bool isFolder) const {
    if (m_rules.empty()) return false;
    std::string folded;
    if (m_nameCase == NameCase::Folded) {
        folded = FoldCase(std::string(path));
        // The view now points into folded, which is declared outside this block so that it
        // outlives the loop below.
        path = folded;
    }
    // The last rule that matches decides: after "*.tmp" and "!keep.tmp", the path "keep.tmp" meets
    // the negated rule first and stays in.
    for (auto rule = m_rules.rbegin(); rule != m_rules.rend(); ++rule)
        if (Matches(*rule, path, isFolder)) return !rule->m_bNegated;
    return false;
}

bool CPathFilter::LeavesOutPath(std::string_view path, bool isFolder) const {
    // For "a/b/c" this asks about "a" and "a/b" as folders before the entry itself, so a negated
    // rule for the entry cannot undo a folder left out.
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1))
        if (LeavesOut(path.substr(0, slash), true)) return true;
    return LeavesOut(path, isFolder);
}

}  // namespace tessik
