#include <algorithm>
#include <chrono>
#include <ctime>
#include <system_error>

#include "folder_check.h"
#include "message_text.h"
#include "run.h"
#include "worker_tally.h"
#include "platform/file_ops.h"
#include "platform/last_error.h"

namespace tessik {

Run::Run(IPrompt& prompt, const RunOptions& options, std::function<void()> threadEnded)
    : m_strSource(options.m_strSource),
      m_strDest(options.m_strDest),
      m_bDestMade(options.m_bDestMade),
      m_bSyncAtEnd(options.m_bSyncAtEnd),
      m_nStartPauseMillis(options.m_nStartPauseMillis),
      m_strBackupDir(options.m_strBackupDir),
      m_nMaxDelete(options.m_nMaxDelete),
      m_pSourceRoot(options.m_pSourceRoot),
      m_pDestRoot(options.m_pDestRoot),
      m_bPlanOnly(options.m_mode == RunMode::Plan),
      m_pActionLog(options.m_pActionLog),
      m_prompt(prompt),
      m_bReservedNames(PlatformReservesDeviceNames()),
      m_nModifyWindow(options.m_nModifyWindow),
      m_givenCaps(options.m_destCaps) {
    if (options.m_nJobWindow > 0) m_jobs.SetWindow(options.m_nJobWindow);
    m_scanDone.SetObserver(threadEnded);
    m_copyDone.SetObserver(std::move(threadEnded));
    m_bDeleteExtra = options.m_bDeleteExtra ? 1 : 0;
    m_bCopySecurity = options.m_bCopySecurity ? 1 : 0;
    if (!m_pSourceRoot) {
        const SysResult<std::shared_ptr<const CFolder>> opened = OpenRootOnce(m_strSource);
        m_pSourceRoot = opened.value_or(nullptr);
        m_nSourceRootError = opened.code();
    }
    if (!m_pDestRoot) m_pDestRoot = OpenRootOnce(m_strDest).value_or(nullptr);
    // A run that carries out a plan deletes no more than the plan said it
    // would, with a margin for what changed meanwhile.
    m_pPlan = m_bPlanOnly ? nullptr : options.m_pPlan;
    if (m_pPlan && m_pPlan->m_bLimitsDeletions) {
        const std::int64_t planned = m_pPlan->DeletionLimit();
        if (m_nMaxDelete < 0 || planned < m_nMaxDelete) {
            m_nMaxDelete = planned;
            m_bLimitFromPlan = true;
        }
    }
    m_movePlan.Reset(m_bPlanOnly && options.m_bDeleteExtra);
    m_backup.Reset(options.m_strBackupDir, m_strDest,
                   options.m_strBackupDir.empty() ? std::vector<std::string>()
                                                  : NamesBelow(options.m_strBackupBelowDest),
                   m_pDestRoot);
    if (m_bPlanOnly || m_strBackupDir.empty())
        m_journal.Off();
    else
        m_journal.Begin(m_strDest, [this] { return m_backup.Root(true); }, options.m_fnJournalOpened, m_pDestRoot);
    ResetContentChecks(options);
    m_fnTemporaryMadeForTest = options.m_fnTemporaryMade;
    m_pFilter = options.m_pFilter;
    m_bDeleteExcluded = options.m_bDeleteExcluded;
    m_bTimeShiftOk = options.m_bTimeShiftOk;
    m_likeness = LikenessFor(m_destCaps, m_nModifyWindow);
    m_likeness.m_bWholeHourShifts = m_bTimeShiftOk;
    // A plan is told in queue order to its log: one worker makes it.
    // A plan that lists its actions keeps one worker, so the list comes in
    // the order of the jobs; one that only sums them may share the work.
    m_nWorkers = m_bPlanOnly && options.m_pActionLog != nullptr ? 1 : WorkerCount(options.m_nJobs, options.m_strDest);
    m_bAutoWorkers = options.m_nJobs <= 0 && m_nWorkers > 1;
    m_nScanThreads = m_bAutoWorkers ? std::min(m_nWorkers, kAutoWorkerLimit) : m_nWorkers;
    m_nActiveWorkers = m_bAutoWorkers ? FirstAutomaticCount(options.m_strDest, m_nWorkers) : m_nWorkers;
    if (m_bAutoWorkers) m_controller.emplace(m_nActiveWorkers.load(), m_nWorkers);
    m_tStart = static_cast<TimeValue>(std::time(nullptr));
}

Run::~Run() {
    // The threads use the run state and the events until they end, so
    // nothing of it may go before every one is joined.
    RequestStop();
    JoinThreads();
    if (m_countThread.joinable()) m_countThread.join();
}

void Run::Start() {
    StartScanThread();
    StartCopyThread();
}

bool Run::IsRunFinished() const {
    // A thread that was never started has nothing to wait for.
    const bool scanDone = !m_scanThread.joinable() || m_scanDone.IsSet();
    const bool copyDone = !m_copyThread.joinable() || m_copyDone.IsSet();
    return scanDone && copyDone;
}

bool Run::WaitForRunEnd(std::chrono::milliseconds timeout) const {
    // Both threads within the one timeout: the copy thread ends first as a
    // rule, and after a stop the scanner ends at its next entry.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto left = [&] {
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()),
                        std::chrono::milliseconds(0));
    };
    if (m_copyThread.joinable()) m_copyDone.WaitFor(left());
    if (m_scanThread.joinable()) m_scanDone.WaitFor(left());
    return IsRunFinished();
}

