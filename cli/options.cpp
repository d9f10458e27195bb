/*
 * Turns the argument list into an Options value or an error message, and builds the text of
 * --help. Both walk the same option table, so a row added there is parsed and listed without a
 * change here. The parser splits each option into name and value, and the row's own apply function
 * checks the value and stores it. Arguments that are not options are gathered on the way and
 * become the folders only after the loop, once it is known whether --undo was among them.
 */
#include "options.h"

#include <string_view>

#include "option_table.h"
#include "program_name.h"

namespace tessik::cli {
namespace {

// Where the descriptions of --help begin.
constexpr std::size_t kHelpColumn = 20;

// Only the full name matches, so an abbreviation such as "--dry" finds nothing. The pointer
// returned leads into the table itself.
const OptionSpec* FindLong(std::string_view name) {
    for (const OptionSpec& row : OptionTable())
        if (name == row.name) return &row;
    return nullptr;
}

// Rows without a short name hold 0 there; the extra test keeps them from matching a zero
// character.
const OptionSpec* FindShort(char letter) {
    for (const OptionSpec& row : OptionTable())
        if (row.shortName != 0 && row.shortName == letter) return &row;
    return nullptr;
}

// One option's entry in --help: the option, its description beside it and
// below it in the description column.
std::string HelpEntry(const OptionSpec& row) {
    // Worked example: "  --jobs=N" is 10 characters long, so 10 blanks follow and the description
    // starts at column 20.
    std::string entry = "  ";
    if (row.shortInHelp) entry += std::string("-") + row.shortName + ", ";
    entry += row.name;
    if (row.value != ValueKind::None) entry += std::string("=") + row.valueName;
    // A long option pushes its description two blanks on.
    entry += entry.size() < kHelpColumn ? std::string(kHelpColumn - entry.size(), ' ') : "  ";
    // Only the line breaks inside the help text are indented. The final one is added after the
    // loop, so a help text ending in '\n' would leave a line of blanks.
    for (char c : row.help) {
        entry += c;
        if (c == '\n') entry += std::string(kHelpColumn, ' ');
    }
    return entry + "\n";
}

}  // namespace

// Works from left to right and stops at the first error. The options may then be half filled, so a
// caller has to look at the error before using them.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    Options& options = result.options;
    std::vector<std::string> operands;
    bool optionsEnded = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty argument count as operands. The length test also guarantees that
        // arg[1] exists further down.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name", "--name=VALUE", or a short name alone ("-n"; short
        // names are not combined).
        const OptionSpec* row = nullptr;
        // The first '=' splits, so "--exclude=a=b" gives the value "a=b". Without one, equals is
        // npos and substr takes the whole argument as the name.
        const std::size_t equals = arg.find('=');
        if (arg[1] == '-') {
            row = FindLong(std::string_view(arg).substr(0, equals));
        } else if (arg.size() == 2) {
            row = FindShort(arg[1]);
        }
        // Only long names take a value after '='.
        const bool valueGiven = row != nullptr && arg[1] == '-' && equals != std::string::npos;
        // A flag refuses even an empty value: "--dry-run=" is reported as unknown, quoted in full.
        if (row == nullptr || (row->value == ValueKind::None && valueGiven)) {
            result.error = "unknown option " + arg;
            return result;
        }
        std::string value;
        // "--backup-dir=" passes on an empty value and does not reach for the next argument;
        // whether that is acceptable is up to apply.
        if (valueGiven) {
            value = arg.substr(equals + 1);
        } else if (row->value != ValueKind::None) {
            if (i + 1 == args.size()) {
                result.error = std::string("option ") + row->name + " needs " + row->needs;
                return result;
            }
            // The next argument is the value whatever it looks like, even "--" or another option's
            // name. Advancing i keeps the loop from reading it twice.
            value = args[++i];
        }
        result.error = row->apply(options, value);
        // Help and version end the parsing here, before the folder checks, so "--help" alone is no
        // error. Arguments after it are not looked at.
        if (!result.error.empty() || options.action != Action::Run) return result;
    }

    // Tested after the loop, so --undo may stand before or after the folder. The source stays
    // empty in this case.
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
    // Two operands may still include an empty one, as from a quoted "" in a shell, hence the check
    // that follows.
    options.source = operands[0];
    options.dest = operands[1];
    if (options.source.empty() || options.dest.empty()) {
        result.error = "a folder name is empty";
    }
    return result;
}

std::string UsageText() {
    std::string text = std::string("Usage: ") + kProgramName + " [OPTIONS] SOURCE DESTINATION\n" +
                       "       " + kProgramName + " --undo [--backup-dir=DIR] [--dry-run] DESTINATION\n" +
                       "Mirror the folder tree SOURCE onto DESTINATION: copy new and changed files,\n"
                       "create missing folders, mirror links as links; FIFOs, sockets and devices\n"
                       "are passed over.\n"
                       "\n";
    for (const OptionSpec& row : OptionTable()) text += HelpEntry(row);
    // This part is fixed text, not drawn from the table: a change to the action lines, limits or
    // exit statuses must be repeated here by hand. The doubled backslash in "\\xNN" prints a
    // single one.
    return text +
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
