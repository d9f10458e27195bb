#include "options.h"

#include <optional>

#include "program_name.h"

namespace tessik::cli {
namespace {

std::optional<ErrorMode> ParseErrorMode(const std::string& text) {
    if (text == "ask") return ErrorMode::Ask;
    if (text == "skip") return ErrorMode::Skip;
    if (text == "stop") return ErrorMode::Stop;
    return std::nullopt;
}

// The value of an option given as "--name=VALUE" or "--name VALUE"; sets
// `error` when it is missing, saying what the option `needs`. `arg` begins
// with `name`.
std::optional<std::string> OptionValue(const std::string& name, const std::string& arg,
                                       const std::vector<std::string>& args, std::size_t& i,
                                       std::string& error, const std::string& needs = "a value") {
    if (arg.size() > name.size() && arg[name.size()] == '=') return arg.substr(name.size() + 1);
    if (arg.size() == name.size() && i + 1 < args.size()) return args[++i];
    error = arg.size() == name.size() ? "option " + name + " needs " + needs
                                      : "unknown option " + arg;
    return std::nullopt;
}

std::optional<std::int64_t> ParseCount(const std::string& text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool StartsWithOption(const std::string& arg, const std::string& name) {
    return arg.rfind(name, 0) == 0 && (arg.size() == name.size() || arg[name.size()] == '=');
}

std::optional<int> ParseJobs(const std::string& text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxJobs) return std::nullopt;
    return value;
}

}  // namespace

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& options = result.options;
    std::vector<std::string> operands;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.action = Action::Help;
            return result;
        } else if (arg == "--version") {
            options.action = Action::Version;
            return result;
        } else if (arg == "--delete") {
            options.deleteExtra = true;
        } else if (arg == "--security") {
            options.copySecurity = true;
        } else if (arg == "--wait") {
            options.wait = true;
        } else if (arg == "--no-sync") {
            options.noSync = true;
        } else if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (arg == "--dry-run" || arg == "-n") {
            options.dryRun = true;
        } else if (arg == "--itemize") {
            options.itemize = true;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--undo") {
            options.undo = true;
        } else if (arg == "--checksum" || arg == "-c") {
            options.checksum = true;
        } else if (arg == "--verify") {
            options.verify = true;
        } else if (StartsWithOption(arg, "--verify-slice")) {
            std::optional<std::string> value = OptionValue("--verify-slice", arg, args, i, result.error);
            if (!value) return result;
            const std::optional<std::int64_t> percent = ParseCount(*value);
            if (!percent || *percent < 1 || *percent > 100) {
                result.error = "--verify-slice takes a percentage from 1 to 100, not \"" + *value + "\"";
                return result;
            }
            options.verifySlice = static_cast<int>(*percent);
        } else if (arg == "--no-record") {
            options.noRecord = true;
        } else if (StartsWithOption(arg, "--log-file")) {
            std::optional<std::string> value = OptionValue("--log-file", arg, args, i, result.error);
            if (!value) return result;
            if (value->empty()) {
                result.error = "--log-file needs a file";
                return result;
            }
            options.logFile = *value;
        } else if (arg == "--delete-excluded") {
            options.deleteExcluded = true;
            options.deleteExtra = true;
        } else if (StartsWithOption(arg, "--exclude") || StartsWithOption(arg, "--include") ||
                   StartsWithOption(arg, "--exclude-from")) {
            const std::string name = arg.substr(0, arg.find('='));
            std::optional<std::string> value = OptionValue(name, arg, args, i, result.error);
            if (!value) return result;
            if (value->empty()) {
                result.error = name + (name == "--exclude-from" ? " needs a file" : " needs a pattern");
                return result;
            }
            const FilterSource::Kind kind = name == "--exclude-from" ? FilterSource::Kind::File
                                            : name == "--include"    ? FilterSource::Kind::Include
                                                                     : FilterSource::Kind::Exclude;
            options.filters.push_back({kind, *value});
        } else if (StartsWithOption(arg, "--backup-dir")) {
            std::optional<std::string> value = OptionValue("--backup-dir", arg, args, i, result.error);
            if (!value) return result;
            if (value->empty()) {
                result.error = "--backup-dir needs a folder";
                return result;
            }
            options.backupDir = *value;
        } else if (StartsWithOption(arg, "--max-delete")) {
            std::optional<std::string> value = OptionValue("--max-delete", arg, args, i, result.error);
            if (!value) return result;
            options.maxDelete = ParseCount(*value);
            if (!options.maxDelete) {
                result.error = "--max-delete needs a number of entries, not \"" + *value + "\"";
                return result;
            }
        } else if (StartsWithOption(arg, "--max-overwrite")) {
            std::optional<std::string> value = OptionValue("--max-overwrite", arg, args, i, result.error);
            if (!value) return result;
            options.maxOverwrite = ParseCount(*value);
            if (!options.maxOverwrite) {
                result.error = "--max-overwrite needs a number of files, not \"" + *value + "\"";
                return result;
            }
        } else if (arg == "--time-shift-ok") {
            options.timeShiftOk = true;
        } else if (StartsWithOption(arg, "--modify-window")) {
            std::optional<std::string> value = OptionValue("--modify-window", arg, args, i, result.error);
            if (!value) return result;
            const std::optional<std::int64_t> seconds = ParseCount(*value);
            if (!seconds) {
                result.error = "--modify-window needs a number of seconds, not \"" + *value + "\"";
                return result;
            }
            options.modifyWindow = *seconds;
        } else if (StartsWithOption(arg, "--jobs")) {
            std::optional<std::string> value =
                OptionValue("--jobs", arg, args, i, result.error, "a number of copy workers");
            if (!value) return result;
            const std::optional<int> jobs = ParseJobs(*value);
            if (!jobs) {
                result.error = "--jobs takes a whole number from 1 to " + std::to_string(kMaxJobs) + ", not \"" +
                               *value + "\"";
                return result;
            }
            options.jobs = *jobs;
        } else if (StartsWithOption(arg, "--on-error")) {
            std::optional<std::string> value =
                OptionValue("--on-error", arg, args, i, result.error, "a mode: ask, skip or stop");
            if (!value) return result;
            std::optional<ErrorMode> mode = ParseErrorMode(*value);
            if (!mode) {
                result.error = "unknown mode for --on-error: \"" + *value + "\" (ask, skip or stop)";
                return result;
            }
            options.errorMode = *mode;
            options.errorModeGiven = true;
        } else {
            result.error = "unknown option " + arg;
            return result;
        }
    }

    if (options.undo) {
        if (operands.size() != 1 || operands[0].empty()) {
            result.error = "--undo takes one DESTINATION folder";
            return result;
        }
        options.dest = operands[0];
        return result;
    }
    if (operands.size() != 2) {
        result.error = operands.size() < 2 ? "a SOURCE and a DESTINATION folder are needed"
                                           : "too many arguments: only SOURCE and DESTINATION";
        return result;
    }
    options.source = operands[0];
    options.dest = operands[1];
    if (options.source.empty() || options.dest.empty()) {
        result.error = "a folder name is empty";
    }
    return result;
}

