// Paths as text: the separator is "/", the root is "/".
#include <string_view>

#include "platform/file_ops.h"

namespace tessik {
namespace {

std::string_view WithoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

}  // namespace

bool IsPathSeparator(char c) { return c == '/'; }

std::string_view BaseName(std::string_view path) {
    path = WithoutTrailingSlashes(path);
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path == "/") return path;
    return path.substr(slash + 1);
}

std::string_view ParentFolder(std::string_view path) {
    path = WithoutTrailingSlashes(path);
    const auto slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    // Slashes in a row stand for one: "a//b" lies in "a".
    const auto end = path.find_last_not_of('/', slash);
    if (end == std::string_view::npos) return path.substr(0, 1);  // in the root, or the root itself
    return path.substr(0, end + 1);
}

}  // namespace tessik
