#pragma once
// The summary line of a run, printed on standard output just before the
// closing counts: what the run deleted, moved to the backup folder and
// passed over, the bytes it copied and how long it took.
#include <cstdint>
#include <string>

#include "engine/run_report.h"

namespace tessik::cli {

// "deleted 91, moved to backup 0, passed over 2, copied 659554304 bytes
// (629.0 MB) in 1:03"; passed over counts the items passed over at a
// question and the FIFOs, sockets and devices.
std::string RunSummaryLine(const RunReport& report, std::int64_t bytesCopied, std::int32_t elapsedSeconds);

}  // namespace tessik::cli
