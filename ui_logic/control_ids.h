#pragma once
// The numbers both windows share with the dialog templates in res/: the
// template and control ids, the progress timer.
#include "engine/progress_snapshot.h"

namespace tessik {

inline constexpr int kIddAboutBox = 100;
inline constexpr int kIddMirrorDialog = 102;
inline constexpr int kIdsAboutBox = 101;
inline constexpr int kIdrMainFrame = 128;

inline constexpr int kIdCopy = 1;
inline constexpr int kIdExit = 2;
inline constexpr int kIdComboSource = 1000;
inline constexpr int kIdProgressTotal = 1001;
inline constexpr int kIdProgressFile = 1002;
inline constexpr int kIdComboDest = 1003;
inline constexpr int kIdBrowseSource = 1004;
inline constexpr int kIdBrowseDest = 1005;
inline constexpr int kIdDeleteExtra = 1006;
inline constexpr int kIdTextDir = 1007;
inline constexpr int kIdTextFile = 1008;
inline constexpr int kIdCopySecurity = 1009;
inline constexpr int kIdEditChecked = 1010;
inline constexpr int kIdEditToCopy = 1011;
inline constexpr int kIdEditCopied = 1012;
inline constexpr int kIdEditElapsed = 1013;
inline constexpr int kIdEditRemain = 1014;
inline constexpr int kIdEditSpeed = 1015;

// The About entry of the system menu; a system command matches it after
// its low four bits are cleared.
inline constexpr int kIdmAboutBox = 0x0010;
inline constexpr int kSysCommandMask = 0xFFF0;
// The framework's help command, issued by F1.
inline constexpr int kIdHelp = 0xE146;

inline constexpr int kProgressTimerId = 100;
inline constexpr int kProgressTimerMillis = 300;
// Both bars' range at the start and at the end of a run, kBarRangeIdle,
// is the engine's (engine/progress_snapshot.h).

}  // namespace tessik
