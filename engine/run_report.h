#pragma once
// What a finished run leaves to tell the user, as one value.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plan_promise.h"
#include "run_action.h"

namespace tessik {

// A directory of the source that could not be listed, and why.
struct UnreadableDir {
    std::string m_strPath;
    int m_nError = 0;  // the system's error code
    bool operator==(const UnreadableDir&) const = default;
};

// A source entry that the destination cannot hold (a name its file system
// refuses or would alter, one it cannot tell from another, a file too large
// for it), passed over, and why.
struct RefusedEntry {
    std::string m_strPath;
    std::string m_strReason;
    bool operator==(const RefusedEntry&) const = default;
};

enum class RunEnd {
    Completed,  // the scan ended and the copy thread carried out every job
    Stopped,    // a stop request, an answer that ends the run, or a thread that did not start
};

struct RunReport {
    RunEnd m_end = RunEnd::Stopped;
    std::vector<UnreadableDir> m_unreadableDirs;
    // FIFOs, sockets and device nodes of the source, passed over unopened.
    std::vector<std::string> m_specialFiles;
    // Items the user passed over (Ignore or OK at a prompt).
    std::int32_t m_nPassedOver = 0;
    // The paths of the entries and folders passed over, where the engine
    // names them (a destination entry that could not be deleted or replaced,
    // a folder found to be a link, a source folder gone since the scan).
    std::vector<std::string> m_passedOverItems;
    // The entries among those passed over that the destination cannot hold,
    // with the reason (their paths are in m_passedOverItems too).
    std::vector<RefusedEntry> m_refusedEntries;
    // The run ended because the destination stopped answering (a drive
    // pulled, a share gone): nothing more was attempted on it.
    bool m_bDestGone = false;
    // What the run learned of the destination and tells once ("the
    // destination does not keep permission bits ...").
    std::vector<std::string> m_destNotes;
    // Content checks: the files whose content was compared, and the bytes
    // read from each side; the files found damaged (content differs while
    // size and time match) by the verify slice, with their destination
    // paths; and what the slice has to say of its record of dates (a
    // damaged record started afresh), empty when nothing.
    std::int32_t m_nContentCompared = 0;
    std::int64_t m_nBytesCompared = 0;
    std::vector<std::string> m_damagedFiles;
    std::string m_strCheckDatesNote;
    // Why a thread of the run could not be started; empty when both were.
    std::string m_strThreadError;
    // The counters, final once the run has finished.
    std::int32_t m_nChecked = 0;
    std::int32_t m_nToCopy = 0;
    std::int32_t m_nCopied = 0;
    // The sums of what the run planned (a preview) or did.
    ActionTotals m_totals;
    // The copy workers in use at the end (an automatic count as it last
    // stood), and an automatic count's value after each interval it measured.
    std::int32_t m_nWorkers = 0;
    std::vector<int> m_workerCounts;
    // What each of those intervals measured, for the bench's trace.
    struct WorkerInterval {
        int m_nCount = 0;           // the workers that took jobs in it
        double m_dSeconds = 0;      // its length
        std::int64_t m_nJobs = 0;   // the jobs finished in it
        std::int64_t m_nBytes = 0;  // the bytes copied in it
        double m_dRate = 0;         // the figure the controller was given
    };
    std::vector<WorkerInterval> m_workerIntervals;
    // A plan that went to its end: what the run carrying it out holds to
    // (RunOptions::m_pPlan). Null after a real run.
    std::shared_ptr<const PlanPromise> m_pPlan;

    // Whether anything was left undone: an item passed over, a folder not
    // read or a special file not copied.
    bool LeftSomethingOut() const {
        return m_nPassedOver > 0 || !m_unreadableDirs.empty() || !m_specialFiles.empty();
    }
};

}  // namespace tessik
