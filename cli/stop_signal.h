#pragma once
// Interrupt, termination and hang-up (Ctrl-C, Ctrl-Break and a closing
// console on Windows) ask a running mirror to stop, as "EXIT" does in the
// window; platform/console.h catches them. The handlers only set a flag and wake waiters; the main
// loop asks the engine to stop and waits for its threads, so the file cut
// short is removed.
// A second signal of the same kind ends the program at once.
namespace tessik::cli {

// Installs the handlers and ignores SIGPIPE (a closed output is reported as a
// failed write, never kills a copy half-way). Call once, before any thread.
// Returns false when the wake-up pipe cannot be made.
bool InstallStopSignals();

// The number of the first stop signal received, 0 while none came.
int StopSignal();

}  // namespace tessik::cli
