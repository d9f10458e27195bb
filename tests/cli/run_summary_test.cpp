// The summary line before the closing counts: deletions, moves to the
// backup folder and entries passed over are told, with the bytes, the time
// and the copy workers in use.
#include <string>

#include <gtest/gtest.h>

#include "cli/run_summary.h"

namespace tessik::cli {
namespace {

TEST(RunSummaryTest, TellsWhatTheRunDid) {
    struct Case {
        const char* name;
        std::int64_t files, folders, moved, passedOver, specials, bytes;
        std::int32_t seconds;
        std::int32_t workers;  // in use at the end; 0: not known
        const char* line;
    };
    constexpr Case kCases[] = {
        {"nothing done", 0, 0, 0, 0, 0, 0, 0, 0,
         "deleted 0, moved to backup 0, passed over 0, copied 0 bytes (0 bytes) in 0:00"},
        {"a purge of files and folders", 88, 3, 0, 0, 0, 0, 2, 1,
         "deleted 91, moved to backup 0, passed over 0, copied 0 bytes (0 bytes) in 0:02 with 1 worker"},
        {"moved and passed over", 0, 0, 4, 2, 1, 659554304, 63, 6,
         "deleted 0, moved to backup 4, passed over 3, copied 659554304 bytes (629.0 MB) in 1:03 with 6 workers"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RunReport r;
        r.m_end = RunEnd::Completed;
        r.m_totals.m_nFilesToDelete = c.files;
        r.m_totals.m_nFoldersToDelete = c.folders;
        r.m_totals.m_nMovedToBackup = c.moved;
        r.m_nPassedOver = static_cast<std::int32_t>(c.passedOver);
        r.m_specialFiles.assign(static_cast<std::size_t>(c.specials), "/src/fifo");
        r.m_nWorkers = c.workers;
        EXPECT_EQ(RunSummaryLine(r, c.bytes, c.seconds), c.line);
    }
}

}  // namespace
}  // namespace tessik::cli
