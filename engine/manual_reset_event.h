#pragma once
// An event that stays signalled until it is reset. Thread-safe.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tessik {

class ManualResetEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    void Wait() const;
    // True when the event was signalled within `timeout`.
    bool WaitFor(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_lock;  // guards m_bSignalled
    mutable std::condition_variable m_changed;
    bool m_bSignalled = false;
};

}  // namespace tessik
