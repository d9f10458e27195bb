#pragma once
// The window's wait of the test views (IMirrorView::WaitUntil) without an
// event loop: it blocks until its condition holds, looking again at each
// wake (IMirrorView::WakeWait) and never by the clock, and the ticks of the
// progress timer as the run's end wakes them.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "ui_logic/mirror_logic.h"

namespace tessik::test {

class WokenWait {
public:
    WokenWait() = default;
    // A copy is a wait of its own: there is nothing in one to copy.
    WokenWait(const WokenWait&) {}
    WokenWait& operator=(const WokenWait&) { return *this; }

    // Any thread, after it changed what a waiter's condition reads.
    void Wake() {
        {
            std::lock_guard lock(m_lock);
            ++m_nWakes;
        }
        m_woken.notify_all();
    }
    // Blocks until `done` holds, looking at it first and again after each
    // wake; false, the test failed, when it did not within a minute (a lost
    // wake fails its test instead of hanging it). `done` is looked at
    // without the lock, so it may do what it likes, even join a thread that
    // is about to wake.
    bool WaitUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        std::unique_lock lock(m_lock);
        for (;;) {
            const std::uint64_t seen = m_nWakes;
            lock.unlock();
            if (done()) return true;
            lock.lock();
            if (!m_woken.wait_until(lock, limit, [&] { return m_nWakes != seen; })) {
                ADD_FAILURE() << "the wait was never woken with its condition holding";
                return false;
            }
        }
    }

private:
    std::mutex m_lock;  // guards m_nWakes
    std::condition_variable m_woken;
    std::uint64_t m_nWakes = 0;  // a wake that came after a look is never lost
};

// Ticks as the window's timer would until a tick finishes the run: once at
// once, then as the run's threads have ended (the view's wake, which the
// logic's engine gives at each thread's end). False when the run's end
// never came or the tick after it left the run open.
inline bool TickUntilFinished(CMirrorLogic& logic, WokenWait& wait) {
    logic.OnProgressTimer();
    if (!logic.IsRunOpen()) return true;
    if (!wait.WaitUntil([&] { return logic.Engine().IsRunFinished(); })) return false;
    logic.OnProgressTimer();
    return !logic.IsRunOpen();
}

}  // namespace tessik::test
