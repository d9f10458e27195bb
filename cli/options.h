#pragma once
// The command line of tessik-mirror: what the user asked for, or why the
// arguments make no sense.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/filter_list.h"

namespace tessik::cli {

// How the engine's questions are answered.
enum class ErrorMode {
    Ask,   // on the terminal
    Skip,  // Ignore / OK: pass the item over and go on
    Stop,  // Abort / Cancel: end the run
};

enum class Action { Run, Help, Version };

// The most copy workers --jobs takes, the engine's own limit.
inline constexpr int kMaxJobs = 64;

struct Options {
    Action action = Action::Run;
    bool deleteExtra = false;
    bool copySecurity = false;
    bool wait = false;  // wait for another run on the destination to end instead of refusing
    bool noSync = false;  // no flush of the destination's file system at the end
    bool quiet = false;
    bool dryRun = false;    // plan only: print what the run would do, write nothing
    bool itemize = false;   // print an action line for everything the run does
    bool force = false;     // no question before a large deletion
    bool checksum = false;  // compare files of the same size and time by content
    bool verify = false;    // read each copy back and compare it with the source
    int verifySlice = 0;    // percent of the up-to-date files compared each run; 0: none
    std::optional<std::int64_t> maxDelete;  // refuse a run that would delete more entries
    std::optional<std::int64_t> maxOverwrite;  // refuse a run that would overwrite more files
    bool timeShiftOk = false;  // a destination time off by whole hours (up to 14) counts as the same
    int jobs = 0;  // copy workers; 0: chosen by the machine
    std::int64_t modifyWindow = 0;  // seconds a destination time may lag its source's and still count
    std::string backupDir;  // move what the run deletes or replaces here; empty: none
    bool undo = false;      // undo the last run into dest from its journal in the backup folder
    bool noRecord = false;  // no record of the run in the runs folder
    std::string logFile;    // the run's record as text here too; empty: none
    // --exclude, --include and --exclude-from, in the order given.
    std::vector<FilterSource> filters;
    bool deleteExcluded = false;  // the purge takes what the rules leave out too
    bool errorModeGiven = false;  // false: the caller picks the default
    ErrorMode errorMode = ErrorMode::Skip;
    std::string source;
    std::string dest;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the arguments were understood
};

// Reads the arguments after the program name. Paths are taken byte for byte.
ParseResult ParseOptions(const std::vector<std::string>& args);

// The text of --help.
std::string UsageText();

}  // namespace tessik::cli
