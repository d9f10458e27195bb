#pragma once
// One mirror run from the command line: the folder checks, the engine's run
// with its progress line, and what the run left to tell.
#include "options.h"

namespace tessik::cli {

// Returns the exit status (exit_status.h). Raises only what the standard
// library raises (std::bad_alloc); file-system failures become messages.
// Call from the main thread, once.
int RunMirror(const Options& options);

}  // namespace tessik::cli