void Run::JoinThreads() {
    if (m_scanThread.joinable()) m_scanThread.join();
    if (m_copyThread.joinable()) m_copyThread.join();
}

bool Run::OpenDestRoot(CFolder& folder) const {
    return m_pDestRoot ? folder.OpenSame(*m_pDestRoot).ok() : folder.OpenRoot(m_strDest).ok();
}

bool Run::StartThread(std::thread& thread, void (Run::*body)(), const char* what) {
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

ProgressSnapshot Run::Progress() const {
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
    // The history of readings that prices the time left is the owner's
    // alone: only the owner thread takes snapshots.
    return ComposeProgress(r, m_remaining.Estimate(r));
}

RunReport Run::Report() const {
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
    ReportContentChecks(report);
    report.m_pPlan = m_pMadePlan;
    // Read once the copy thread has ended; worker 0 alone wrote them.
    report.m_nWorkers = m_bAutoWorkers && m_controller ? m_controller->Count() : m_nWorkers;
    report.m_workerCounts = m_workerCounts;
    report.m_workerIntervals = m_workerIntervals;
    // A thread that never ran cannot have carried the run to its end.
    if (!report.m_strThreadError.empty()) report.m_end = RunEnd::Stopped;
    return report;
}

std::string Run::DirText() const {
    std::lock_guard lock(m_statusLock);
    return m_strDirText;
}

std::string Run::FileText() const {
    std::lock_guard lock(m_statusLock);
    return m_strFileText;
}

PromptAnswer Run::Ask(Worker& worker, Question question) {
    const PromptButtons buttons = question.m_buttons;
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
        question.m_strText = ShortenLongLines(question.m_strText);
        answer = m_prompt.Ask(question);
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
    worker.Tally().m_nPromptMicros += answered - arrived;
    AdvanceJobClock(worker, answered - arrived);
    return answer;
}

CopyTiming Run::Timing() const {
    CopyTiming t;
    const std::int64_t start = m_nCopyStartMicros;
    if (start == 0) return t;
    const std::int64_t end = m_nCopyEndMicros;
    const std::int64_t now = SteadyMicros();
    t.m_nWallMicros = std::max<std::int64_t>((end != 0 ? end : now) - start - m_nPromptMicros, 0);
    t.m_nJobMicros = m_nJobMicros;
    t.m_nChunkMicros = m_nCopyMicros;
    t.m_nChunkBytes = m_nCopyTimedBytes;
    t.m_nSmallChunkMicros = m_nSmallCopyMicros;
    t.m_nSmallChunks = m_nSmallCopies;
    t.m_nSmallChunkBytes = m_nSmallCopyBytes;
    t.m_fSmallChunkBytesSquared = m_fSmallCopyBytesSquared;
    t.m_fSmallChunkBytesMicros = m_fSmallCopyBytesMicros;
    t.m_nFilesDone = m_nFilesDone;
    t.m_nLargeCopies = m_nLargeCopies;
    if (end == 0) {
        for (const std::atomic<std::int64_t>& since : m_uncountedSince) {
            const std::int64_t from = since.load();
            if (from != 0) t.m_nJobMicrosInProgress += std::max<std::int64_t>(now - from, 0);
        }
    }
    return t;
}

void Run::StartJobClock(const Worker& worker, std::int64_t started) {
    m_uncountedSince[static_cast<std::size_t>(worker.Number())] = started;
}

void Run::StopJobClock(const Worker& worker) { m_uncountedSince[static_cast<std::size_t>(worker.Number())] = 0; }

void Run::AdvanceJobClock(const Worker& worker, std::int64_t micros) {
    std::atomic<std::int64_t>& since = m_uncountedSince[static_cast<std::size_t>(worker.Number())];
    if (since.load() != 0) since += micros;
}

Run::LargeCopyMark::LargeCopyMark(Run& run, std::uint64_t length) : m_pRun(length >= kRateChunk ? &run : nullptr) {
    if (m_pRun != nullptr) m_pRun->CountLargeCopy(1);
}

Run::LargeCopyMark::~LargeCopyMark() {
    if (m_pRun != nullptr) m_pRun->CountLargeCopy(-1);
}

void Run::CountChunkTime(Worker& worker, std::int64_t micros, std::uint64_t bytes) {
    // A small chunk's time is much of it the call, not its bytes: it is
    // kept apart, so that the bytes of a large file yet to come are not
    // reckoned at the small files' cost per byte, nor a file's opening and
    // finishing at the cost of its bytes.
    if (bytes >= kRateChunk) {
        m_nCopyMicros += micros;
        m_nCopyTimedBytes += static_cast<std::int64_t>(bytes);
    } else {
        m_nSmallCopyMicros += micros;
        const auto size = static_cast<double>(bytes);
        m_nSmallCopies += 1;
        m_nSmallCopyBytes += static_cast<std::int64_t>(bytes);
        m_fSmallCopyBytesSquared += size * size;
        m_fSmallCopyBytesMicros += size * static_cast<double>(micros);
    }
    m_nJobMicros += micros;
    AdvanceJobClock(worker, micros);
    worker.Tally().m_nChunkMicros += micros;
}

void Run::SetDirText(const std::string& text) {
    std::lock_guard lock(m_statusLock);
    m_strDirText = text;
}

void Run::SetFileText(const std::string& text) {
    std::lock_guard lock(m_statusLock);
    m_strFileText = text;
}

void Run::RecordUnreadableDir(const std::string& path, int error) {
    std::lock_guard lock(m_reportLock);
    m_unreadableDirs.push_back({path, error});
}

void Run::RecordSpecialFile(const std::string& path) {
    std::lock_guard lock(m_reportLock);
    m_specialFiles.push_back(path);
}

void Run::PauseAfterStart() {
    if (m_nStartPauseMillis <= 0) return;
    // A stop ends the pause (WakeEveryWait wakes the gates' waiters).
    std::unique_lock lock(m_gateLock);
    m_gateOpened.wait_for(lock, std::chrono::milliseconds(m_nStartPauseMillis), [this] { return m_bStopped != 0; });
}

}  // namespace tessik
