#pragma once
// One copy worker of a run: its number, its way to the folders of its jobs
// (a cursor on each tree, aimed at the run's roots), its copy buffer and
// its tally. Made by the worker's thread when it starts and handed to every
// routine it runs; no other thread touches it, and it ends with the
// worker, its folder handles closed.
#include <cstddef>
#include <memory>

#include "folder_cursor.h"
#include "worker_tally.h"

namespace tessik {

class Run;

class Worker {
public:
    // Worker `number` (0 is the copy thread itself) of `run`.
    explicit Worker(const Run& run, int number = 0);
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    int Number() const { return m_nNumber; }
    CFolderCursor& Source() { return m_source; }
    CFolderCursor& Dest() { return m_dest; }
    WorkerTally& Tally() { return m_tally; }
    // Closes the handles of both cursors (the worker's last job is done).
    void CloseFolders() {
        m_source.CloseAll();
        m_dest.CloseAll();
    }
    // The worker's own buffer of `size` bytes, for the copies the kernel
    // cannot make and the moves into a backup folder on another volume:
    // two workers never copy through one buffer. Made at its first use,
    // so a worker whose copies the kernel makes never touches its pages.
    unsigned char* Buffer(std::size_t size);

private:
    int m_nNumber;
    CFolderCursor m_source;
    CFolderCursor m_dest;
    WorkerTally m_tally;
    std::unique_ptr<unsigned char[]> m_pBuffer;
    std::size_t m_nBufferSize = 0;
};

}  // namespace tessik
