/*
 * Keeps one tally per thread, so its counts need no lock.
 */
#include "worker_tally.h"

namespace tessik {

WorkerTally& ThisThreadTally() {
    thread_local WorkerTally tally;
    return tally;
}

}  // namespace tessik
