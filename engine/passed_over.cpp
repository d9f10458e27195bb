// What the copy workers keep about the run besides its jobs: each worker's
// folder handles aimed at the two roots, the folders passed over, the items
// named at the end of the run, and the temporaries' names.
#include "mirror_engine.h"
#include "temporary_name.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

// True when `path` is `folder` or lies below it.
bool IsAtOrBelow(const std::string& path, const std::string& folder) {
    if (path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || IsPathSeparator(path[folder.size()]) ||
           (!folder.empty() && IsPathSeparator(folder.back()));
}

// Each worker thread keeps its own handles: a folder handle is used by one
// thread at a time. They belong to one run of one engine and are closed
// when the thread meets another, or when the worker ends. They live on the
// heap behind a plain thread_local pointer: a thread_local object with a
// destructor is destroyed at thread exit, which mingw-w64's emulated
// thread-local storage does after it has freed that storage (a heap fault
// in every Windows build).
struct WorkerFolders {
    const CMirrorEngine* engine = nullptr;
    std::uint64_t run = 0;
    CFolderCursor source;
    CFolderCursor dest;
};

thread_local WorkerFolders* t_folders = nullptr;

WorkerFolders& ThisThreadFolders(const CMirrorEngine* engine, std::uint64_t run) {
    if (t_folders == nullptr) t_folders = new WorkerFolders;
    WorkerFolders& folders = *t_folders;
    if (folders.engine != engine || folders.run != run) {
        folders.source.CloseAll();
        folders.dest.CloseAll();
        folders.engine = engine;
        folders.run = run;
    }
    return folders;
}

}  // namespace

void CMirrorEngine::ReleaseThreadFolders() noexcept {
    delete t_folders;
    t_folders = nullptr;
}

CFolderCursor& CMirrorEngine::SourceCursor() {
    CFolderCursor& cursor = ThisThreadFolders(this, m_nRunSerial).source;
    cursor.SetRoot(m_strSource);
    return cursor;
}

CFolderCursor& CMirrorEngine::DestCursor() {
    CFolderCursor& cursor = ThisThreadFolders(this, m_nRunSerial).dest;
    cursor.SetRoot(m_strDest);
    return cursor;
}

bool CMirrorEngine::InPassedOverFolder(const std::string& sourcePath, const std::string& destPath) const {
    std::lock_guard lock(m_reportLock);
    for (const std::string& folder : m_passedOverFolders)
        if (IsAtOrBelow(sourcePath, folder) || IsAtOrBelow(destPath, folder)) return true;
    return false;
}

void CMirrorEngine::PassOverFolder(const std::string& path) {
    {
        std::lock_guard lock(m_reportLock);
        m_passedOverFolders.push_back(path);
    }
    RecordPassedOver(path);
}

void CMirrorEngine::RecordPassedOver(const std::string& path) {
    ++m_nPassedOver;
    std::lock_guard lock(m_reportLock);
    m_passedOverItems.push_back(path);
}

std::string CMirrorEngine::NextTemporaryName() { return MakeTemporaryName(++m_nTemporarySalt); }

}  // namespace tessik
