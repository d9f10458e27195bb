// The scan thread: walks the source tree depth first and queues the work.
#include <cerrno>
#include <cstring>

#include "mirror_engine.h"
#include "up_to_date.h"
#include "platform/file_exception.h"
#include "platform/file_find.h"
#include "platform/file_ops.h"

namespace tessik {
namespace {

constexpr const char* kReservedNames[] = {
    "CON", "PRN", "AUX", "CLOCK$", "NUL", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4",
};

// A directory whose name begins with this marker is mirrored as a folder but
// never listed: it holds a disc image tree that is kept as it is.
constexpr char kDvdPrefix[] = "[DVD]";

bool EqualsIgnoringAsciiCase(const std::string& name, const char* reserved) {
    const std::size_t length = std::strlen(reserved);
    if (name.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char a = static_cast<unsigned char>(name[i]);
        unsigned char b = static_cast<unsigned char>(reserved[i]);
        if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

}  // namespace

void CMirrorEngine::StartScanThread() {
    // Set before the thread exists, so a worker that finds the queue empty
    // before the first append waits instead of ending.
    m_bScanning = 1;
    m_scanDone.Reset();
    if (!StartThread(m_scanThread, &CMirrorEngine::ScanThreadProc, "scan")) {
        m_bScanning = 0;
        m_scanDone.Set();
    }
    PauseAfterStart();
}

void CMirrorEngine::ScanThreadProc() {
    // A destination folder that does not exist yet is made first, as cp and
    // rsync do; something else standing at its path is never replaced. The
    // source is named through "." so that a source given as a link to a
    // folder lends the folder's attributes, not the link's.
    const std::string sourceFolder = JoinPath(m_strSource, ".");
    FileStatus status;
    if (GetFileStatus(sourceFolder, status) && status.IsDirectory() &&
        !GetFileStatus(m_strDest, status) && LastSystemError() == ENOENT)
        AppendJob({JobMakeDir, sourceFolder, m_strDest});
    ScanTree(m_strSource, m_strDest);
    // Cleared after the last append and before the end event, so a worker
    // that sees it cleared also sees every job.
    m_bScanning = 0;
    m_jobs.WakeWaiters();  // a worker waiting on the empty queue ends now, not at its next poll
    m_scanDone.Set();
}

int CMirrorEngine::IsReservedName(const std::string& name) {
    for (const char* reserved : kReservedNames)
        if (EqualsIgnoringAsciiCase(name, reserved)) return 1;
    return 0;
}

int CMirrorEngine::ScanTree(const std::string& source, const std::string& dest) {
    CFileFind find;
    bool more = find.FindFile(source);
    if (!more) {
        // Recorded for the end of the run; the scan goes on with the rest of
        // the tree, so one unreadable folder does not leave everything after
        // it unmirrored.
        RecordUnreadableDir(source, find.Error() != 0 ? find.Error() : ENOENT);
        return 0;
    }
    AppendJob({JobEnterDir, source, dest});

    while (m_bStopped == 0 && more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        if (find.MatchesMask(kAttrTemporary)) continue;
        const std::string name = find.GetFileName();
        if (m_bReservedNames && IsReservedName(name)) continue;

        const EntryKind kind = find.Kind();
        const std::string s = JoinPath(source, name);
        // FIFOs, sockets and devices are never opened (reading a FIFO would
        // block the copy thread for ever); the user is told at the end.
        if (kind == EntryKind::Special) {
            RecordSpecialFile(s);
            continue;
        }

        const std::string d = JoinPath(dest, name);
        FileStatus destStatus;

        if (kind == EntryKind::Directory) {
            if (!GetFileStatus(d, destStatus) || !destStatus.IsDirectory())
                AppendJob({JobMakeDir, s, d});
            if (name.compare(0, sizeof kDvdPrefix - 1, kDvdPrefix) != 0) ScanTree(s, d);
            continue;
        }

        ++m_nChecked;
        const TimeValue sourceTime = find.GetLastWriteTime();
        const std::uint64_t length = find.GetLength();
        if (GetFileStatus(d, destStatus) && IsUpToDate(kind, length, sourceTime, destStatus)) continue;

        AppendJob({JobCopyFile, s, d});
        // A link's target text is not counted: no bytes of it pass the copy loop.
        if (kind == EntryKind::File) {
            const std::int64_t total = m_nBytesTotal += static_cast<std::int64_t>(length);
            std::int64_t scale = m_nScale;
            while (total / scale >= kScaleLimit) scale *= 2;
            m_nScale = scale;
        }
        ++m_nToCopy;
    }

    if (m_bStopped == 0 && find.Error() != 0) RecordUnreadableDir(source, find.Error());
    return 1;
}

}  // namespace tessik
