#pragma once
// The filter rules a user keeps for one folder pair (engine/path_filter.h):
// stored with the pair in the window's per-user settings, edited in a small
// window of their own, and used by "COPY" and by the preview.
//
// Threads: GUI thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/filter_list.h"

namespace tessik {

inline constexpr char kFilterSection[] = "Filters";

// The per-user store of every pair's rules, one value a pair under a key of
// its own in the section "Filters". Each window brings its own (QSettings,
// the registry beside the recent lists).
class IFilterStore {
public:
    virtual ~IFilterStore() = default;
    // The value, or the empty string when there is none.
    virtual std::string ReadFilters(const std::string& key) = 0;
    // An empty value removes the key. A failed write is not reported: the
    // editor shows what was stored when it opens again.
    virtual void WriteFilters(const std::string& key, const std::string& value) = 0;
};

// The ready list a user can add with one click: what systems and programs
// leave in folders that no mirror wants.
const std::vector<std::string>& ReadyFilters();

// The rules of the pair, one pattern line each; none when none are stored.
// Names compare as the platform's file systems compare them.
std::vector<std::string> LoadPairFilters(IFilterStore& store, const std::string& source, const std::string& dest,
                                         NameCase nameCase = PlatformNameCase());
void SavePairFilters(IFilterStore& store, const std::string& source, const std::string& dest,
                     const std::vector<std::string>& lines, NameCase nameCase = PlatformNameCase());

// How many of `lines` are rules (blank lines and comments are not).
int CountRules(const std::vector<std::string>& lines);

// `lines` with the ready list's patterns it does not hold yet added at its end.
std::vector<std::string> WithReadyFilters(std::vector<std::string> lines);

// The text of an editor split into lines and back ('\n'; a '\r' before it goes).
std::vector<std::string> SplitLines(const std::string& text);
std::string JoinLines(const std::vector<std::string>& lines);

// What the filter editor shows and is told.
class IFilterEditorView {
public:
    virtual ~IFilterEditorView() = default;
    virtual std::string EditorText() = 0;
    virtual void SetEditorText(const std::string& text) = 0;
    // A line that is no rule: the editor stays open.
    virtual void ShowRefusal(const std::string& text) = 0;
};

// The editor of one pair's rules: opens with what is stored, adds the ready
// list, and saves only a list whose every line is understood.
class CFilterEditorLogic {
public:
    // `view` and `store` must outlive it. `listName` names the list in a
    // refusal ("line 3 of <listName>: ...").
    CFilterEditorLogic(IFilterEditorView& view, IFilterStore& store, std::string source, std::string dest,
                       std::string listName, NameCase nameCase = PlatformNameCase());
    void Load();
    void OnAddReady();
    // True when the list was stored (the editor may close); false when a
    // line was refused, the user told which.
    bool OnSave();

private:
    IFilterEditorView& m_view;
    IFilterStore& m_store;
    std::string m_strSource;
    std::string m_strDest;
    std::string m_strListName;
    NameCase m_nameCase;
};

}  // namespace tessik
