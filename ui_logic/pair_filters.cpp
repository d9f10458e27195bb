/*
 * Keeps one filter list per folder pair as a single text value and runs the editor that changes
 * it. Loading and saving turn the two paths into the same pair text, hash it into a key and use
 * that text as the head of the value, which loading checks before it trusts the rest. Between
 * store and editor the list travels as lines, split and joined by two helpers. The editor's list
 * reaches the store only once the filter builder has accepted all of it.
 */
#include "pair_filters.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/volume_caps.h"

namespace tessik {
namespace {

// The pair as its key and its value's head know it: the two folder texts,
// folded where names fold.
std::string PairText(const std::string& source, const std::string& dest, NameCase nameCase) {
    // The line feed keeps the paths apart: without it "/a" with "/b/c" and "/a/b" with "/c" would
    // both read "/a/b/c".
    const std::string pair = source + '\n' + dest;
    return nameCase == NameCase::Folded ? FoldCase(pair) : pair;
}

// A short key for the pair: settings keys cannot hold every byte a path
// can. The value begins with the pair itself, so two pairs that meet in one
// key never take each other's rules.
std::string PairKey(const std::string& pairText) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : pairText) {
        // The cast matters where char is signed: a byte such as 0xC3 would otherwise widen to a
        // negative number and flip the hash's upper bits, giving another key.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // 64 bits make 16 hex digits, zero-padded, plus the terminator.
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
    return key;
}

// Tries the line in a fresh filter: a blank line or comment brings no refusal but leaves the
// filter empty, and a refused line does not count either.
bool IsRule(const std::string& line) {
    CPathFilter probe;
    return probe.AddLine(line).empty() && !probe.IsEmpty();
}

}  // namespace

const std::vector<std::string>& ReadyFilters() {
    static const std::vector<std::string> ready = {
        "Thumbs.db", "desktop.ini", ".DS_Store", "$RECYCLE.BIN/", "System Volume Information/", "*.tmp", "~$*",
        ".Trash-*/",
    };
    return ready;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A final line feed opens no further line: "a\n" gives one line, "a\n\n" gives "a" and an
    // empty one.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + '\n';
    return text;
}

std::vector<std::string> LoadPairFilters(IFilterStore& store, const std::string& source, const std::string& dest,
                                         NameCase nameCase) {
    const std::string pair = PairText(source, dest, nameCase);
    const std::string value = store.ReadFilters(PairKey(pair));
    // "source\ndest\n" and then the lines.
    if (value.size() <= pair.size() || value.compare(0, pair.size(), pair) != 0 || value[pair.size()] != '\n')
        return {};
    return SplitLines(value.substr(pair.size() + 1));
}

void SavePairFilters(IFilterStore& store, const std::string& source, const std::string& dest,
                     const std::vector<std::string>& lines, NameCase nameCase) {
    // Blank lines at the end are no part of the list.
    std::vector<std::string> kept = lines;
    while (!kept.empty() && kept.back().find_first_not_of(" \t") == std::string::npos) kept.pop_back();
    const std::string pair = PairText(source, dest, nameCase);
    // The empty value makes the store remove the key, so a cleared list leaves no entry behind.
    store.WriteFilters(PairKey(pair), kept.empty() ? std::string() : pair + '\n' + JoinLines(kept));
}

int CountRules(const std::vector<std::string>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), IsRule));
}

std::vector<std::string> WithReadyFilters(std::vector<std::string> lines) {
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Compares exact text, so a second click adds nothing, yet "*.TMP" does not count as "*.tmp".
    for (const std::string& ready : ReadyFilters())
        if (std::find(lines.begin(), lines.end(), ready) == lines.end()) lines.push_back(ready);
    return lines;
}

CFilterEditorLogic::CFilterEditorLogic(IFilterEditorView& view, IFilterStore& store, std::string source,
                                       std::string dest, std::string listName, NameCase nameCase)
    : m_view(view),
      m_store(store),
      m_strSource(std::move(source)),
      m_strDest(std::move(dest)),
      m_strListName(std::move(listName)),
      m_nameCase(nameCase) {}

void CFilterEditorLogic::Load() {
    m_view.SetEditorText(JoinLines(LoadPairFilters(m_store, m_strSource, m_strDest, m_nameCase)));
}

// Works on the editor's present text, unsaved edits included; the store stays as it is until
// OnSave.
void CFilterEditorLogic::OnAddReady() {
    m_view.SetEditorText(JoinLines(WithReadyFilters(SplitLines(m_view.EditorText()))));
}

bool CFilterEditorLogic::OnSave() {
    const std::vector<std::string> lines = SplitLines(m_view.EditorText());
    // Built only for its refusal text; the filter itself is dropped.
    const BuiltFilter built = BuildFilterFromLines(lines, m_strListName, m_nameCase);
    if (!built.m_strRefusal.empty()) {
        m_view.ShowRefusal(built.m_strRefusal);
        return false;
    }
    SavePairFilters(m_store, m_strSource, m_strDest, lines, m_nameCase);
    return true;
}

}  // namespace tessik
