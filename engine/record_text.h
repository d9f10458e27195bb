#pragma once
// The pieces of a run's record as text: paths made readable and
// unambiguous, JSON strings, times.
#include <string>
#include <string_view>

#include "run_action.h"
#include "platform/file_status.h"

namespace tessik {

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// A path as the record writes it: UTF-8 passes as it is; a control byte and
// every byte that is not part of well-formed UTF-8 become \xNN (upper-case
// hex); a backslash followed by "x" and two hex digits becomes \x5C, so every
// \xNN of the result is an escape and UnescapeRecordText gives back the bytes.
std::string RecordText(std::string_view raw);
std::string UnescapeRecordText(std::string_view text);

// `text` (UTF-8) as a JSON string, quotes included.
std::string JsonString(std::string_view text);
// The JSON field `"name": "..."` of a path: the path itself when it is valid
// UTF-8; otherwise its RecordText, followed by `, "name_hex": "..."` with
// the raw bytes in hex.
std::string JsonPathField(std::string_view name, std::string_view raw);

// The word of each action kind ("copy", "mkdir", ...), as the action lines
// of tessik-mirror --itemize have them.
const char* ActionWord(ActionKind kind);
// An action line: "copy a/b.txt", "mkdir a/", "backup old.txt -> old.txt",
// "move old/a -> new/a".
std::string RecordActionLine(const RunAction& action);

// Days from 1970-01-01 to a date of the Gregorian calendar; so that the
// offset of local time and the times in record names need no calls of the
// system.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

// "2026-12-26 02:54:30 +0100": the local time with its offset from UTC.
std::string LocalTimeText(TimeValue time);
// "2026-12-26T01:54:30Z".
std::string UtcTimeText(TimeValue time);

}  // namespace tessik
