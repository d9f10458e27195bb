#pragma once
// The runs folder: how its records are named, which of them are kept, and
// what a record's header says. Only files named as this program names its
// records are ever listed or removed; anything else in the folder is left
// alone.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_status.h"

namespace tessik {

// The destination folder's own name as a part of a file name: letters,
// digits, "-", "_" and "." and any other character of well-formed UTF-8
// beyond ASCII stay; every other byte (a separator, a control byte, a byte
// that is not UTF-8, a character Windows refuses) becomes "_"; dots at the
// ends go; at most 64 bytes; "folder" for what is left empty. The result
// never names a folder above or below the one it goes into.
std::string RecordNamePart(std::string_view destination);

// "20261226-015430-Photos": the start (UTC) and the destination's name part;
// `serial` above 1 adds ".N" after the time for a later run in the same second.
std::string RecordStem(TimeValue start, std::string_view destination, int serial = 1);

struct RecordFileName {
    std::string m_strStem;  // the name without ".txt" / ".jsonl"
    TimeValue m_tStart = 0; // read from the name
    int m_nSerial = 1;      // the later runs of one second count up
};
// The stem and start time of a file this program named as a record
// ("STEM.txt" or "STEM.jsonl"); nothing for any other name.
std::optional<RecordFileName> ParseRecordFileName(std::string_view fileName);

// The records of `folder`, newest first: each stem once, with its start.
std::vector<RecordFileName> ListRecords(const std::string& folder);

// Removes the records of `folder` that started more than `maxDays` days
// before `now`, and the oldest beyond `maxRuns`; both files of each.
void PruneRecords(const std::string& folder, int maxRuns, int maxDays, TimeValue now);

// What the header of a record's text tells (the text's own lines, the
// paths given back as raw bytes).
struct RecordHeader {
    std::string m_strSource;
    std::string m_strDest;
    std::string m_strStarted;  // as the text has it
    std::string m_strOutcome;  // "finished", ..., or "not finished ..."
    bool m_bFinished = false;
};
// Reads the first lines of the record text `textPath`; nothing when it
// cannot be read or is not a record.
std::optional<RecordHeader> ReadRecordHeader(const std::string& textPath);

// The whole of a text file (a record to show), at most `limit` bytes;
// nothing when it cannot be read.
std::optional<std::string> ReadRecordText(const std::string& textPath, std::size_t limit = 64u << 20);

}  // namespace tessik
