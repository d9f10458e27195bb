#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include "folder_check.h"
#include "message_text.h"
#include "mirror_engine.h"
#include "worker_tally.h"
#include "platform/file_ops.h"

namespace tessik {

CMirrorEngine::CMirrorEngine(IPrompt& prompt)
    : m_prompt(prompt),
      m_bReservedNames(PlatformReservesDeviceNames()) {}

CMirrorEngine::~CMirrorEngine() {
    // The threads use the run state and the events until they
    // end, so nothing of it may go before both are joined.
    RequestStop();
    JoinThreads();
    ReleaseFoldersOf(this);
}

void CMirrorEngine::ResetRunState(const RunOptions& options) {
    m_jobs.Clear();
    m_strSource = options.m_strSource;
    m_strDest = options.m_strDest;
    m_bDeleteExtra = options.m_bDeleteExtra ? 1 : 0;
    m_bCopySecurity = options.m_bCopySecurity ? 1 : 0;
    m_nStartPauseMillis = options.m_nStartPauseMillis;
    m_bPlanOnly = options.m_mode == RunMode::Plan;
    m_nDeletions = 0;
    m_pSourceRoot = options.m_pSourceRoot;
    m_nSourceRootError = 0;
    if (!m_pSourceRoot) {
        m_pSourceRoot = OpenSourceRoot(m_strSource);
        if (!m_pSourceRoot) m_nSourceRootError = LastSystemError();
    }
    // A run that carries out a plan deletes no more than the plan said it
    // would, with a margin for what changed meanwhile.
    m_pPlan = m_bPlanOnly ? nullptr : options.m_pPlan;
    m_nMaxDelete = options.m_nMaxDelete;
    m_bLimitFromPlan = false;
    if (m_pPlan) {
        const std::int64_t planned = m_pPlan->DeletionLimit();
        if (m_nMaxDelete < 0 || planned < m_nMaxDelete) {
            m_nMaxDelete = planned;
            m_bLimitFromPlan = true;
        }
    }
    m_planBuilder.Clear();
    m_movePlan.Reset(m_bPlanOnly && options.m_bDeleteExtra);
    m_strBackupDir = options.m_strBackupDir;
    m_backup.Reset(options.m_strBackupDir, m_strDest,
                   options.m_strBackupDir.empty() ? std::vector<std::string>()
                                                  : NamesBelow(options.m_strBackupBelowDest));
    m_pActionLog = options.m_pActionLog;
    if (m_bPlanOnly || m_strBackupDir.empty())
        m_journal.Off();
    else
        m_journal.Begin(m_strDest, [this] { return m_backup.Root(true); }, options.m_fnJournalOpened);
    m_nModifyWindow = options.m_nModifyWindow;
    m_pFilter = options.m_pFilter;
    m_bDeleteExcluded = options.m_bDeleteExcluded;
    m_givenCaps = options.m_destCaps;
    m_destCaps = {};
    m_destRoot.Close();
    m_bDestGone = false;
    {
        std::lock_guard lock(m_linkLock);
        m_linkGroups.clear();
        m_firstNames.clear();
    }
    m_bHasLinkGroups = false;
    m_bLinksNoted = false;
    m_nTimesCompared = 0;
    for (std::atomic<int>& count : m_nHoursShifted) count = 0;
    m_likeness = LikenessFor(m_destCaps, m_nModifyWindow);
    {
        std::lock_guard lock(m_totalsLock);
        m_totals = {};
    }
    // A plan is told in queue order to its log: one worker makes it.
    // A plan that lists its actions keeps one worker, so the list comes in
    // the order of the jobs; one that only sums them may share the work.
    m_nWorkers = m_bPlanOnly && options.m_pActionLog != nullptr ? 1 : WorkerCount(options.m_nJobs, options.m_strDest);
    m_bAutoWorkers = options.m_nJobs <= 0 && m_nWorkers > 1;
    m_nScanThreads = m_bAutoWorkers ? std::min(m_nWorkers, kAutoWorkerLimit) : m_nWorkers;
    m_nActiveWorkers = m_bAutoWorkers ? FirstAutomaticCount(options.m_strDest, m_nWorkers) : m_nWorkers;
    m_controller.reset();
    if (m_bAutoWorkers) m_controller.emplace(m_nActiveWorkers.load(), m_nWorkers);
    m_nJobsDone = 0;
    m_nTuneStartMicros = 0;
    m_workerCounts.clear();
    m_nFileShownBy = -1;
    {
        std::lock_guard lock(m_promptLock);
        m_bQuietAfterStop = false;
    }
    m_bDestMade = options.m_bDestMade;
    m_bSyncAtEnd = options.m_bSyncAtEnd;
    m_bFolderTimeWritten = false;
    m_nScanChecked = 0;
    m_nScanToCopy = 0;
    m_nScanBytes = 0;
    m_bCountStarted = false;
    m_bCountEnd = false;

    m_nTotalRange = kBarRangeIdle;
    m_nTotalPos = 0;
    m_nFileRange = kBarRangeIdle;
    m_nFilePos = 0;
    {
        std::lock_guard lock(m_statusLock);
        m_strDirText.clear();
        m_strFileText.clear();
    }

    m_nBytesTotal = 0;
    m_nBytesCopied = 0;
    m_nScale = 1;
    m_nCopyMicros = 0;
    m_nCopyTimedBytes = 0;
    m_nJobMicros = 0;
    m_nPromptMicros = 0;
    m_nCopyStartMicros = 0;
    m_nCopyEndMicros = 0;
    m_nFilesDone = 0;
    m_nChecked = 0;
    m_nToCopy = 0;
    m_nCopied = 0;
    m_nPassedOver = 0;
    m_bRanToEnd = false;
    {
        std::lock_guard lock(m_reportLock);
        m_unreadableDirs.clear();
        m_specialFiles.clear();
        m_passedOverItems.clear();
        m_passedOverFolders.clear();
        m_refusedEntries.clear();
        m_destNotes.clear();
        m_strThreadError.clear();
        m_pMadePlan.reset();
    }
    // The trees may have changed since the last run: no folder handle of a
    // worker outlives it. Numbered across engines, so no two runs share one.
    static std::atomic<std::uint64_t> s_nRuns{0};
    m_nRunSerial = ++s_nRuns;

    m_bStopped = 0;
    m_tStart = static_cast<TimeValue>(std::time(nullptr));
}

void CMirrorEngine::StartRun(const RunOptions& options) {
    JoinThreads();
    ResetRunState(options);
    StartScanThread();
    StartCopyThread();
}

bool CMirrorEngine::IsRunFinished() const {
    // A thread that was never started has nothing to wait for.
    const bool scanDone = !m_scanThread.joinable() || m_scanDone.IsSet();
    const bool copyDone = !m_copyThread.joinable() || m_copyDone.IsSet();
    return scanDone && copyDone;
}

bool CMirrorEngine::WaitForRunEnd(std::chrono::milliseconds timeout) const {
    // The copy thread ends first as a rule; the scanner sees the stop flag at
    // its next entry.
    if (m_copyThread.joinable() && !m_copyDone.IsSet())
        m_copyDone.WaitFor(timeout);
    else if (m_scanThread.joinable())
        m_scanDone.WaitFor(timeout);
    return IsRunFinished();
}

void CMirrorEngine::JoinThreads() {
    if (m_scanThread.joinable()) m_scanThread.join();
    if (m_copyThread.joinable()) m_copyThread.join();
}

bool CMirrorEngine::StartThread(std::thread& thread, void (CMirrorEngine::*body)(), const char* what) {
    if (thread.joinable()) thread.join();  // the previous run's thread has ended
    try {
        thread = std::thread(body, this);
        return true;
    } catch (const std::system_error& e) {
        // With no thread to signal the end, the run ends here and now.
        RequestStop();
        std::lock_guard lock(m_reportLock);
        if (m_strThreadError.empty())
            m_strThreadError = std::string("Can't start the ") + what + " thread: " + e.what();
        return false;
    }
}

ProgressSnapshot CMirrorEngine::Progress() {
    ProgressReading r;
    r.m_bStopped = m_bStopped != 0;
    r.m_bScanning = m_bScanning != 0;
    r.m_nBytesTotal = m_nBytesTotal;
    r.m_nBytesCopied = m_nBytesCopied;
    r.m_nScale = m_nScale;
    r.m_timing = Timing();
    r.m_tStart = m_tStart;
    r.m_tNow = static_cast<TimeValue>(std::time(nullptr));
    r.m_nChecked = m_nChecked;
    r.m_nToCopy = m_nToCopy;
    r.m_nCopied = m_nCopied;
    {
        // The file bar is read beside the texts, as the display has always
        // read the four of them together.
        std::lock_guard lock(m_statusLock);
        r.m_nFileRange = m_nFileRange;
        r.m_nFilePos = m_nFilePos;
        r.m_strDirText = m_strDirText;
        r.m_strFileText = m_strFileText;
    }
    // The running display keeps the overall bar's values; once the stop flag
    // is set, the run state stays as the run left it.
    if (!r.m_bStopped) {
        m_nTotalRange = TotalBarUnits(r.m_nBytesTotal, r.m_nScale);
        m_nTotalPos = TotalBarUnits(r.m_nBytesCopied, r.m_nScale);
    }
    return ComposeProgress(r);
}

RunReport CMirrorEngine::Report() const {
    RunReport report;
    report.m_end = m_bRanToEnd ? RunEnd::Completed : RunEnd::Stopped;
    report.m_nPassedOver = m_nPassedOver;
    report.m_nChecked = m_nChecked;
    report.m_nToCopy = m_nToCopy;
    report.m_nCopied = m_nCopied;
    {
        std::lock_guard lock(m_totalsLock);
        report.m_totals = m_totals;
    }
    std::lock_guard lock(m_reportLock);
    report.m_unreadableDirs = m_unreadableDirs;
    report.m_specialFiles = m_specialFiles;
    report.m_passedOverItems = m_passedOverItems;
    report.m_refusedEntries = m_refusedEntries;
    report.m_destNotes = m_destNotes;
    report.m_bDestGone = m_bDestGone;
    report.m_strThreadError = m_strThreadError;
    report.m_pPlan = m_pMadePlan;
    // Read once the copy thread has ended; worker 0 alone wrote them.
    report.m_nWorkers = m_bAutoWorkers && m_controller ? m_controller->Count() : m_nWorkers;
    report.m_workerCounts = m_workerCounts;
    // A thread that never ran cannot have carried the run to its end.
    if (!report.m_strThreadError.empty()) report.m_end = RunEnd::Stopped;
    return report;
}

std::string CMirrorEngine::DirText() const {
    std::lock_guard lock(m_statusLock);
    return m_strDirText;
}

std::string CMirrorEngine::FileText() const {
    std::lock_guard lock(m_statusLock);
    return m_strFileText;
}

PromptAnswer CMirrorEngine::Ask(const std::string& text, PromptButtons buttons) {
    // The wait for another worker's question counts as this worker's
    // prompt wait; the wall time of copying loses only the time a question
    // was open.
    const std::int64_t arrived = SteadyMicros();
    std::lock_guard lock(m_promptLock);
    const std::int64_t shown = SteadyMicros();
    PromptAnswer answer = StopAnswer(buttons);
    if (!m_bQuietAfterStop) {
        const bool stoppedBefore = m_bStopped != 0;
        // A path from deep in a tree can fill no message box usefully.
        answer = m_prompt.Ask(ShortenLongLines(text), buttons);
        // The stop answer (and an OK-only question) ends the run: every
        // worker stops now, before another question can be put. After a
        // stop the user hears of it once: one worker's cut file, or the
        // question answered with stop.
        const bool ends = answer == StopAnswer(buttons) || buttons == PromptButtons::Ok;
        if (ends) RequestStop();
        if (ends || stoppedBefore) m_bQuietAfterStop = true;
    }
    const std::int64_t answered = SteadyMicros();
    m_nPromptMicros += answered - shown;
    ThisThreadTally().m_nPromptMicros += answered - arrived;
    return answer;
}

CopyTiming CMirrorEngine::Timing() const {
    CopyTiming t;
    const std::int64_t start = m_nCopyStartMicros;
    if (start == 0) return t;
    const std::int64_t end = m_nCopyEndMicros;
    t.m_nWallMicros = std::max<std::int64_t>((end != 0 ? end : SteadyMicros()) - start - m_nPromptMicros, 0);
    t.m_nJobMicros = m_nJobMicros;
    t.m_nChunkMicros = m_nCopyMicros;
    t.m_nChunkBytes = m_nCopyTimedBytes;
    t.m_nFilesDone = m_nFilesDone;
    return t;
}

void CMirrorEngine::CountChunkTime(std::int64_t micros, std::uint64_t bytes) {
    // A small chunk's time is mostly the call, not its bytes: it counts as
    // the work of its file, so the bytes of a large file yet to come are not
    // reckoned at the small files' cost per byte.
    if (bytes >= kRateChunk) {
        m_nCopyMicros += micros;
        m_nCopyTimedBytes += static_cast<std::int64_t>(bytes);
    }
    m_nJobMicros += micros;
    ThisThreadTally().m_nChunkMicros += micros;
}

void CMirrorEngine::SetDirText(const std::string& text) {
    std::lock_guard lock(m_statusLock);
    m_strDirText = text;
}

void CMirrorEngine::SetFileText(const std::string& text) {
    std::lock_guard lock(m_statusLock);
    m_strFileText = text;
}

void CMirrorEngine::RecordUnreadableDir(const std::string& path, int error) {
    std::lock_guard lock(m_reportLock);
    m_unreadableDirs.push_back({path, error});
}

void CMirrorEngine::RecordSpecialFile(const std::string& path) {
    std::lock_guard lock(m_reportLock);
    m_specialFiles.push_back(path);
}

void CMirrorEngine::PauseAfterStart() const {
    if (m_nStartPauseMillis > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(m_nStartPauseMillis));
}

}  // namespace tessik
