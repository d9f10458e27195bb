#pragma once
// How many copy workers a run keeps busy when the user left the count to
// it. No flag of the machine says how a disk, an array or a share takes
// parallel work, so the run measures: every interval it is told how much
// work was finished, and it moves on a ladder of counts (1, 2, 3, 4, 5, 6,
// 8, 10, 13, 17, ...: each rung at most a third above the one below).
//
// It keeps the fewest workers that do about as well as the best count it
// has measured: a worker that adds nothing still costs, most of all on small
// files, where each one more waits longer on the folder it writes into. So
// it looks at the rung above the best one where the climb to the best paid
// (one more worker may do better still) and at the rung below the one it
// keeps (fewer may do as well), and stays once both are known. A rung counts as better only by more than the
// spread of its figures, measured as it goes, so that it never climbs on
// noise.
//
// The run's first interval tells of its start (folders being made, the scan
// getting ahead), not of the count, and is not taken. After it the count
// climbs two rungs at a time while each climb clearly gains, so that a
// short run on a disk that takes many workers reaches its count early.
// Once settled it looks afresh now and then, and at once when the figure
// where it stays moves well away from the one it settled on (small files
// give way to large ones, a cache runs dry).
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

    // The least share by which one rung must beat another to count as
    // better, and the most: between them the measured spread decides.
    static constexpr double kNoise = 0.04;
    static constexpr double kMostMargin = 0.15;
    // Fewer workers are kept where they do within this share of the best.
    static constexpr double kTie = 0.03;
    // A climb of the start's two rungs must gain at least this share.
    static constexpr double kRampGain = 0.2;
    // Intervals measured at a count before it is compared with another
    // (one, where that one is far from the best).
    static constexpr int kSamples = 2;
    // Intervals at a settled count before its neighbours are measured again.
    static constexpr int kSettled = 20;

private:
    struct Measured {
        double rate = 0;  // the mean of the latest samples; valid once samples > 0
        int samples = 0;
        bool known = false;  // enough to compare with
    };
    Measured& Here() { return m_measured[static_cast<std::size_t>(m_nRung)]; }
    bool Known(int rung) const;
    double Rate(int rung) const { return m_measured[static_cast<std::size_t>(rung)].rate; }
    double Margin() const;
    void Record(double rate);
    bool Ramp();
    int Target() const;
    enum class Figures { All, Above, Below };  // which figures, of the rungs around the one in use
    void Forget(Figures which);
    void MoveTo(int rung);

    std::vector<int> m_rungs;          // the counts it may use, from 1 to the most
    int m_nRung = 0;                   // the one in use
    std::vector<Measured> m_measured;  // by rung
    bool m_bWarmedUp = false;          // the run's first interval has passed
    bool m_bRamping = true;            // climbing two rungs at a time
    int m_nRampFrom = -1;              // the rung the ramp last climbed from
    // The rung the run started at, once the ramp climbed from it: its one
    // figure came from the run's second interval, still partly of its
    // start, so it is measured again before fewer workers are kept there.
    int m_nStartRung = -1;
    double m_dSpread = kNoise;         // how far one interval's figure strays from its rung's mean, as a share
    int m_nSettledFor = 0;             // intervals at a settled count
    double m_dSettledRate = 0;         // the figure it settled on; 0 while not settled
    bool m_bLookUp = true;             // which side a settled controller measures afresh next
};

}  // namespace tessik
