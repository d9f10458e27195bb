#pragma once
// What the calling thread has spent, during the job it carries out, waiting
// at prompts and moving bytes in the chunk loops. The copy worker reads it
// around each job to tell the job's own work from the user's think time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessik {

struct WorkerTally {
    std::int64_t m_nPromptMicros = 0;  // waiting for a prompt (another's included) and its answer
    std::int64_t m_nChunkMicros = 0;   // inside the chunk loops
    int m_nWorker = 0;                 // the copy worker's number; 0 outside the workers
    // The worker's own copy buffer, for the copies the kernel cannot make;
    // null outside the workers. No other thread ever writes into it.
    unsigned char* m_pBuffer = nullptr;
};

// The calling thread's tally; each thread has its own.
WorkerTally& ThisThreadTally();

// The buffer that the calling thread copies through: its worker's own, or,
// on a thread that is no copy worker (a test driving one routine), one of
// its own for as long as this object lives. Never one that another thread
// may be filling.
class CopyBuffer {
public:
    explicit CopyBuffer(std::size_t size) : m_pBytes(ThisThreadTally().m_pBuffer) {
        if (m_pBytes != nullptr) return;
        m_own.reset(new unsigned char[size]);
        m_pBytes = m_own.get();
    }
    unsigned char* Bytes() const { return m_pBytes; }

private:
    std::unique_ptr<unsigned char[]> m_own;
    unsigned char* m_pBytes;
};

// A steady clock in microseconds, for the engine's timing.
inline std::int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace tessik
