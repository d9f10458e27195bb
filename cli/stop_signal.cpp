#include "stop_signal.h"

#include "platform/console.h"

namespace tessik::cli {

bool InstallStopSignals() { return console::InstallStopHandlers(); }

int StopSignal() { return console::StopRequest(); }

}  // namespace tessik::cli
