#pragma once
// How a run ended, as the window's end-of-run line tells it. Kept free of
// any toolkit so that both windows can tell it alike.
#include "engine/run_report.h"

namespace tessik {

enum class RunEndKind {
    Finished,            // went to its end, nothing left out
    FinishedLeavingOut,  // went to its end, but passed over or could not read something
    StoppedByUser,       // "EXIT" (or closing) during the run
    EndedByFailure,      // an answer that ends the run, or a thread that did not start
};

// `stopAskedByUser`: the user asked for a stop while the run went. A run
// that reached its end before that stop took effect counts as finished.
RunEndKind KindOfRunEnd(const RunReport& report, bool stopAskedByUser);

}  // namespace tessik
