// The short names FAT (and NTFS, where a volume makes them) gives long
// names, worked out as the kernel's vfat and Windows make them: the long
// name upper-cased, spaces and dots dropped, the characters an 8.3 name
// cannot hold turned into "_", cut to 6 characters before "~1" (or to 2
// before four hex digits and "~N", once ~1 to ~9 are taken), and the first
// 3 characters of the last extension. Where a rule is not sure (a letter
// outside ASCII, kept by one code page and turned into "_" by another), it
// takes the alias for a possible one: a name passed over needlessly is
// named at the end, a file overwritten through its alias is lost.
#include <algorithm>
#include <map>
#include <string_view>

#include "destination_rules.h"

namespace tessik {
namespace {

// One character of a name, as the destination compares it: ASCII
// upper-cased, any other code point folded as the volume folds case.
using Chars = std::vector<std::string>;

Chars Split(const std::string& name) {
    Chars chars;
    std::size_t i = 0;
    while (i < name.size()) {
        const auto lead = static_cast<unsigned char>(name[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
        length = std::min(length, name.size() - i);
        chars.push_back(FoldCase(name.substr(i, length)));
        i += length;
    }
    return chars;
}

bool IsAscii(const std::string& c) { return static_cast<unsigned char>(c[0]) < 0x80; }
bool IsDigit(const std::string& c) { return c.size() == 1 && c[0] >= '0' && c[0] <= '9'; }
bool IsHexDigit(const std::string& c) { return IsDigit(c) || (c.size() == 1 && c[0] >= 'A' && c[0] <= 'F'); }

// Whether the ASCII character `c` may stand in an 8.3 name as it is.
bool IsShortNameChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

// The short form's character for the long name's `c`; empty for one FAT drops.
std::string ShortChar(const std::string& c) {
    if (c == "." || c == " ") return {};
    if (IsAscii(c) && std::string_view("[];,+=").find(c[0]) != std::string_view::npos) return "_";
    return c;
}

// Whether the alias's character `a` can be the short form's `s`: the same,
// or "_" for a character outside ASCII, which a code page may not hold.
bool Matches(const std::string& a, const std::string& s) { return a == s || (!IsAscii(s) && a == "_"); }

bool MatchesPrefix(const Chars& alias, std::size_t from, const Chars& form, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
        if (!Matches(alias[from + k], form[k])) return false;
    return true;
}

// A long name's base and extension as its short name has them, the base
// no longer than 8 characters (all a short name ever takes of it).
struct ShortForm {
    Chars base;
    Chars ext;
};

ShortForm FormOf(const std::string& longName) {
    Chars chars = Split(longName);
    while (!chars.empty() && chars.back() == ".") chars.pop_back();  // trailing dots are not kept
    const auto lastDot = std::find(chars.rbegin(), chars.rend(), std::string("."));
    std::size_t baseEnd = chars.size();
    // A name whose only dots lead it ("...test") has no extension: the
    // rest is its base.
    if (lastDot != chars.rend()) {
        const auto dot = static_cast<std::size_t>(chars.rend() - lastDot - 1);
        const bool onlyDotsBefore = std::all_of(chars.begin(), chars.begin() + static_cast<std::ptrdiff_t>(dot),
                                                [](const std::string& c) { return c == "." || c == " "; });
        if (!onlyDotsBefore) baseEnd = dot;
    }
    ShortForm form;
    for (std::size_t i = 0; i < baseEnd && form.base.size() < 8; ++i)
        if (std::string c = ShortChar(chars[i]); !c.empty()) form.base.push_back(std::move(c));
    for (std::size_t i = baseEnd + 1; i < chars.size() && baseEnd < chars.size() && form.ext.size() < 3; ++i)
        if (std::string c = ShortChar(chars[i]); !c.empty()) form.ext.push_back(std::move(c));
    return form;
}

// An alias-shaped name in parts: BASE, the digits after "~", EXT.
struct AliasParts {
    Chars base;
    std::size_t digits = 0;
    Chars ext;
};

bool ParseAlias(const std::string& name, AliasParts& parts) {
    // Most names have no "~" at all, and none of this shape is longer
    // than 12 characters of 4 bytes.
    if (name.find('~') == std::string::npos || name.size() > 48) return false;
    const Chars chars = Split(name);
    const auto dot = std::find(chars.begin(), chars.end(), std::string("."));
    const Chars stem(chars.begin(), dot);
    if (dot != chars.end()) {
        parts.ext.assign(dot + 1, chars.end());
        if (parts.ext.empty() || parts.ext.size() > 3) return false;
        if (std::find(parts.ext.begin(), parts.ext.end(), std::string(".")) != parts.ext.end()) return false;
        for (const std::string& c : parts.ext)
            if (c == " ") return false;
    }
    if (stem.size() > 8) return false;
    std::size_t digits = 0;
    while (digits < stem.size() && IsDigit(stem[stem.size() - 1 - digits])) ++digits;
    if (digits == 0 || digits + 1 >= stem.size() || stem[stem.size() - 1 - digits] != "~") return false;
    parts.base.assign(stem.begin(), stem.end() - static_cast<std::ptrdiff_t>(digits + 1));
    parts.digits = digits;
    if (parts.base.size() > 6) return false;
    for (const std::string& c : parts.base)
        if (c == " ") return false;
    return true;
}

bool CouldBe(const AliasParts& alias, const ShortForm& form) {
    if (form.base.empty() || alias.ext.size() != form.ext.size() ||
        !MatchesPrefix(alias.ext, 0, form.ext, form.ext.size()))
        return false;
    const std::size_t b = alias.base.size();
    // BASE~N: the base cut to leave room for the tail.
    const std::size_t cut = std::min<std::size_t>({form.base.size(), 6, 7 - alias.digits});
    if (b == cut && MatchesPrefix(alias.base, 0, form.base, b)) return true;
    // Its first one or two characters and four hex digits, once the first
    // nine tails are taken (and on Windows after the fourth).
    const std::size_t kept = std::min<std::size_t>(form.base.size(), 2);
    if (b != kept + 4 || !MatchesPrefix(alias.base, 0, form.base, kept)) return false;
    return std::all_of(alias.base.begin() + static_cast<std::ptrdiff_t>(kept), alias.base.end(), IsHexDigit);
}

}  // namespace

bool IsShortAliasShape(const std::string& name) {
    AliasParts parts;
    return ParseAlias(name, parts);
}

bool IsShortName(const std::string& name) {
    const std::size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || (dot != std::string::npos && ext.empty())) return false;
    return std::all_of(base.begin(), base.end(), IsShortNameChar) &&
           std::all_of(ext.begin(), ext.end(), IsShortNameChar);
}

bool CouldBeShortAlias(const std::string& alias, const std::string& longName) {
    AliasParts parts;
    return !IsShortName(longName) && ParseAlias(alias, parts) && CouldBe(parts, FormOf(longName));
}

std::unordered_map<std::string, std::string> ShortAliasClashes(const std::vector<std::string>& names,
                                                               const VolumeCaps& caps) {
    std::unordered_map<std::string, std::string> clashes;
    if (!caps.m_bShortNames) return clashes;
    std::vector<std::pair<std::string, AliasParts>> aliases;
    for (const std::string& name : names)
        if (AliasParts parts; ParseAlias(name, parts)) aliases.emplace_back(name, std::move(parts));
    if (aliases.empty()) return clashes;
    // The long names by their short form's first character and extension,
    // each list in byte order, so that the name given is the same every run.
    std::map<std::pair<std::string, Chars>, std::vector<std::pair<std::string, ShortForm>>> byStart;
    std::vector<std::string> longNames;
    for (const std::string& name : names)
        // A long name the destination refuses is never there to be found.
        if (!IsShortName(name) && NameRefusal(name, caps).empty()) longNames.push_back(name);
    std::sort(longNames.begin(), longNames.end());
    for (const std::string& name : longNames) {
        ShortForm form = FormOf(name);
        if (form.base.empty()) continue;
        byStart[{form.base[0], form.ext}].emplace_back(name, std::move(form));
    }
    using Forms = std::vector<std::pair<std::string, ShortForm>>;
    auto consider = [&](const std::string& alias, const AliasParts& parts, const Forms& forms) {
        const auto found =
            std::find_if(forms.begin(), forms.end(), [&](const auto& form) { return CouldBe(parts, form.second); });
        if (found == forms.end()) return;
        const auto [at, added] = clashes.emplace(alias, found->first);
        if (!added && found->first < at->second) at->second = found->first;
    };
    for (const auto& [alias, parts] : aliases) {
        const bool wild = parts.base[0] == "_" || std::find(parts.ext.begin(), parts.ext.end(), "_") != parts.ext.end();
        if (!wild) {
            if (const auto forms = byStart.find({parts.base[0], parts.ext}); forms != byStart.end())
                consider(alias, parts, forms->second);
            continue;
        }
        // A "_" may stand for a character outside ASCII: every start is tried.
        for (const auto& [start, forms] : byStart) consider(alias, parts, forms);
    }
    return clashes;
}

std::string ShortAliasReason(const std::string& alias, const std::string& longName) {
    return "the destination can give " + longName + " the short name " + alias +
           ", and would take the one for the other";
}

}  // namespace tessik
