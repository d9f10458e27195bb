#pragma once
// The mirror engine: the run state, the job queue, the scan thread and the
// copy thread, and the routines that carry out each job. It knows nothing of
// any user interface; it asks the user through an IPrompt.
//
// Threads: a front end (the "owner" thread) starts a run, reads the progress
// members at any time, asks for a stop by setting m_bStopped, and finishes a
// run once both end events are signalled. The scan thread writes the scan
// counters and totals; the copy thread writes the copy counters, the file
// bar and, under m_statusLock, the two status texts. Flags, counters and
// totals are atomics, so every read sees a whole value.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "job_queue.h"
#include "manual_reset_event.h"
#include "platform/file_status.h"
#include "platform/prompt.h"

namespace tessik {

// A directory of the source that could not be listed, and why.
struct UnreadableDir {
    std::string m_strPath;
    int m_nError = 0;
};

class CMirrorEngine {
public:
    static constexpr std::size_t kBufferSize = 0x800000;  // 8 MiB, one chunk
    static constexpr std::int64_t kScaleLimit = 0x7FFFFFF;
    static constexpr int kDefaultStartPauseMillis = 300;

    explicit CMirrorEngine(IPrompt& prompt);
    // Asks a running run to stop and waits for both threads.
    ~CMirrorEngine();
    CMirrorEngine(const CMirrorEngine&) = delete;
    CMirrorEngine& operator=(const CMirrorEngine&) = delete;

    // --- Starting and finishing a run (owner thread) ---------------------
    // Empties the queue and gives the run state its start-of-run values.
    void ResetRunState();
    // Resets, then starts the scan thread and the copy thread, each followed
    // by the start pause. m_strSource, m_strDest and the two options must be
    // set first. Only while no run is active (m_bStopped set, threads joined).
    void StartRun();
    void StartScanThread();
    void StartCopyThread();
    // True once both end events of the run are signalled (or no run started).
    bool IsRunFinished() const;
    // Joins both threads; call once IsRunFinished() holds.
    void JoinThreads();

    // What the run left for the user, read after it finished.
    std::vector<UnreadableDir> UnreadableDirs() const;
    // FIFOs, sockets and device nodes of the source, passed over unopened.
    std::vector<std::string> SpecialFiles() const;
    bool RanToEnd() const { return m_bRanToEnd.load(); }
    // A thread that could not be started, empty when both were.
    std::string ThreadStartError() const;

    // --- Jobs ---------------------------------------------------------------
    void AppendJob(const CopyJob& job) { m_jobs.AppendJob(job); }
    bool TakeJob(CopyJob& job) { return m_jobs.TakeJob(job); }

    // --- Scanner (scan thread) ----------------------------------------------
    void ScanThreadProc();
    int ScanTree(const std::string& source, const std::string& dest);
    static int IsReservedName(const std::string& name);

    // --- Copy worker (copy thread) ----------------------------------------
    void CopyThreadProc();
    int RunCopyQueue();

    // --- Job routines (copy thread): nonzero goes on, zero ends the run ---
    int CopyOneFile(const std::string& source, const std::string& dest);
    int SyncDirectory(const std::string& source, const std::string& dest);
    int PurgeExtraneous(const std::string& source, const std::string& dest);
    int DeleteTree(const std::string& path);
    int CopySecurity(const std::string& source, const std::string& dest);

    // --- Run state ---------------------------------------------------------
    std::atomic<std::int32_t> m_nTotalRange{10};  // written by the owner's display only
    std::atomic<std::int32_t> m_nTotalPos{0};
    std::string m_strDirText;                      // guarded by m_statusLock
    std::atomic<std::int32_t> m_nFileRange{10};
    std::atomic<std::int32_t> m_nFilePos{0};
    std::string m_strFileText;                     // guarded by m_statusLock
    std::atomic<std::int32_t> m_bStopped{1};
    ManualResetEvent m_scanDone;
    ManualResetEvent m_copyDone;
    mutable std::mutex m_statusLock;  // guards m_strDirText and m_strFileText

    std::string m_strSource;  // set by the owner before a run starts
    std::string m_strDest;
    std::unique_ptr<unsigned char[]> m_pBuffer;  // the 8 MiB copy buffer, allocated once

    JobQueue m_jobs;
    std::atomic<std::int32_t> m_bScanning{0};
    std::atomic<std::int64_t> m_nBytesTotal{0};
    std::atomic<std::int64_t> m_nBytesCopied{0};
    std::atomic<std::int64_t> m_nScale{1};
    std::atomic<std::int32_t> m_nCopyMillis{0};
    std::atomic<std::uint32_t> m_nBytesPerSec{0};
    std::atomic<TimeValue> m_tStart{0};
    std::atomic<std::int32_t> m_nChecked{0};
    std::atomic<std::int32_t> m_nToCopy{0};
    std::atomic<std::int32_t> m_nCopied{0};
    std::atomic<std::int32_t> m_bDeleteExtra{0};   // set by the owner before a run starts
    std::atomic<std::int32_t> m_bCopySecurity{0};

    // Items the user passed over (Ignore or OK at a prompt) during the run.
    std::atomic<std::int32_t> m_nPassedOver{0};
    // The pause after each thread start; a front end may set it to zero.
    int m_nStartPauseMillis = kDefaultStartPauseMillis;

    // Snapshot of the two status texts, taken under m_statusLock.
    std::string DirText() const;
    std::string FileText() const;

private:
    PromptAnswer Ask(const std::string& text, PromptButtons buttons);
    void SetDirText(const std::string& text);
    void SetFileText(const std::string& text);
    void RecordUnreadableDir(const std::string& path, int error);
    void RecordSpecialFile(const std::string& path);
    void PauseAfterStart() const;
    // Starts `body` on `thread`; on failure ends the run and records why.
    bool StartThread(std::thread& thread, void (CMirrorEngine::*body)(), const char* what);

    IPrompt& m_prompt;
    const bool m_bReservedNames;  // whether the platform reserves device names
    std::thread m_scanThread;
    std::thread m_copyThread;
    std::atomic<bool> m_bRanToEnd{false};
    mutable std::mutex m_reportLock;                 // guards the three members below
    std::vector<UnreadableDir> m_unreadableDirs;
    std::vector<std::string> m_specialFiles;
    std::string m_strThreadError;
};

}  // namespace tessik
