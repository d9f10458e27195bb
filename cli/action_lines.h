#pragma once
// The action lines of --dry-run and --itemize, a form for scripts: the kind
// of action, one blank, the path relative to the destination (a folder's
// ending in "/", "./" for the destination itself), control bytes written as
// \xNN. One line per action, in the order the run takes them.
#include <mutex>
#include <string>
#include <vector>

#include "engine/run_action.h"
#include "engine/run_report.h"

namespace tessik::cli {

// "copy a/b.txt", "mkdir a/", "delete old/" (no newline).
std::string FormatActionLine(const RunAction& action);

// The "skip" lines for what the scan passed over: special files and
// folders that could not be read, relative to `source`.
std::vector<std::string> PassedOverLines(const RunReport& report, const std::string& source);

// The totals after a dry run, one line each.
std::string FormatPlanTotals(const RunReport& report, bool withBackup);

// Keeps the lines the engine's copy thread records until the front end's
// own thread takes them for printing. Thread-safe.
class CActionLines : public IActionLog {
public:
    void Record(const RunAction& action) override;
    std::vector<std::string> Take();

private:
    std::mutex m_lock;                 // guards m_lines
    std::vector<std::string> m_lines;
};

}  // namespace tessik::cli
