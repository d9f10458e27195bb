#pragma once
// The action lines of --dry-run and --itemize, a form for scripts: the kind
// of action, one blank, the path relative to the destination (a folder's
// ending in "/", "./" for the destination itself), control bytes written as
// \xNN. One line per action, in the order the run takes them, or sorted by
// path for a dry run.
#include <functional>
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
    enum class Order {
        AsTaken,  // each line as soon as the run takes its action (--itemize)
        ByPath,   // all of them at the end, sorted by path (--dry-run)
    };
    // `recorded`, where given, is told on the recording thread after each
    // line that Take() can have at once (AsTaken), so that the printing
    // thread wakes for it.
    explicit CActionLines(Order order = Order::AsTaken, std::function<void()> recorded = {})
        : m_order(order), m_fnRecorded(std::move(recorded)) {}

    void Record(const RunAction& action) override;
    // The lines recorded since the last call; in ByPath order nothing until
    // End() has been called.
    std::vector<std::string> Take();
    // The run has ended: no more lines come.
    void End();

private:
    const Order m_order;
    const std::function<void()> m_fnRecorded;
    std::mutex m_lock;                 // guards the three members below
    std::vector<std::string> m_lines;
    std::vector<RunAction> m_held;     // ByPath: every action, until the end
    bool m_bEnded = false;
};

}  // namespace tessik::cli
