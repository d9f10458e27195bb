#pragma once
// A plain viewer of a run's record on Windows: the report box's read-only
// text (template 103) with a search field, "Find next" (from the top again
// past the last match) and "Copy" (the selection, or the whole text).
#include <windows.h>

#include <string>

#include "language_resources.h"

namespace tessik::win {

// Shows the record at `textPath` (UTF-8) modally over `owner`. GUI thread only.
void ShowRecordViewer(const CLanguageResources& resources, HWND owner, const std::string& textPath);

// The position of the next match of `wanted` in `text` at or after `from`,
// without regard to case, wrapping to the start; npos when there is none.
std::size_t FindInRecord(const std::wstring& text, const std::wstring& wanted, std::size_t from);

}  // namespace tessik::win
