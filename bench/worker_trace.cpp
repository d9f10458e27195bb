// Shows how the automatic worker count moved during one first mirror: runs
// SOURCE into DEST through the engine as tessik-mirror does with its count
// left to the run, then prints the count in use at every interval the run
// measured (a quarter of a second each), its wall time and the count it
// ended with, then one line per interval: the workers that took jobs in it,
// the jobs and MiB it finished, the figure the controller was given (work
// per second, a job counted as 64 KiB) and the count it chose next. A
// question from the run ends it (as --on-error=stop does).
//
//     tessik-worker-trace SOURCE DEST
#include <chrono>
#include <cstdio>
#include <string>
#include <variant>

#include "engine/mirror_engine.h"
#include "engine/run_preparation.h"

namespace {

class CStopPrompt : public tessik::IPrompt {
public:
    tessik::PromptAnswer Ask(const tessik::Question& question) override {
        std::fprintf(stderr, "tessik-worker-trace: %s\n", question.m_strText.c_str());
        return tessik::StopAnswer(question.m_buttons);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tessik-worker-trace SOURCE DEST\n");
        return 2;
    }
    tessik::RunOptions asked;
    asked.m_strSource = argv[1];
    asked.m_strDest = argv[2];
    asked.m_nStartPauseMillis = 0;
    asked.m_nJobs = 0;  // the run's own choice, which is what is traced
    tessik::PreparationSteps steps;
    steps.m_bWeighDeletions = false;
    tessik::Preparation prepared = tessik::PrepareRun(asked, steps);
    if (const auto* refusal = std::get_if<tessik::RunRefusal>(&prepared)) {
        std::fprintf(stderr, "tessik-worker-trace: %s\n", refusal->m_strMessage.c_str());
        return 1;
    }
    CStopPrompt prompt;
    tessik::CMirrorEngine engine(prompt);
    const auto start = std::chrono::steady_clock::now();
    engine.StartRun(std::get<tessik::CPreparedRun>(prepared).Options());
    while (!engine.WaitForRunEnd(std::chrono::milliseconds(100))) {
    }
    engine.JoinThreads();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const tessik::RunReport report = engine.Report();
    std::string counts;
    for (int count : report.m_workerCounts) {
        if (!counts.empty()) counts += ' ';
        counts += std::to_string(count);
    }
    std::printf("intervals: %zu\ncounts: %s\nended with: %d\nwall: %.3f s\n", report.m_workerCounts.size(),
                counts.empty() ? "(none measured)" : counts.c_str(), report.m_nWorkers, took.count());
    if (!report.m_workerIntervals.empty()) std::printf("interval  workers   jobs      MiB  rate MiB/s  next\n");
    double at = 0;
    for (std::size_t i = 0; i < report.m_workerIntervals.size(); ++i) {
        const tessik::RunReport::WorkerInterval& interval = report.m_workerIntervals[i];
        at += interval.m_dSeconds;
        std::printf("%7.2fs %8d %6lld %8.1f %11.1f %5d\n", at, interval.m_nCount,
                    static_cast<long long>(interval.m_nJobs), static_cast<double>(interval.m_nBytes) / (1 << 20),
                    interval.m_dRate / (1 << 20), i < report.m_workerCounts.size() ? report.m_workerCounts[i] : 0);
    }
    return report.m_end == tessik::RunEnd::Completed ? 0 : 1;
}
