/*
 * Passes each stop-signal call straight to its counterpart in the console layer and returns the
 * result unchanged; no state is kept here.
 */
#include "stop_signal.h"

#include "platform/console.h"

namespace tessik::cli {

void HoldStopSignals() { console::HoldStopRequests(); }

bool InstallStopSignals() { return console::InstallStopHandlers(); }

void NoteStopShown() { console::NoteStopShown(); }

int StopSignal() { return console::StopRequest(); }

bool WaitForStopSignal(int millis) { return console::WaitForStopRequest(millis); }

void WakeStopSignalWait() { console::WakeStopWait(); }

}  // namespace tessik::cli
