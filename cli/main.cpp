// tessik-mirror: mirrors one folder tree onto another from a terminal or a
// script.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "exit_status.h"
#include "options.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "run_mirror.h"
#include "stop_signal.h"
#include "terminal.h"
#include "undo_mirror.h"
#include "program_name.h"

int main(int argc, char** argv) {
    using namespace tessik::cli;
    // A stop that comes before its handler stands is held back until it does,
    // never the end of the program with nothing said.
    HoldStopSignals();
    tessik::RaiseOpenFileLimit();  // a deep tree needs folder handles at every level
    std::vector<std::string> args = tessik::console::Arguments(argc, argv);
    ParseResult parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgramName,
                     DisplayText(parsed.error).c_str(), kProgramName);
        return kExitUsage;
    }
    switch (parsed.options.action) {
        case Action::Help:
            std::fputs(UsageText().c_str(), stdout);
            return kExitDone;
        case Action::Version:
            std::printf("%s %s\n", kProgramName, kVersion);
            return kExitDone;
        case Action::Run: break;
    }
    // Set up before the folder checks: RunMirror finds it in place.
    InstallStopSignals();
    try {
        if (parsed.options.undo) return UndoMirror(parsed.options);
        return RunMirror(parsed.options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kProgramName, e.what());
        return kExitStopped;
    }
}
