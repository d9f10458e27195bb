#pragma once
// Root ignores permission bits, so tests that need a denied read or delete
// run their checks in a forked child as the unprivileged user 65534.
#include <sys/types.h>

#include <functional>
#include <string>

namespace tessik::test {

inline constexpr uid_t kNobody = 65534;
inline constexpr const char* kNeedsRoot = "needs root to hand files to user 65534 and drop to it";

// Runs `body` in a forked child as user 65534 and returns what it reports:
// empty when every check held, otherwise what failed.
std::string AsNobody(const std::function<std::string()>& body);

}  // namespace tessik::test
