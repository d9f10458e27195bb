#pragma once
// tessik-mirror --undo: the last run into a destination undone from its
// journal in the backup folder, or with --dry-run the list of what that
// would do.
#include <string>

#include "engine/run_options.h"
#include "options.h"

namespace tessik::cli {

// Returns the exit status (exit_status.h): 0 undone, 2 refused or nothing to
// undo (nothing changed), 3 stopped part way by a failure (a second undo goes
// on from there). Call from the main thread, once.
int UndoMirror(const Options& options);

// A run with a backup folder notes where its journal goes, so that an undo
// without --backup-dir finds it.
void NoteJournalOf(RunOptions& run, const Options& options);
// `path` made absolute against the working folder, as it is when that fails.
std::string AbsoluteFolder(const std::string& path);

}  // namespace tessik::cli
