#pragma once
// The options of tessik-mirror, one row each: parsing, --help and the
// messages about a bad option all come from this table.
#include <string>
#include <vector>

#include "options.h"

namespace tessik::cli {

// What an option's value is, as far as a shell could offer one.
enum class ValueKind {
    None,    // a flag: the option takes no value
    Other,   // a number or a pattern: nothing to offer
    File,    // a file name
    Folder,  // a folder name
    Choice,  // one of the words of `choices`
};

struct OptionSpec {
    const char* name;        // "--dry-run"
    char shortName;          // 'n' for "-n"; 0: none
    bool shortInHelp;        // whether --help lists the short name beside the long one
    ValueKind value;
    const char* valueName;   // "N" as in "--jobs=N"; empty for a flag
    const char* choices;     // the words of a Choice, blank-separated; empty otherwise
    const char* needs;       // the end of "option --jobs needs ...", when the value is missing
    // Reads and checks the value (empty for a flag) and puts it into the
    // options; returns what is wrong with it, empty when it is good.
    std::string (*apply)(Options& options, const std::string& value);
    // The option's description in --help: its first line beside the
    // option, each further line (after a '\n') in the description column.
    std::string help;
};

// The rows in the order --help lists them.
const std::vector<OptionSpec>& OptionTable();

}  // namespace tessik::cli
