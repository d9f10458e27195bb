#include <chrono>
#include <ctime>
#include <system_error>

#include "mirror_engine.h"
#include "platform/file_ops.h"

namespace tessik {

CMirrorEngine::CMirrorEngine(IPrompt& prompt)
    : m_pBuffer(new unsigned char[kBufferSize]),
      m_prompt(prompt),
      m_bReservedNames(PlatformReservesDeviceNames()) {}

CMirrorEngine::~CMirrorEngine() {
    // The threads use the run state, the buffer and the events until they
    // end, so nothing of it may go before both are joined.
    m_bStopped = 1;
    JoinThreads();
}

void CMirrorEngine::ResetRunState() {
    m_jobs.Clear();

    m_nTotalRange = 32;
    m_nTotalPos = 0;
    m_nFileRange = 32;
    m_nFilePos = 0;
    {
        std::lock_guard lock(m_statusLock);
        m_strDirText.clear();
        m_strFileText.clear();
    }

    m_nBytesTotal = 0;
    m_nBytesCopied = 0;
    m_nScale = 1;
    m_nBytesPerSec = 0;
    m_nCopyMillis = 0;
    m_nChecked = 0;
    m_nToCopy = 0;
    m_nCopied = 0;
    m_nPassedOver = 0;
    m_bRanToEnd = false;
    {
        std::lock_guard lock(m_reportLock);
        m_unreadableDirs.clear();
        m_specialFiles.clear();
        m_strThreadError.clear();
    }

    m_bStopped = 0;
    m_tStart = static_cast<TimeValue>(std::time(nullptr));
}

void CMirrorEngine::StartRun() {
    JoinThreads();
    ResetRunState();
    StartScanThread();
    StartCopyThread();
}

bool CMirrorEngine::IsRunFinished() const {
    // A thread that was never started has nothing to wait for.
    const bool scanDone = !m_scanThread.joinable() || m_scanDone.IsSet();
    const bool copyDone = !m_copyThread.joinable() || m_copyDone.IsSet();
    return scanDone && copyDone;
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
        m_bStopped = 1;
        std::lock_guard lock(m_reportLock);
        if (m_strThreadError.empty())
            m_strThreadError = std::string("Can't start the ") + what + " thread: " + e.what();
        return false;
    }
}

std::vector<UnreadableDir> CMirrorEngine::UnreadableDirs() const {
    std::lock_guard lock(m_reportLock);
    return m_unreadableDirs;
}

std::vector<std::string> CMirrorEngine::SpecialFiles() const {
    std::lock_guard lock(m_reportLock);
    return m_specialFiles;
}

std::string CMirrorEngine::ThreadStartError() const {
    std::lock_guard lock(m_reportLock);
    return m_strThreadError;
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
    return m_prompt.Ask(text, buttons);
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
