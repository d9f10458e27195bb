#pragma once
// Where the last run into a destination kept its journal: one small file per
// destination in the user's state folder (ProgramStateFolder, under
// "journals"), named by who the destination folder is (its volume and
// number), so that an undo, from the command line without --backup-dir or
// from a window that has no backup folder of its own, finds the backup
// folder of that run. Owner thread only.
#include <optional>
#include <string>

namespace tessik {

// Notes that the last run into `dest` keeps its journal in the backup folder
// `backupDir` (an absolute path). False when it cannot be noted.
bool NoteJournalFolder(const std::string& dest, const std::string& backupDir);
// Forgets the note of `dest`: a run without a backup folder keeps no journal,
// and the one before it is no longer the last run.
void ForgetJournalFolder(const std::string& dest);
// The backup folder noted for `dest`; nullopt when none is.
std::optional<std::string> NotedJournalFolder(const std::string& dest);

// The same with the state folder given (for tests); empty `stateFolder`
// notes nothing and finds nothing.
bool NoteJournalFolderIn(const std::string& stateFolder, const std::string& dest, const std::string& backupDir);
std::optional<std::string> NotedJournalFolderIn(const std::string& stateFolder, const std::string& dest);
void ForgetJournalFolderIn(const std::string& stateFolder, const std::string& dest);

}  // namespace tessik
