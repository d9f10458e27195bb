// The folders and items the run passed over, named at the end of the run; a
// folder passed over takes everything below it along.
#include <mutex>

#include "run.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

// True when `path` is `folder` or lies below it.
bool IsAtOrBelow(const std::string& path, const std::string& folder) {
    if (path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || IsPathSeparator(path[folder.size()]) ||
           (!folder.empty() && IsPathSeparator(folder.back()));
}

}  // namespace

bool Run::InPassedOverFolder(const std::string& sourcePath, const std::string& destPath) const {
    std::lock_guard lock(m_reportLock);
    for (const std::string& folder : m_passedOverFolders)
        if (IsAtOrBelow(sourcePath, folder) || IsAtOrBelow(destPath, folder)) return true;
    return false;
}

void Run::PassOverFolder(const std::string& path) {
    {
        std::lock_guard lock(m_reportLock);
        m_passedOverFolders.push_back(path);
    }
    RecordPassedOver(path);
}

void Run::RecordPassedOver(const std::string& path) {
    ++m_nPassedOver;
    std::lock_guard lock(m_reportLock);
    m_passedOverItems.push_back(path);
}

}  // namespace tessik
