// The scan threads of one run: the scan thread lists the top folder and the
// helpers take the subtrees it (or another helper) offers while they wait.
#include <system_error>
#include <thread>
#include <vector>

#include "run.h"
#include "scan_pool.h"

namespace tessik {

void Run::ScanInParallel(ScanTask& top) {
    auto scan = [this](ScanTask& task) {
        ScanFolder(task.m_source, task.m_dest.IsOpen() ? &task.m_dest : nullptr, task.m_strSource, task.m_strDest,
                   task.m_pFolder);
    };
    if (m_nScanThreads <= 1) {
        scan(top);
        return;
    }
    ScanPool& pool = m_scanPool;
    pool.Reset();
    auto stopped = [this] { return m_bStopped != 0; };
    pool.Begin();
    m_pScanPool = &pool;
    std::vector<std::thread> helpers;
    for (int i = 1; i < m_nScanThreads; ++i) {
        try {
            helpers.emplace_back([&pool, &scan, &stopped] {
                pool.Begin();
                ScanTask task;
                while (pool.Next(task, stopped)) {
                    scan(task);
                    task = ScanTask{};  // closes its folders
                }
            });
        } catch (const std::system_error&) {
            break;  // fewer helpers: this thread scans more itself
        }
    }
    scan(top);
    ScanTask task;
    while (pool.Next(task, stopped)) {
        scan(task);
        task = ScanTask{};
    }
    for (std::thread& helper : helpers) helper.join();
    m_pScanPool = nullptr;
}

}  // namespace tessik
