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
// "Undo last run": the context menu's entry, its question (the folder and
// the count of steps), the steps not listed, the notes' heading, and how it
// ended.
inline constexpr unsigned kIdsUndoEntry = 1190;
inline constexpr unsigned kIdsUndoQuestion = 1191;
inline constexpr unsigned kIdsUndoMore = 1192;
inline constexpr unsigned kIdsUndoStays = 1193;
inline constexpr unsigned kIdsUndoDone = 1194;
inline constexpr unsigned kIdsUndoNotUndone = 1195;
inline constexpr unsigned kIdsUndoStoppedPartWay = 1196;
// The end-of-run line: its four headings (in the order of RunEndKind), the
// counters, then the work done ("%1" and "%2" stand for the numbers).
inline constexpr unsigned kIdsRunEndFinished = 1106;
inline constexpr unsigned kIdsRunEndCounts = 1110;
inline constexpr unsigned kIdsRunEndDeleted = 1111;
inline constexpr unsigned kIdsRunEndMoved = 1112;
inline constexpr unsigned kIdsRunEndPassedOver = 1113;
inline constexpr unsigned kIdsRunEndSeparator = 1114;
inline constexpr unsigned kIdsRunEndCopiedIn = 1115;
inline constexpr unsigned kIdsRunEndMovedInPlace = 1300;
// The guard's question before a mass overwrite, and why so much changed.
inline constexpr unsigned kIdsOverwriteCounts = 1301;
inline constexpr unsigned kIdsChangeHourShift = 1302;
inline constexpr unsigned kIdsChangeNewExtension = 1303;
inline constexpr unsigned kIdsChangeRandom = 1304;
inline constexpr unsigned kIdsOverwriteAsk = 1305;
// The end-of-run report's sentences.
inline constexpr unsigned kIdsReportUnreadable = 1116;
inline constexpr unsigned kIdsReportSpecial = 1117;
inline constexpr unsigned kIdsReportPassedOver = 1118;
inline constexpr unsigned kIdsReportMore = 1119;
// The report's entries the destination cannot hold, and its notes on the
// destination.
inline constexpr unsigned kIdsReportRefused = 1250;
inline constexpr unsigned kIdsReportDestNotes = 1251;
// The preview's list: each action's word (kIdsActionMakeFolder plus the
// action's number), its buttons, and the line after a list cut short.
inline constexpr unsigned kIdsActionMakeFolder = 1252;
inline constexpr unsigned kIdsPreviewStart = 1260;
inline constexpr unsigned kIdsPreviewCancel = 1261;
inline constexpr unsigned kIdsPreviewNotListed = 1262;
// A question's choice to answer the rest of the run's questions of its kind
// alike, and the buttons of a question that offers it.
inline constexpr unsigned kIdsSameForRest = 1120;
inline constexpr unsigned kIdsButtonAbort = 1121;
inline constexpr unsigned kIdsButtonRetry = 1122;
inline constexpr unsigned kIdsButtonIgnore = 1123;
// The preview's totals and what its buttons do.
inline constexpr unsigned kIdsPreviewFiles = 1124;
inline constexpr unsigned kIdsPreviewFolders = 1125;
inline constexpr unsigned kIdsPreviewDeletions = 1126;
inline constexpr unsigned kIdsPreviewPassedOver = 1127;
inline constexpr unsigned kIdsPreviewBackup = 1128;
inline constexpr unsigned kIdsPreviewButtons = 1129;
// The question before a large deletion.
inline constexpr unsigned kIdsDeletionSourceEmpty = 1130;
inline constexpr unsigned kIdsDeletionCounts = 1131;
inline constexpr unsigned kIdsDeletionAsk = 1132;
// The folder pair's filters: the context menu's entry, the editor (its
// title, help, ready-list button, the list's name in a refusal, its two
// buttons), the line that counts them (one, several) and the word that both
// folders are needed first.
inline constexpr unsigned kIdsFiltersEntry = 1160;
inline constexpr unsigned kIdsFiltersTitle = 1161;
inline constexpr unsigned kIdsFiltersHelp = 1162;
inline constexpr unsigned kIdsFiltersReady = 1163;
inline constexpr unsigned kIdsFiltersOne = 1164;
inline constexpr unsigned kIdsFiltersMany = 1165;
inline constexpr unsigned kIdsFiltersNeedPair = 1166;
inline constexpr unsigned kIdsFiltersListName = 1167;
inline constexpr unsigned kIdsFiltersOk = 1168;
inline constexpr unsigned kIdsFiltersCancel = 1169;
// The records of the runs: "Show report", the entry when none could be
// written and why, the context menu's "Last runs" with its empty entry,
// the viewer's title, search and copy, an unreadable record, a record not
// finished.
inline constexpr unsigned kIdsShowReport = 1210;
inline constexpr unsigned kIdsNoRecordEntry = 1211;
inline constexpr unsigned kIdsNoRecord = 1212;
inline constexpr unsigned kIdsLastRunsEntry = 1213;
inline constexpr unsigned kIdsLastRunsNone = 1214;
inline constexpr unsigned kIdsRecordViewerTitle = 1215;
inline constexpr unsigned kIdsFindNext = 1216;
inline constexpr unsigned kIdsCopyRecord = 1217;
inline constexpr unsigned kIdsRecordUnreadable = 1218;
inline constexpr unsigned kIdsRecordNotFinished = 1219;

}  // namespace tessik::win
