#pragma once
// tessik-mirror's side of the guard before large deletions: the limit a
// script sets with --max-delete, and the question (or the refusal) when a
// purge would delete most of the destination.
#include <optional>

#include "engine/run_action.h"
#include "options.h"
#include "terminal.h"

namespace tessik::cli {

// Weighs the planned deletions. Nullopt lets the run go on; otherwise the
// exit status of a run refused with nothing written, the reason printed.
// `mayAsk`: the answers come from the terminal on `answerFd`.
std::optional<int> WeighDeletions(const ActionTotals& plan, const Options& options, bool mayAsk,
                                  int answerFd, CTerminal& terminal);

}  // namespace tessik::cli
