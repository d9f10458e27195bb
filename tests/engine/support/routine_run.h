#pragma once
// A run whose routines a test drives one at a time on its own thread, as
// the run's first worker would: a fresh Run of the test's options and its
// Worker, made again by Reset (new counters, new folder handles).
#include <memory>
#include <string>

#include "engine/run.h"
#include "engine/worker.h"

namespace tessik::test {

class RoutineRun {
public:
    explicit RoutineRun(IPrompt& prompt, const RunOptions& options = {}) : m_prompt(prompt) { Reset(options); }

    void Reset(const RunOptions& options) {
        m_pWorker.reset();
        m_pRun.reset();
        m_pRun = std::make_unique<Run>(m_prompt, options);
        m_pWorker = std::make_unique<Worker>(*m_pRun);
    }

    Run& run() { return *m_pRun; }
    Run* operator->() { return m_pRun.get(); }
    const Run* operator->() const { return m_pRun.get(); }
    Worker& worker() { return *m_pWorker; }

    int CopyOneFile(const std::string& source, const std::string& dest, DestHint hint = DestHint::Look) {
        return m_pRun->CopyOneFile(*m_pWorker, source, dest, hint);
    }
    int SyncDirectory(const std::string& source, const std::string& dest) {
        return m_pRun->SyncDirectory(*m_pWorker, source, dest);
    }
    int PurgeExtraneous(const std::string& source, const std::string& dest) {
        return m_pRun->PurgeExtraneous(*m_pWorker, source, dest);
    }
    int TidyFolder(const std::string& source, const std::string& dest) {
        return m_pRun->TidyFolder(*m_pWorker, source, dest);
    }
    int DeleteTree(const std::string& path, Run::Recording recording = Run::Recording::On) {
        return m_pRun->DeleteTree(*m_pWorker, path, recording);
    }
    SysStatus CopySecurity(const std::string& source, const std::string& dest) {
        return m_pRun->CopySecurity(*m_pWorker, source, dest);
    }
    int ScanTree(const std::string& source, const std::string& dest) { return m_pRun->ScanTree(source, dest); }
    int RunCopyQueue() { return m_pRun->RunCopyQueue(*m_pWorker); }

    // The run's own members a test reads or asks for most.
    void RequestStop() noexcept { m_pRun->RequestStop(); }
    bool IsStopped() const { return m_pRun->IsStopped(); }
    std::string DirText() const { return m_pRun->DirText(); }
    std::string FileText() const { return m_pRun->FileText(); }
    RunReport Report() const { return m_pRun->Report(); }
    ProgressSnapshot Progress() const { return m_pRun->Progress(); }
    bool AppendJob(const CopyJob& job) { return m_pRun->AppendJob(job); }
    bool TakeJob(CopyJob& job) { return m_pRun->TakeJob(job); }

private:
    IPrompt& m_prompt;
    std::unique_ptr<Run> m_pRun;
    std::unique_ptr<Worker> m_pWorker;
};

}  // namespace tessik::test
