#pragma once
// How many copy workers a run keeps busy when the user left the count to
// it. No flag of the machine says how a disk, an array or a share takes
// parallel work, so the run measures: every interval it is told how much
// work was finished, and it climbs a ladder of counts (1, 2, 3, 4, 5, 6, 8,
// 10, 13, 17, ...: each rung at most a third above the one below, so a run
// reaches sixteen workers in a few seconds) while that rises, steps back
// when it falls, and stays where neither neighbour does better, looking at
// its neighbours again now and then in case the work changed (small files
// give way to large ones, a cache runs dry). At the start it climbs two
// rungs at a time while that gains. A disk that gets slower with parallel
// access settles low because it measures slower.
//
// Used by one thread at a time.
#include <vector>

namespace tessik {

class CWorkerController {
public:
    // Starts at `first` workers, never goes below one or above `most`.
    CWorkerController(int first, int most);

    int Count() const { return m_rungs[static_cast<std::size_t>(m_nRung)]; }
    int Most() const { return m_rungs.back(); }

    // The work finished in the last interval at Count() workers, per second
    // (any unit, the same every time). Returns the count for the next one.
    int Observe(double rate);

    // A rise or fall smaller than this share is taken for noise.
    static constexpr double kNoise = 0.04;
    // Intervals measured at a count before it is compared with another.
    static constexpr int kSamples = 2;
    // Intervals at a settled count before a neighbour is looked at again.
    static constexpr int kSettled = 12;

private:
    struct Measured {
        double rate = 0;  // smoothed; valid once samples > 0
        int samples = 0;
    };
    bool Known(int rung) const { return m_measured[static_cast<std::size_t>(rung)].samples >= kSamples; }
    double Rate(int rung) const { return m_measured[static_cast<std::size_t>(rung)].rate; }
    void MoveTo(int rung);

    std::vector<int> m_rungs;          // the counts it may use, from 1 to the most
    int m_nRung = 0;                   // the one in use
    std::vector<Measured> m_measured;  // by rung
    int m_nSettledFor = 0;
    // At the start it climbs two rungs at a time on one interval's figure,
    // while each climb gains, so that a short run reaches its count early;
    // the first climb that does not gain ends it.
    bool m_bRamping = true;
    int m_nRampFrom = -1;  // the rung it climbed from; -1 before the first climb
    bool m_bProbeUp = true;  // which neighbour a settled controller looks at next
};

}  // namespace tessik
