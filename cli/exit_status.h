#pragma once
// The exit statuses of tessik-mirror.
namespace tessik::cli {

enum ExitStatus : int {
    kExitDone = 0,        // the run went to its end and nothing was passed over
    kExitPassedOver = 1,  // it went to its end, but an item was passed over or a folder unread
    kExitUsage = 2,       // bad usage or refused folders: nothing was written
    kExitStopped = 3,     // the run was stopped before its end
};

}  // namespace tessik::cli
