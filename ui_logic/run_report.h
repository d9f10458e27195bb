#pragma once
// What the window tells at the end of a run: the folders that could not be
// read, with the system's reason, and the entries passed over unopened.
#include <string>
#include <vector>

#include "engine/mirror_engine.h"

namespace tessik {

// The report's sentences, so that each window can put them in its own
// words (a translation, the platform's names for what is passed over).
// `m_strMore` holds "%1" where the number of entries not listed goes.
struct ReportPhrases {
    std::string m_strUnreadable = "These folders could not be read; their contents were not mirrored:";
    std::string m_strPassedOver = "These FIFOs, sockets and devices were passed over; they are not copied:";
    std::string m_strMore = "\n\u2026 and %1 more";
};

// Each list names at most this many entries, then says how many more.
inline constexpr std::size_t kReportShown = 20;

// The text of the one message box at the end of a run, empty when the run
// left nothing to tell.
std::string RunReportText(const std::vector<UnreadableDir>& unreadable, const std::vector<std::string>& passedOver,
                          const ReportPhrases& phrases = {});

}  // namespace tessik
