// What becomes of an entry that a run deletes or replaces.
#include "mirror_engine.h"

namespace tessik {

int CMirrorEngine::DiscardEntry(const std::string& path) { return DeleteTree(path); }

int CMirrorEngine::DiscardOldCopy(const std::string& path) {
    return DeleteTree(path, Recording::Off);
}

}  // namespace tessik
