#pragma once
// The end-of-run report too long for a message box (its lists are cut
// short there): every entry in a read-only box that scrolls and copies,
// from dialog template 103 (a Windows window's own).
#include <windows.h>

#include <string>

#include "language_resources.h"

namespace tessik::win {

inline constexpr UINT kIddReportBox = 103;
inline constexpr int kIdReportText = 1020;

// Shows `text` (UTF-8) modally over `owner`, captioned `caption`. GUI thread only.
void ShowReportBox(const CLanguageResources& resources, HWND owner, const std::wstring& caption,
                   const std::string& text);

}  // namespace tessik::win
