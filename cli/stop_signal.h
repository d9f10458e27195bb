#pragma once
// Interrupt, termination and hang-up ask a running mirror to stop, as "EXIT"
// does in the window. The handlers only set flags and wake waiters; the main
// loop then waits for the engine's threads, so the file cut short is removed.
// A second signal of the same kind ends the program at once.
#include <atomic>
#include <cstdint>

namespace tessik::cli {

// Installs the handlers and ignores SIGPIPE (a closed output is reported as a
// failed write, never kills a copy half-way). Call once, before any thread.
// Returns false when the wake-up pipe cannot be made.
bool InstallStopSignals();

// The flag that a signal sets to 1 (the engine's m_bStopped); may be null.
void SetStopTarget(std::atomic<std::int32_t>* flag);

// The number of the first stop signal received, 0 while none came.
int StopSignal();

// A descriptor that becomes readable, and stays so, once a stop signal came;
// for poll() beside a blocking read. -1 when none could be made.
int StopWakeFd();

}  // namespace tessik::cli
