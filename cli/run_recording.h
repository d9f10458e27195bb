#pragma once
// The record of one run of tessik-mirror (engine/run_record.h): opened as
// the run starts, in the user's runs folder and in the --log-file, unless
// the run is a dry run or asked for none. A record that cannot be written
// is told once on standard error; the run goes on.
#include <memory>

#include "engine/run_options.h"
#include "engine/run_record.h"
#include "options.h"
#include "terminal.h"

namespace tessik::cli {

class CRunRecording {
public:
    CRunRecording(const Options& options, const RunOptions& run, CTerminal& terminal);
    // Told every action; null when the run keeps no record.
    IActionLog* Log() { return m_record.get(); }
    // Writes the end of the record (once).
    void Finish(const RunReport& report, const ProgressSnapshot& final, bool stopAsked);

private:
    void TellWarning();

    CTerminal& m_terminal;
    std::unique_ptr<CRunRecord> m_record;
};

}  // namespace tessik::cli
