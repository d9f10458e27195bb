/*
 * Makes a path absolute and free of links through realpath, which fails unless every component
 * exists.
 */
#include "platform/resolved_path.h"

#include <cstdlib>
#include <memory>

namespace tessik {

SysResult<std::string> ResolvedFolderPath(const std::string& path) {
    // Given no buffer, realpath mallocs one, hence std::free.
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return LastErrorStatus("resolve", path);
    return std::string(real.get());
}

}  // namespace tessik
