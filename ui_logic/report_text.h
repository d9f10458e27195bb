#pragma once
// What the window tells at the end of a run: the folders that could not be
// read, with the system's reason, the entries passed over unopened, the
// entries the destination cannot hold, with the reason, the entries the user
// passed over at a question, and what the run learned of the destination
// (tessik-mirror prints the same, line by line).
#include <cstddef>
#include <functional>
#include <string>

#include "engine/run_report.h"

namespace tessik {

// The report's sentences, so that each window can put them in its own
// words (a translation, the platform's names for what is passed over).
struct ReportPhrases {
    std::string m_strUnreadable = "These folders could not be read; their contents were not mirrored:";
    std::string m_strSpecial = "These FIFOs, sockets and devices were passed over; they are not copied:";
    // Said of a new file that was never made as well as of an old entry
    // that stays: nothing was written to either.
    std::string m_strPassedOver = "These entries were passed over at a question; nothing was written to them:";
    std::string m_strRefused = "These entries were passed over because the destination cannot hold them:";
    std::string m_strDestNotes = "About the destination:";
    // The line after a list cut short, given how many entries it leaves out.
    std::function<std::string(std::size_t)> m_fnMore = [](std::size_t count) {
        return "\n\u2026 and " + std::to_string(count) + " more";
    };
};

// Each list names at most this many entries, then says how many more.
inline constexpr std::size_t kReportShown = 20;

// The text of the one message box at the end of a run, empty when the run
// left nothing to tell.
std::string RunReportText(const RunReport& report, const ReportPhrases& phrases = {});
// The same with every entry of every list, for a report longer than the box
// shows: the window offers it to scroll through and copy.
std::string WholeRunReportText(const RunReport& report, const ReportPhrases& phrases = {});

}  // namespace tessik
