#pragma once
// tessik-mirror's side of the guard before large deletions: the limit a
// script sets with --max-delete, and the question (or the refusal) when a
// purge would delete most of the destination.
#include "engine/run_action.h"
#include "engine/run_preparation.h"
#include "options.h"
#include "terminal.h"

namespace tessik::cli {

// Asks on the terminal, the answer read from `answerFd`, whether the planned
// large deletion may go ahead; true only for a typed yes.
bool AskToDelete(const ActionTotals& plan, const Options& options, int answerFd, CTerminal& terminal);

// Prints why the run was refused after its plan's deletions were weighed
// (TooManyDeletions, DeletionNotAsked or DeletionDeclined) and returns the
// exit status of a run refused with nothing written.
int RefuseDeletions(RefusalKind kind, const ActionTotals& plan, const Options& options, CTerminal& terminal);

}  // namespace tessik::cli
