#include "platform/resolved_path.h"

#include <cstdlib>
#include <memory>

namespace tessik {

std::string ResolvedFolderPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace tessik
