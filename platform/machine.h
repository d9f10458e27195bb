#pragma once
// What the engine asks about the machine it runs on, to choose its number of
// copy workers, and what a front end sets up for a run at its start.

#include <string>

namespace tessik {

// The processors this process may run on (its affinity, so a run under
// taskset sees the cores it was given); at least 1.
unsigned UsableProcessorCount();

// Whether the folder at `path` (or its nearest existing ancestor) lies on a
// network file system (NFS, SMB, a Windows share), where each call waits
// for a round trip and more workers hide more of the wait. False when it
// cannot be told.
bool IsOnNetworkFileSystem(const std::string& path);

// Raises the number of files and folders this process may hold open to the
// most the system allows it (the soft descriptor limit to the hard one on
// POSIX, as long-running tools do), so that many workers on a deep tree are
// not stopped by a default of 1,024. Call once at the start, before any
// thread. False when the limit could not be read or raised; the run goes on
// with the one it has. Windows has no such limit for handles: true there.
bool RaiseOpenFileLimit();

}  // namespace tessik
