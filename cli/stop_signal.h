#pragma once
// Interrupt, termination and hang-up (Ctrl-C, Ctrl-Break and a closing
// console on Windows) ask a running mirror to stop, as "EXIT" does in the
// window; platform/console.h catches them. The handlers only set a flag and
// wake waiters; the main loop asks the engine to stop and waits for its
// threads, so the file cut short is removed.
// Every further request is part of the same stop (a closing terminal hangs
// up twice), but for an interrupt after the user has been told that the run
// is stopping: that ends the program at once.
namespace tessik::cli {

// Holds stop signals back until InstallStopSignals; first thing in main.
void HoldStopSignals();

// Installs the handlers and ignores SIGPIPE (a closed output is reported as a
// failed write, never kills a copy half-way), then lets the held signals in.
// Call before any thread; again, it only tells the first call's result.
// Returns false when the wake-up pipe cannot be made.
bool InstallStopSignals();

// The user has been told that the run is stopping: a further interrupt
// quits at once.
void NoteStopShown();

// The number of the first stop signal received, 0 while none came.
int StopSignal();

// Waits at most `millis` for a stop signal, woken by one at once and by
// WakeStopSignalWait; whether a stop signal has come.
bool WaitForStopSignal(int millis);
// Ends the current or next WaitForStopSignal at once (any thread).
void WakeStopSignalWait();

}  // namespace tessik::cli
