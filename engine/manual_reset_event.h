#pragma once
// An event that stays signalled until it is reset. Thread-safe, but for
// SetObserver, which comes before any thread sets the event.
#include <chrono>
#include <condition_variable>
#include <functional>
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
    // `observer` is told, on the setting thread and after the waiters have
    // been woken, each time the event is set: a wait that cannot block on
    // the event itself (a window's event loop) wakes through it.
    void SetObserver(std::function<void()> observer) { m_fnObserver = std::move(observer); }

private:
    std::function<void()> m_fnObserver;
    mutable std::mutex m_lock;  // guards m_bSignalled
    mutable std::condition_variable m_changed;
    bool m_bSignalled = false;
};

}  // namespace tessik
