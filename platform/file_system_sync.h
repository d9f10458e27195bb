#pragma once
// Making a finished run durable: what the system still holds in memory for a
// file system (file data, new names, renames) is written out to its disk, so
// that a power cut after the run has said "finished" finds what it reported,
// not files renamed into place but empty.
#include "platform/folder.h"
#include "platform/sys_status.h"

namespace tessik {

enum class FlushResult {
    Flushed,     // the file system's pending writes are on its disk
    NotAllowed,  // the system lets this process flush no such thing (Windows
                 // flushes a whole volume for administrators only); nothing done
};

// Flushes the file system that holds the open folder: syncfs on Linux,
// FlushFileBuffers on its volume on Windows. Waits until the disk has the
// writes, which may take seconds after a large run. A failure is a write the
// disk refused. Never raises.
SysResult<FlushResult> FlushFileSystem(const CFolder& folder);

// True when the two open folders lie on one file system, so that one flush
// serves both; false when they do not or it cannot be told.
bool OnSameFileSystem(const CFolder& a, const CFolder& b);

}  // namespace tessik
