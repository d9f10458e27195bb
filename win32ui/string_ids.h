#pragma once
// The Windows window's own strings (res/win32_strings.json), beside the
// string table the templates share (ui_logic/control_ids.h).
namespace tessik::win {

inline constexpr unsigned kIdsProductName = 1100;     // the About box's second line, before the version
inline constexpr unsigned kIdsPickSourcePrompt = 1101;
inline constexpr unsigned kIdsPickDestPrompt = 1102;
inline constexpr unsigned kIdsPickSourceCaption = 1103;  // the tree picker's title
inline constexpr unsigned kIdsPickDestCaption = 1104;
inline constexpr unsigned kIdsPreviewEntry = 1105;    // the context menu's preview command

}  // namespace tessik::win
