#pragma once
// One value of the run state: an atomic that anyone may read but only the
// engine may write, so that no front end changes a run behind its back.
// Every read sees a whole value. Thread-safe.
#include <atomic>

namespace tessik {

class Run;
class FileCopy;
struct RunTestAccess;

template <class T>
class EngineValue {
public:
    constexpr explicit EngineValue(T value) noexcept : m_value(value) {}
    EngineValue(const EngineValue&) = delete;
    EngineValue& operator=(const EngineValue&) = delete;

    T load() const noexcept { return m_value.load(); }
    operator T() const noexcept { return m_value.load(); }

private:
    friend class Run;
    friend class FileCopy;  // one file job's steps, on behalf of its run
    friend struct RunTestAccess;  // the engine's tests set up counters already under way

    EngineValue& operator=(T value) noexcept {
        m_value.store(value);
        return *this;
    }
    T operator++() noexcept { return ++m_value; }
    T operator+=(T delta) noexcept { return m_value += delta; }
    bool CompareExchange(T& expected, T desired) noexcept {
        return m_value.compare_exchange_strong(expected, desired);
    }
    // Raises the value to at least `wanted`, for a value that two threads
    // push up and neither may lower. Returns the value now held.
    T RaiseTo(T wanted) noexcept {
        T current = m_value.load();
        while (current < wanted && !m_value.compare_exchange_weak(current, wanted)) {
        }
        return current < wanted ? wanted : current;
    }

    std::atomic<T> m_value;
};

}  // namespace tessik
