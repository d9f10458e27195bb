// What the copy workers keep about the run besides its jobs: each worker's
// folder handles aimed at the two roots, the folders passed over and the
// items named at the end of the run.
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mirror_engine.h"
#include "platform/file_ops.h"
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
// when the thread meets another, when the worker ends, or with the engine.
// They are kept in one list by thread rather than in a thread_local object:
// a thread_local with a destructor is destroyed at thread exit, which
// mingw-w64's emulated thread-local storage does after it has freed that
// storage (a heap fault in every Windows build).
struct WorkerFolders {
    std::thread::id thread;
    const CMirrorEngine* engine = nullptr;
    std::uint64_t run = 0;
    CFolderCursor source;
    CFolderCursor dest;
};

std::mutex g_foldersLock;  // guards g_folders; an entry itself is its thread's alone
std::vector<std::unique_ptr<WorkerFolders>> g_folders;

WorkerFolders& ThisThreadFolders(const CMirrorEngine* engine, std::uint64_t run) {
    const std::thread::id self = std::this_thread::get_id();
    WorkerFolders* found = nullptr;
    {
        std::lock_guard lock(g_foldersLock);
        for (const auto& entry : g_folders)
            if (entry->thread == self) found = entry.get();
        if (found == nullptr) {
            g_folders.push_back(std::make_unique<WorkerFolders>());
            found = g_folders.back().get();
            found->thread = self;
        }
    }
    WorkerFolders& folders = *found;
    if (folders.engine != engine || folders.run != run) {
        folders.source.CloseAll();
        folders.dest.CloseAll();
        folders.engine = engine;
        folders.run = run;
    }
    return folders;
}

// Takes the entries that `keep` says no out of the list; they are destroyed
// (their handles closed) outside the lock.
template <typename Keep>
void DropFolders(Keep keep) {
    std::vector<std::unique_ptr<WorkerFolders>> dropped;
    {
        std::lock_guard lock(g_foldersLock);
        for (auto& entry : g_folders)
            if (!keep(*entry)) dropped.push_back(std::move(entry));
        std::erase(g_folders, nullptr);
    }
}

}  // namespace

void CMirrorEngine::ReleaseThreadFolders() noexcept {
    const std::thread::id self = std::this_thread::get_id();
    DropFolders([self](const WorkerFolders& entry) { return entry.thread != self; });
}

void CMirrorEngine::ReleaseFoldersOf(const CMirrorEngine* engine) noexcept {
    DropFolders([engine](const WorkerFolders& entry) { return entry.engine != engine; });
}

CFolderCursor& CMirrorEngine::SourceCursor() {
    CFolderCursor& cursor = ThisThreadFolders(this, m_nRunSerial).source;
    cursor.SetRoot(m_strSource, m_pSourceRoot.get());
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

}  // namespace tessik
