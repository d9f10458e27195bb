#pragma once
// What the engine asks about the machine it runs on, to choose its number of
// copy workers.

#include <string>

namespace tessik {

// The processors this process may run on (its affinity, so a run under
// taskset sees the cores it was given); at least 1.
unsigned UsableProcessorCount();

// Whether the folder at `path` (or, when it does not exist yet, its nearest
// existing ancestor) lies on a rotational disk, where parallel access makes
// the head seek. False when it cannot be told.
bool IsOnRotationalDisk(const std::string& path);

}  // namespace tessik
