// Paths as text on Windows: "\" and "/" both separate; a root is a drive
// ("C:\", "C:"), the current drive's root ("\"), a share ("\\server\share\")
// or one of those behind "\\?\".
#include <string_view>

#include "platform/file_ops.h"

namespace tessik {
namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The end of the component that starts at `from`, or npos when none ends.
std::size_t EndOfComponent(std::string_view path, std::size_t from) {
    for (std::size_t i = from; i < path.size(); ++i)
        if (IsSeparator(path[i])) return i;
    return std::string_view::npos;
}

// How many characters of `path` form its root, with the separator after it;
// 0 for a relative path.
std::size_t RootLength(std::string_view path) {
    std::size_t start = 0;
    if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == '?' || path[2] == '.') &&
        IsSeparator(path[3])) {
        start = 4;  // "\\?\" or "\\.\"
        const std::string_view rest = path.substr(start);
        if (rest.size() >= 4 && (rest.substr(0, 3) == "UNC" || rest.substr(0, 3) == "unc") && IsSeparator(rest[3])) {
            start += 4;  // "\\?\UNC\server\share\"
            const std::size_t server = EndOfComponent(path, start);
            if (server == std::string_view::npos) return path.size();
            const std::size_t share = EndOfComponent(path, server + 1);
            return share == std::string_view::npos ? path.size() : share + 1;
        }
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        const std::size_t server = EndOfComponent(path, 2);  // "\\server\share\"
        if (server == std::string_view::npos) return path.size();
        const std::size_t share = EndOfComponent(path, server + 1);
        return share == std::string_view::npos ? path.size() : share + 1;
    }
    const std::string_view rest = path.substr(start);
    if (rest.size() >= 2 && rest[1] == ':') return start + (rest.size() >= 3 && IsSeparator(rest[2]) ? 3 : 2);
    if (!rest.empty() && IsSeparator(rest[0])) return start + 1;
    return start;
}

std::string_view WithoutTrailingSeparators(std::string_view path) {
    const std::size_t root = RootLength(path);
    while (path.size() > root && IsSeparator(path.back())) path.remove_suffix(1);
    return path;
}

}  // namespace

bool IsPathSeparator(char c) { return IsSeparator(c); }

std::string_view BaseName(std::string_view path) {
    path = WithoutTrailingSeparators(path);
    const std::size_t root = RootLength(path);
    if (path.size() <= root) return path;
    std::size_t i = path.size();
    while (i > root && !IsSeparator(path[i - 1])) --i;
    return path.substr(i);
}

std::string_view ParentFolder(std::string_view path) {
    path = WithoutTrailingSeparators(path);
    const std::size_t root = RootLength(path);
    if (path.size() <= root) return root == 0 ? std::string_view(".") : path;
    std::size_t i = path.size();
    while (i > root && !IsSeparator(path[i - 1])) --i;
    while (i > root && IsSeparator(path[i - 1])) --i;
    if (i == 0) return ".";
    return path.substr(0, i);
}

}  // namespace tessik
