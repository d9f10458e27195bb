#pragma once
// What a message to the user may hold: a path can be tens of thousands of
// characters long below a deep tree, which no message box or terminal line
// shows usefully. A line that long keeps its beginning and its end (the
// message's words, the top of the path, the entry's own name and the
// system's reason) and loses its middle.
#include <cstddef>
#include <string>

namespace tessik {

// The most characters (bytes) a line of a message keeps.
inline constexpr std::size_t kMessageLineLimit = 1000;

// `text` with each line longer than `limit` bytes cut in the middle to that
// length, "…" in place of what was cut; never in the middle of a UTF-8
// character. Other lines stay as they are.
std::string ShortenLongLines(const std::string& text, std::size_t limit = kMessageLineLimit);

}  // namespace tessik
