#pragma once
// The editor of a folder pair's filter rules on Windows: the pair, a word on
// the syntax, the list (one pattern a line), the ready list a click away, OK
// and Cancel. OK stores the list with the pair when every line is a rule;
// otherwise a message box names the line and the editor stays open.
// GUI thread only.
#include <windows.h>

#include <string>

#include "language_resources.h"
#include "ui_logic/pair_filters.h"

namespace tessik::win {

// The editor's controls.
inline constexpr int kIdFilterPair = 100;
inline constexpr int kIdFilterHelp = 101;
inline constexpr int kIdFilterLines = 102;
inline constexpr int kIdFilterReady = 103;

// Shows the editor over `owner` until it is closed; true when a list was
// stored. `caption` captions its message boxes.
bool ShowFilterEditor(HWND owner, const CLanguageResources& resources, const std::wstring& caption,
                      IFilterStore& store, const std::string& source, const std::string& dest);

}  // namespace tessik::win
