/*
 * Builds the table that describes the command line's options, each row joining an option's names,
 * the form of its value, the function that stores it and its help text. A setter receives the
 * options and the typed value, writes the matching field and returns an empty text, or returns a
 * message saying what is wrong with the value. The rows come from one function per subject and are
 * joined in the order of the help. The table is made on first use and shared from then on.
 */
#include "option_table.h"

#include <cstdint>
#include <iterator>
#include <optional>

namespace tessik::cli {
namespace {

// A whole number of at most 18 digits (so that it fits), no sign.
std::optional<std::int64_t> ParseCount(const std::string& text) {
    // The length limit is what makes the loop free of overflow: eighteen nines are just under
    // 10^18, while 64 signed bits hold about 9.2 * 10^18. It counts characters, so leading zeros
    // use it up too.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    // Each digit shifts the value one decimal place: "42" goes from 0 to 4 to 42. A sign, a blank
    // or a decimal point is not a digit and refuses the whole text, so a result is never negative.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The field is a template argument, so every yes-or-no option gets its own plain function with the
// signature the table's setters share. The value is ignored and the flag is only ever set, so
// repeating the option changes nothing.
template <bool Options::*Flag>
std::string SetFlag(Options& options, const std::string&) {
    options.*Flag = true;
    return {};
}

// Help and version share one field, so a later call replaces what an earlier one chose.
template <Action What>
std::string SetAction(Options& options, const std::string&) {
    options.action = What;
    return {};
}

// The value of `name`, a count of `what` ("entries") that may be 0.
std::string SetLimit(std::optional<std::int64_t>& limit, const std::string& value, const char* name,
                     const char* what) {
    // The result is stored before it is checked, so a bad value leaves the limit unset and returns
    // the message. A typed 0 is a real limit and differs from an empty optional, which is why the
    // check asks whether there is a value and not whether it is nonzero.
    limit = ParseCount(value);
    if (!limit) return std::string(name) + " needs a number of " + what + ", not " + Quoted(value);
    return {};
}

// The three filter options share this function and differ only in the kind fixed at compile time,
// which also picks the message for an empty value.
template <FilterSource::Kind Kind>
std::string AddFilter(Options& options, const std::string& value) {
    if (value.empty()) {
        switch (Kind) {
            case FilterSource::Kind::Exclude: return "--exclude needs a pattern";
            case FilterSource::Kind::Include: return "--include needs a pattern";
            case FilterSource::Kind::File: return "--exclude-from needs a file";
        }
    }
    // All kinds go into one list, because the rules count in the order given and a later one wins;
    // separate lists would lose the order between an exclude and an include. For a pattern file
    // only its name is stored here, so its place in the list is kept as well.
    options.filters.push_back({Kind, value});
    return {};
}

// The words must match exactly, in lower case. An unknown word returns before any field changes.
std::string SetErrorMode(Options& options, const std::string& value) {
    if (value == "ask") {
        options.errorMode = ErrorMode::Ask;
    } else if (value == "skip") {
        options.errorMode = ErrorMode::Skip;
    } else if (value == "stop") {
        options.errorMode = ErrorMode::Stop;
    } else {
        return "unknown mode for --on-error: " + Quoted(value) + " (ask, skip or stop)";
    }
    // Records that the mode was typed, so that an explicit "ask" can be told from a mode that was
    // merely the default.
    options.errorModeGiven = true;
    return {};
}

std::string SetJobs(Options& options, const std::string& value) {
    // More than two characters are turned down before parsing: "8" and "08" both give 8, but "008"
    // and "100" are refused. An empty value passes the length test and fails in ParseCount.
    const std::optional<std::int64_t> jobs = value.size() <= 2 ? ParseCount(value) : std::nullopt;
    if (!jobs || *jobs < 1 || *jobs > kMaxJobs)
        return "--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs) + ", not " + Quoted(value);
    // The range check above has bounded the number, so narrowing it to int loses nothing.
    options.jobs = static_cast<int>(*jobs);
    return {};
}

// Zero is accepted, and the only upper bound here is the 18 digits of ParseCount.
std::string SetModifyWindow(Options& options, const std::string& value) {
    const std::optional<std::int64_t> seconds = ParseCount(value);
    if (!seconds) return "--modify-window needs a number of seconds, not " + Quoted(value);
    options.modifyWindow = *seconds;
    return {};
}

std::string SetVerifySlice(Options& options, const std::string& value) {
    const std::optional<std::int64_t> percent = ParseCount(value);
    // The empty case is tested first, as the comparisons read the value. Both ends are allowed:
    // 100 checks every up-to-date file in each run, and 25 spreads the whole mirror over four
    // runs.
    if (!percent || *percent < 1 || *percent > 100)
        return "--verify-slice takes a percentage from 1 to 100, not " + Quoted(value);
    options.verifySlice = static_cast<int>(*percent);
    return {};
}

// Only an empty value is refused; whether the folder exists or can be used is not looked at here.
std::string SetBackupDir(Options& options, const std::string& value) {
    if (value.empty()) return "--backup-dir needs a folder";
    options.backupDir = value;
    return {};
}

// As with the backup folder, the name is stored unchecked and the file is not opened here.
std::string SetLogFile(Options& options, const std::string& value) {
    if (value.empty()) return "--log-file needs a file";
    options.logFile = value;
    return {};
}

std::string SetDeleteExcluded(Options& options, const std::string&) {
    // Both flags are set here, so it makes no difference whether --delete is also given, or on
    // which side of this option it stands.
    options.deleteExcluded = true;
    options.deleteExtra = true;  // a purge that takes more, so a purge
    return {};
}

constexpr const char* kValue = "a value";

// What the run does, what it asks and what it refuses.
std::vector<OptionSpec> RunRows() {
    using V = ValueKind;
    // The fields of a row go by position: long name, short letter or 0, whether the help shows
    // that letter, kind of value, the value's placeholder, its choices, a phrase for the value,
    // the setter and the help text. Swapping two neighbouring texts would still compile, so keep
    // the order when adding a row.
    return {
        {"--delete", 0, false, V::None, "", "", "", &SetFlag<&Options::deleteExtra>,
         "delete destination entries that have no source counterpart"},
        {"--security", 0, false, V::None, "", "", "", &SetFlag<&Options::copySecurity>,
         "also copy owner, group, access lists and security labels"},
        {"--on-error", 0, false, V::Choice, "MODE", "ask skip stop", "a mode: ask, skip or stop", &SetErrorMode,
         "what to answer when something cannot be done:\n"
         "ask (default when standard input is a terminal): ask on the terminal;\n"
         "an answer ia or oa ignores / passes over the rest like it too;\n"
         "skip (default otherwise): Ignore / OK, pass the item over and go on;\n"
         "stop: Abort / Cancel, end the run.\n"
         "A question whose only answer is OK ends the run in every mode."},
        {"--dry-run", 'n', true, V::None, "", "", "", &SetFlag<&Options::dryRun>,
         "print what the run would do and do none of it: one action\n"
         "line each, the counter line, then the totals"},
        {"--itemize", 0, false, V::None, "", "", "", &SetFlag<&Options::itemize>,
         "print an action line for everything the run does (with\n"
         "several workers, entries may come in another order)"},
        {"--force", 0, false, V::None, "", "", "", &SetFlag<&Options::force>,
         "no question before a large deletion or a mass overwrite"},
        {"--max-delete", 0, false, V::Other, "N", "", kValue,
         [](Options& o, const std::string& v) {
             // SetLimit needs to know which field to fill and which option to name in its message,
             // so this small function supplies both and fits the setters' common signature. It
             // says "entries" because deleted folders count along with files.
             return SetLimit(o.maxDelete, v, "--max-delete", "entries");
         },
         "refuse a run that would delete more than N entries"},
        {"--max-overwrite", 0, false, V::Other, "N", "", kValue,
         [](Options& o, const std::string& v) {
             return SetLimit(o.maxOverwrite, v, "--max-overwrite", "files");
         },
         "refuse a run that would overwrite more than N files"},
    };
}

// When a file counts as up to date, and how many copy at once.
std::vector<OptionSpec> MatchRows() {
    using V = ValueKind;
    // The help for --jobs takes its upper limit from the same constant SetJobs checks against, so
    // the two cannot drift apart. That text is put together at run time.
    return {
        {"--time-shift-ok", 0, false, V::None, "", "", "", &SetFlag<&Options::timeShiftOk>,
         "take a destination file whose time differs from its source's\n"
         "by a whole number of hours (up to 14: a change of time zone or\n"
         "daylight-saving time) as up to date"},
        {"--jobs", 0, false, V::Other, "N", "", "a number of copy workers", &SetJobs,
         "copy with N workers side by side (1 to " + std::to_string(kMaxJobs) +
             "); by default the run\n"
             "measures and keeps as many busy as get the most done, up to the\n"
             "processors (twice that on a network share); 1: one at a time"},
        {"--modify-window", 0, false, V::Other, "SECONDS", "", kValue, &SetModifyWindow,
         "take a destination file as up to date when its time is\n"
         "at most SECONDS older than its source's (shares whose clocks\n"
         "or time grain differ; FAT's 2 seconds are allowed for anyway)"},
    };
}

// The filter rules.
std::vector<OptionSpec> FilterRows() {
    using V = ValueKind;
    // The first three rows feed the one ordered list of rules through AddFilter. The last adds no
    // rule; it changes what a purge does with the entries the rules leave out.
    return {
        {"--exclude", 0, false, V::Other, "PATTERN", "", kValue, &AddFilter<FilterSource::Kind::Exclude>,
         "leave out what PATTERN names (gitignore's syntax: *.tmp at any\n"
         "depth, /build at the top, cache/ folders only, ** across\n"
         "folders); it is not copied, counted or listed, and --delete\n"
         "never deletes a DESTINATION entry it names"},
        {"--include", 0, false, V::Other, "PATTERN", "", kValue, &AddFilter<FilterSource::Kind::Include>,
         "take back in what an earlier rule left out (--exclude='!PATTERN')"},
        {"--exclude-from", 0, false, V::File, "FILE", "", kValue, &AddFilter<FilterSource::Kind::File>,
         "the patterns in FILE, one a line, # comments, blank lines\n"
         "ignored. Rules count in the order given, a later one winning;\n"
         "nothing below a folder left out can be taken back in"},
        {"--delete-excluded", 0, false, V::None, "", "", "", &SetDeleteExcluded,
         "with --delete, delete what the rules leave out of DESTINATION\n"
         "too (implies --delete)"},
    };
}

// The content checks.
std::vector<OptionSpec> ContentRows() {
    using V = ValueKind;
    // The three checks set separate fields and can be combined. They look at different files:
    // --verify at copies just made, the other two at files whose size and time already match.
    return {
        {"--checksum", 'c', true, V::None, "", "", "", &SetFlag<&Options::checksum>,
         "compare a file of the same size and time by its content too,\n"
         "and copy it when it differs (every such file is read on both\n"
         "sides)"},
        {"--verify", 0, false, V::None, "", "", "", &SetFlag<&Options::verify>,
         "read each copy back before it takes its name, and compare it\n"
         "with what was read from the source; one that differs fails,\n"
         "the old copy kept"},
        {"--verify-slice", 0, false, V::Other, "PERCENT", "", kValue, &SetVerifySlice,
         "compare the content of PERCENT of the up-to-date files\n"
         "each run, those checked longest ago first, so the whole\n"
         "mirror is checked every 100/PERCENT runs; one whose content\n"
         "differs while size and time match is named (possible damage)\n"
         "and copied again, unless --on-error=stop ends the run there.\n"
         "The dates of the checks are kept in $XDG_STATE_HOME/tessik/checks\n"
         "(else ~/.local/state/tessik/checks), never in DESTINATION"},
    };
}

// The backup folder and the undo, the lock, the flush and the record.
std::vector<OptionSpec> KeepingRows() {
    using V = ValueKind;
    // --undo is a flag and not an action of its own: the action stays Run, and main then branches
    // on the flag. This lets it be combined with --backup-dir and --dry-run, which its help text
    // relies on.
    return {
        {"--backup-dir", 0, false, V::Folder, "DIR", "", kValue, &SetBackupDir,
         "move what the run deletes or replaces into DIR, under its\n"
         "path in DESTINATION (a taken name gets .~1~, .~2~, ...)"},
        {"--undo", 0, false, V::None, "", "", "", &SetFlag<&Options::undo>,
         "undo the last run into DESTINATION that had a backup folder:\n"
         "what it made goes, what it moved into the backup folder comes\n"
         "back, the folders it made go where empty; refused (status 2,\n"
         "nothing changed) when DESTINATION changed since in any entry\n"
         "the undo would touch. --backup-dir names the folder where\n"
         "it is not the last run's; with --dry-run, only the list"},
        {"--wait", 0, false, V::None, "", "", "", &SetFlag<&Options::wait>,
         "when another run is mirroring into DESTINATION, wait for it\n"
         "to end instead of refusing"},
        {"--no-sync", 0, false, V::None, "", "", "", &SetFlag<&Options::noSync>,
         "end without flushing DESTINATION's file system to its disk\n"
         "(by default a run that wrote anything does, so that what it\n"
         "reports done survives a power cut)"},
        {"--log-file", 0, false, V::File, "FILE", "", kValue, &SetLogFile,
         "also write the run's record, as text, to FILE (made or emptied)"},
        {"--no-record", 0, false, V::None, "", "", "", &SetFlag<&Options::noRecord>,
         "keep no record of the run (by default every run that is not\n"
         "a dry run leaves one, text and JSON Lines, in\n"
         "$XDG_STATE_HOME/tessik/runs, else ~/.local/state/tessik/runs;\n"
         "the newest 100 of the last 90 days are kept)"},
    };
}

// The display and the program's own.
std::vector<OptionSpec> ProgramRows() {
    using V = ValueKind;
    // Help and version set the action, which main acts on before it installs the stop handlers or
    // starts a run.
    return {
        // -q and -h are taken as well; --help has always named these two by
        // their long names alone.
        {"--quiet", 'q', false, V::None, "", "", "", &SetFlag<&Options::quiet>,
         "no progress display (the last line is still printed)"},
        {"--help", 'h', false, V::None, "", "", "", &SetAction<Action::Help>, "show this text"},
        {"--version", 0, false, V::None, "", "", "", &SetAction<Action::Version>, "show the version"},
    };
}

// The rows in the order --help lists them.
std::vector<OptionSpec> MakeTable() {
    std::vector<OptionSpec> table;
    // The loop runs over the functions themselves, so a new group of rows appears in the table
    // only once its function is named in this list.
    for (std::vector<OptionSpec> (*rows)() : {RunRows, MatchRows, FilterRows, ContentRows, KeepingRows, ProgramRows}) {
        std::vector<OptionSpec> group = rows();
        // The rows are moved and not copied, as the group is discarded at the end of each pass.
        table.insert(table.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
    }
    return table;
}

}  // namespace

const std::vector<OptionSpec>& OptionTable() {
    // A local static is built on the first call, and the language makes that safe even when two
    // threads arrive together. Callers get a reference to the same table each time, valid until
    // the program's statics are destroyed.
    static const std::vector<OptionSpec> table = MakeTable();
    return table;
}

}  // namespace tessik::cli
