#pragma once
// Edits of an in-memory dialog template (DLGTEMPLATEEX, as windres writes
// them): its style and its font's size. The window copies its templates out
// of the resources and shows them with DialogBoxIndirectParamW, so that it
// can add what the shared template data leaves out and fit the screen.
#include <windows.h>

#include <optional>
#include <vector>

namespace tessik::win {

// Adds `bits` to the dialog's window style. False, and nothing changed,
// when `tmpl` is not an extended template.
bool AddTemplateStyle(std::vector<BYTE>& tmpl, DWORD bits);
// Takes `bits` out of the dialog's window style.
bool RemoveTemplateStyle(std::vector<BYTE>& tmpl, DWORD bits);

// The point size of the template's font; nothing when it has no font or is
// not an extended template.
std::optional<WORD> TemplateFontPoints(const std::vector<BYTE>& tmpl);
// Sets the point size of the template's font. Every dialog unit is a
// fraction of the font's size, so the whole dialog grows or shrinks with
// it. False when the template has no font.
bool SetTemplateFontPoints(std::vector<BYTE>& tmpl, WORD points);

}  // namespace tessik::win
