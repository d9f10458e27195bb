/*
 * Keeps at most one record for a run: the constructor decides whether and where it is written and
 * opens it, Finish ends it with the run's report, and both then pass on any warning the record
 * holds.
 */
#include "run_recording.h"

#include "program_name.h"

namespace tessik::cli {

CRunRecording::CRunRecording(const Options& options, const RunOptions& run, CTerminal& terminal)
    : m_terminal(terminal) {
    if (options.dryRun) return;
    RecordSettings settings;
    if (!options.noRecord) {
        settings.m_strRunsFolder = DefaultRunsFolder();
        if (settings.m_strRunsFolder.empty())
            m_terminal.PrintLines(std::string(kProgramName) +
                                  ": no record of this run is kept: neither XDG_STATE_HOME nor HOME names a folder");
    }
    settings.m_strExtraTextPath = options.logFile;
    // Nowhere to write means no record: m_record stays null, Log() returns null and Finish does
    // nothing. With noRecord set, a logFile alone still gets past this test.
    if (settings.m_strRunsFolder.empty() && settings.m_strExtraTextPath.empty()) return;
    m_record = CRunRecord::Open(settings, std::string(kProgramName) + " " + kVersion, run.m_strSource,
                                run.m_strDest, RecordOptionsOf(run));
    TellWarning();
}

void CRunRecording::Finish(const RunReport& report, const ProgressSnapshot& final, bool stopAsked) {
    if (!m_record) return;
    m_record->Finish(report, final, stopAsked);
    TellWarning();
}

void CRunRecording::TellWarning() {
    const std::string warning = m_record->TakeWarning();
    if (!warning.empty()) m_terminal.PrintLines(std::string(kProgramName) + ": " + DisplayText(warning));
}

}  // namespace tessik::cli
