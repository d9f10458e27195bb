#include "options.h"

#include <optional>

#include "version.h"

namespace tessik::cli {
namespace {

std::optional<ErrorMode> ParseErrorMode(const std::string& text) {
    if (text == "ask") return ErrorMode::Ask;
    if (text == "skip") return ErrorMode::Skip;
    if (text == "stop") return ErrorMode::Stop;
    return std::nullopt;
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
        } else if (arg == "--quiet" || arg == "-q") {
            options.quiet = true;
        } else if (arg.rfind("--on-error", 0) == 0) {
            std::string value;
            if (arg.size() > 10 && arg[10] == '=') {
                value = arg.substr(11);
            } else if (arg.size() == 10 && i + 1 < args.size()) {
                value = args[++i];
            } else if (arg.size() == 10) {
                result.error = "option --on-error needs a mode: ask, skip or stop";
                return result;
            } else {
                result.error = "unknown option " + arg;
                return result;
            }
            std::optional<ErrorMode> mode = ParseErrorMode(value);
            if (!mode) {
                result.error = "unknown mode for --on-error: \"" + value +
                               "\" (ask, skip or stop)";
                return result;
            }
            options.errorMode = *mode;
            options.errorModeGiven = true;
        } else {
            result.error = "unknown option " + arg;
            return result;
        }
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
           "Mirror the folder tree SOURCE onto DESTINATION: copy new and changed files,\n"
           "create missing folders, mirror links as links; FIFOs, sockets and devices\n"
           "are passed over.\n"
           "\n"
           "  --delete          delete destination entries that have no source counterpart\n"
           "  --security        also copy owner, group, access lists and security labels\n"
           "  --on-error=MODE   what to answer when something cannot be done:\n"
           "                    ask (default when standard input is a terminal): ask on the terminal;\n"
           "                    skip (default otherwise): Ignore / OK, pass the item over and go on;\n"
           "                    stop: Abort / Cancel, end the run.\n"
           "                    A question whose only answer is OK ends the run in every mode.\n"
           "  --quiet           no progress display\n"
           "  --help            show this text\n"
           "  --version         show the version\n"
           "\n"
           "Interrupt (Ctrl-C) or SIGTERM stops the run; the file being copied is removed.\n"
           "The last line on standard output reads: checked N, to copy N, copied N\n"
           "\n"
           "Exit status:\n"
           "  0  the run went to its end and nothing was passed over\n"
           "  1  the run went to its end, but an item was passed over or a folder could not be read\n"
           "  2  bad usage, or folders that cannot be mirrored (nothing was written)\n"
           "  3  the run was stopped\n";
}

}  // namespace tessik::cli
