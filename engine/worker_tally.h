#pragma once
// What one copy worker has spent, during the job it carries out, waiting at
// prompts and moving bytes in the chunk loops. The worker reads it around
// each job to tell the job's own work from the user's think time.
#include <chrono>
#include <cstdint>

namespace tessik {

struct WorkerTally {
    std::int64_t m_nPromptMicros = 0;  // waiting for a prompt (another's included) and its answer
    std::int64_t m_nChunkMicros = 0;   // inside the chunk loops
};

// A steady clock in microseconds, for the engine's timing.
inline std::int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace tessik
