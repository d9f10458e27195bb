#pragma once
// How a run ended, as both windows tell it: the kind of ending, the end
// display (bars, counters, the remaining time cleared) and the end-of-run
// line under the buttons. Decided here once; each window only puts the
// result into its controls, in its own words where it has a translation.
//
// The rules, for every window:
// - The bars fill only for a run that went to its end; a run that was
//   stopped or ended by a failure leaves them where it stopped.
// - The counters never go down at the end: each shows the larger of the
//   final count and what the last running tick showed.
// - The remaining time is cleared at every end; the elapsed time and the
//   speed stay as the last tick left them.
// - The end-of-run line says how the run ended, the three counters, what was
//   deleted, moved to the backup folder and passed over, the bytes copied
//   and the elapsed time; it is cleared when the next "COPY" gets past its
//   empty-field check, a cancelled deletion question included.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/progress_snapshot.h"
#include "engine/run_report.h"

namespace tessik {

enum class RunEndKind {
    Finished,            // went to its end, nothing left out
    FinishedLeavingOut,  // went to its end, but passed over or could not read something
    StoppedByUser,       // "EXIT" (or closing) during the run
    EndedByFailure,      // an answer that ends the run, or a thread that did not start
};

// `stopAskedByUser`: the user asked for a stop while the run went. A run
// that reached its end before that stop took effect counts as finished.
RunEndKind KindOfRunEnd(const RunReport& report, bool stopAskedByUser);

// What the end-of-run line tells.
struct RunEndFacts {
    RunEndKind m_kind = RunEndKind::Finished;
    std::int64_t m_nChecked = 0;
    std::int64_t m_nToCopy = 0;
    std::int64_t m_nCopied = 0;
    std::int64_t m_nDeleted = 0;        // files, links and folders
    std::int64_t m_nMovedToBackup = 0;
    std::int64_t m_nMoved = 0;          // renamed at the destination instead of copied again
    std::int64_t m_nPassedOver = 0;     // at a question, and FIFOs, sockets and devices
    std::int64_t m_nBytesCopied = 0;
    std::int32_t m_nElapsedSeconds = 0;
    bool operator==(const RunEndFacts&) const = default;
};

// The facts of a finished run: `final` is the engine's progress once both
// threads have ended, `shown` what the last running tick showed (nothing
// before the first tick).
RunEndFacts FactsOfRunEnd(const RunReport& report, bool stopAskedByUser, const ProgressSnapshot& final,
                          const ProgressSnapshot* shown);

// The line's sentences, so that each window can put them in its own words.
struct RunEndPhrases {
    // "Finished", "Stopped by the user", ...
    std::function<std::string(RunEndKind)> m_fnHeading;
    // "20003 checked, 20003 to copy, 20003 copied"
    std::function<std::string(const RunEndFacts&)> m_fnCounts;
    // "91 deleted, 2 passed over, 629.1 MB copied in 1:03": what was
    // deleted, moved or passed over only where there was any.
    std::function<std::string(const RunEndFacts&)> m_fnWork;
    RunEndPhrases();
};

// Two lines: the heading with the counters, then the work done.
std::string RunEndLineText(const RunEndFacts& facts, const RunEndPhrases& phrases = {});

}  // namespace tessik
