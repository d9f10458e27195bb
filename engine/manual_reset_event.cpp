/*
 * A flag under a mutex, paired with a condition variable: setting it wakes every waiter, and later
 * waits return at once until it is reset.
 */
#include "manual_reset_event.h"

namespace tessik {

void ManualResetEvent::Set() {
    {
        std::lock_guard lock(m_lock);
        m_bSignalled = true;
    }
    m_changed.notify_all();
    // Runs after the lock is released, so an observer that calls IsSet() does not deadlock.
    if (m_fnObserver) m_fnObserver();
}

void ManualResetEvent::Reset() {
    std::lock_guard lock(m_lock);
    m_bSignalled = false;
}

bool ManualResetEvent::IsSet() const {
    std::lock_guard lock(m_lock);
    return m_bSignalled;
}

void ManualResetEvent::Wait() const {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_bSignalled; });
}

bool ManualResetEvent::WaitFor(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, timeout, [this] { return m_bSignalled; });
}

}  // namespace tessik
