#pragma once
// What the platform tests that run on both systems expect where the two
// answer differently: one row per case, one column per system.
namespace tessik::test {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// True under Wine, which fakes some things a real Windows does; never on POSIX.
#ifdef _WIN32
bool RunningUnderWine();  // tests/win32/win32_fixture.cpp
#else
inline bool RunningUnderWine() { return false; }
#endif

// The answer this system gives, from a row's two columns.
template <typename T>
constexpr T OnThisSystem(T posix, T windows) {
    return kWindows ? windows : posix;
}

}  // namespace tessik::test