std::string UsageText() {
    return std::string("Usage: ") + kProgramName + " [OPTIONS] SOURCE DESTINATION\n" +
           "       " + kProgramName + " --undo [--backup-dir=DIR] [--dry-run] DESTINATION\n" +
           "Mirror the folder tree SOURCE onto DESTINATION: copy new and changed files,\n"
           "create missing folders, mirror links as links; FIFOs, sockets and devices\n"
           "are passed over.\n"
           "\n"
           "  --delete          delete destination entries that have no source counterpart\n"
           "  --security        also copy owner, group, access lists and security labels\n"
           "  --on-error=MODE   what to answer when something cannot be done:\n"
           "                    ask (default when standard input is a terminal): ask on the terminal;\n"
           "                    an answer ia or oa ignores / passes over the rest like it too;\n"
           "                    skip (default otherwise): Ignore / OK, pass the item over and go on;\n"
           "                    stop: Abort / Cancel, end the run.\n"
           "                    A question whose only answer is OK ends the run in every mode.\n"
           "  -n, --dry-run     print what the run would do and do none of it: one action\n"
           "                    line each, the counter line, then the totals\n"
           "  --itemize         print an action line for everything the run does (with\n"
           "                    several workers, entries may come in another order)\n"
           "  --force           no question before a large deletion or a mass overwrite\n"
           "  --max-delete=N    refuse a run that would delete more than N entries\n"
           "  --max-overwrite=N refuse a run that would overwrite more than N files\n"
           "  --time-shift-ok   take a destination file whose time differs from its source's\n"
           "                    by a whole number of hours (up to 14: a change of time zone or\n"
           "                    daylight-saving time) as up to date\n"
           "  --jobs=N          copy with N workers side by side (1 to " + std::to_string(kMaxJobs) +
           "); by default the run\n"
           "                    measures and keeps as many busy as get the most done, up to the\n"
           "                    processors (twice that on a network share); 1: one at a time\n"
           "  --modify-window=SECONDS  take a destination file as up to date when its time is\n"
           "                    at most SECONDS older than its source's (shares whose clocks\n"
           "                    or time grain differ; FAT's 2 seconds are allowed for anyway)\n"
           "  --exclude=PATTERN leave out what PATTERN names (gitignore's syntax: *.tmp at any\n"
           "                    depth, /build at the top, cache/ folders only, ** across\n"
           "                    folders); it is not copied, counted or listed, and --delete\n"
           "                    never deletes a DESTINATION entry it names\n"
           "  --include=PATTERN take back in what an earlier rule left out (--exclude='!PATTERN')\n"
           "  --exclude-from=FILE  the patterns in FILE, one a line, # comments, blank lines\n"
           "                    ignored. Rules count in the order given, a later one winning;\n"
           "                    nothing below a folder left out can be taken back in\n"
           "  --delete-excluded with --delete, delete what the rules leave out of DESTINATION\n"
           "                    too (implies --delete)\n"
           "  -c, --checksum    compare a file of the same size and time by its content too,\n"
           "                    and copy it when it differs (every such file is read on both\n"
           "                    sides)\n"
           "  --verify          read each copy back before it takes its name, and compare it\n"
           "                    with what was read from the source; one that differs fails,\n"
           "                    the old copy kept\n"
           "  --verify-slice=PERCENT  compare the content of PERCENT of the up-to-date files\n"
           "                    each run, those checked longest ago first, so the whole\n"
           "                    mirror is checked every 100/PERCENT runs; one whose content\n"
           "                    differs while size and time match is named (possible damage)\n"
           "                    and copied again, unless --on-error=stop ends the run there.\n"
           "                    The dates of the checks are kept in $XDG_STATE_HOME/tessik/checks\n"
           "                    (else ~/.local/state/tessik/checks), never in DESTINATION\n"
           "  --backup-dir=DIR  move what the run deletes or replaces into DIR, under its\n"
           "                    path in DESTINATION (a taken name gets .~1~, .~2~, ...)\n"
           "  --undo            undo the last run into DESTINATION that had a backup folder:\n"
           "                    what it made goes, what it moved into the backup folder comes\n"
           "                    back, the folders it made go where empty; refused (status 2,\n"
           "                    nothing changed) when DESTINATION changed since in any entry\n"
           "                    the undo would touch. --backup-dir names the folder where\n"
           "                    it is not the last run's; with --dry-run, only the list\n"
           "  --wait            when another run is mirroring into DESTINATION, wait for it\n"
           "                    to end instead of refusing\n"
           "  --no-sync         end without flushing DESTINATION's file system to its disk\n"
           "                    (by default a run that wrote anything does, so that what it\n"
           "                    reports done survives a power cut)\n"
           "  --log-file=FILE   also write the run's record, as text, to FILE (made or emptied)\n"
           "  --no-record       keep no record of the run (by default every run that is not\n"
           "                    a dry run leaves one, text and JSON Lines, in\n"
           "                    $XDG_STATE_HOME/tessik/runs, else ~/.local/state/tessik/runs;\n"
           "                    the newest 100 of the last 90 days are kept)\n"
           "  --quiet           no progress display (the last line is still printed)\n"
           "  --help            show this text\n"
           "  --version         show the version\n"
           "\n"
           "Interrupt (Ctrl-C), SIGTERM or SIGHUP stops the run; the file being copied is\n"
           "removed. Another interrupt once the stop is shown quits at once.\n"
           "The last line on standard output reads: checked N, to copy N, copied N\n"
           "(after a dry run the totals follow it). Before it, a run without --dry-run or\n"
           "--itemize prints: deleted N, moved to backup N, passed over N, copied N bytes\n"
           "(SIZE) in TIME (after deleted N, a run that moved entries says moved N).\n"
           "\n"
           "Action lines (--dry-run, --itemize), the path relative to DESTINATION, a\n"
           "folder's path ending in /, control bytes written as \\xNN:\n"
           "  mkdir PATH/      a folder is made\n"
           "  copy PATH        a file or link is copied where nothing stood\n"
           "  update PATH      a file or link replaces an older copy\n"
           "  attrs PATH       an up-to-date entry gets its source's attributes\n"
           "  delete PATH      an entry is deleted (a folder after its contents)\n"
           "  move OLD -> NEW  with --delete, an entry the destination holds at OLD is renamed\n"
           "                   to NEW, where the source now has it under the same name, size\n"
           "                   and time (a folder whose whole content moved, as one rename)\n"
           "  backup PATH -> BACKUP  an entry is moved into the backup folder, to the\n"
           "                   path BACKUP relative to it\n"
           "  skip PATH        a source entry is passed over (FIFO, socket, device,\n"
           "                   a folder that cannot be read)\n"
           "\n"
           "With --delete, a run that would delete more than half of the destination's\n"
           "entries (and more than 10), or every entry because the source folder is\n"
           "empty, asks first when the answers come from the terminal and is refused\n"
           "otherwise (exit status 2), unless --force is given. So does a run that would\n"
           "overwrite more than half of the destination's files (and more than 10); the\n"
           "message says when every changed file is off by whole hours (--time-shift-ok)\n"
           "or when the source looks encrypted.\n"
           "\n"
           "Undo lines (--undo), the paths relative to DESTINATION and to the backup folder:\n"
           "  remove PATH      a file or link the run made is removed\n"
           "  rmdir PATH/      a folder the run made is removed (kept when not empty)\n"
           "  restore PATH <- BACKUP  an entry the run moved into the backup folder comes back\n"
           "  move back PATH <- NOW   an entry the run moved inside DESTINATION goes back\n"
           "  drop BACKUP      the backup folder's copy of an entry put back goes\n"
           "\n"
           "Exit status:\n"
           "  0  the run went to its end and nothing was passed over\n"
           "  1  the run went to its end, but an item was passed over or a folder could not be read\n"
           "  2  bad usage, folders that cannot be mirrored, an undo refused or with nothing\n"
           "     to undo, or a DESTINATION that another run\n"
           "     is mirroring into (nothing was written)\n"
           "  3  the run was stopped (an undo: stopped or failed part way; run it again)\n";
}

}  // namespace tessik::cli
