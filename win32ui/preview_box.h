#pragma once
// The preview: its totals and its list of actions, sorted by path, in a
// read-only box that scrolls and copies (the report box's template 103),
// with "Start the run" and Cancel; Cancel is the default, as nothing has
// been asked for yet.
#include <windows.h>

#include <string>

#include "language_resources.h"

namespace tessik::win {

inline constexpr int kIdPreviewCancel = IDCANCEL;

// Shows `text` (UTF-8) modally over `owner`, captioned `caption`, the
// buttons labelled `start` and `cancel`; true when the user started the
// run. GUI thread only.
bool ShowPreviewBox(const CLanguageResources& resources, HWND owner, const std::wstring& caption,
                    const std::string& text, const std::string& start, const std::string& cancel);

}  // namespace tessik::win
