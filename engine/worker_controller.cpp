#include "worker_controller.h"

#include <algorithm>

namespace tessik {

CWorkerController::CWorkerController(int first, int most) {
    most = std::max(most, 1);
    for (int count = 1; count < most; count = std::max(count + 1, count * 4 / 3)) m_rungs.push_back(count);
    m_rungs.push_back(most);
    // The highest rung not above `first`.
    while (m_nRung + 1 < static_cast<int>(m_rungs.size()) && m_rungs[static_cast<std::size_t>(m_nRung) + 1] <= first)
        ++m_nRung;
    m_measured.resize(m_rungs.size());
}

void CWorkerController::MoveTo(int rung) {
    m_nRung = std::clamp(rung, 0, static_cast<int>(m_rungs.size()) - 1);
    m_nSettledFor = 0;
}

int CWorkerController::Observe(double rate) {
    Measured& here = m_measured[static_cast<std::size_t>(m_nRung)];
    // The newest interval weighs most, the older ones keep the noise down.
    here.rate = here.samples == 0 ? rate : 0.5 * here.rate + 0.5 * rate;
    ++here.samples;
    if (m_bRamping) {
        const int last = static_cast<int>(m_rungs.size()) - 1;
        const bool gained = m_nRampFrom < 0 || here.rate > Rate(m_nRampFrom) * (1 + kNoise);
        if (gained && m_nRung < last) {
            here.samples = kSamples;  // taken as measured: the climb goes on
            m_nRampFrom = m_nRung;
            MoveTo(std::min(m_nRung + 2, last));
            return Count();
        }
        m_bRamping = false;  // from here on each rung is measured in full
    }
    if (here.samples < kSamples) return Count();

    const int up = m_nRung + 1;
    const int down = m_nRung - 1;
    const double now = here.rate;
    const bool upValid = up < static_cast<int>(m_rungs.size());
    const bool downValid = down >= 0;
    // Upwards while each step gains (or nothing below is known yet): most
    // disks and shares gain from another worker up to a point.
    if (upValid && !Known(up) && (!downValid || !Known(down) || now > Rate(down) * (1 + kNoise))) {
        MoveTo(up);
        return Count();
    }
    // Both neighbours known: go where clearly more gets done.
    const bool upBetter = upValid && Known(up) && Rate(up) > now * (1 + kNoise);
    const bool downBetter = downValid && Known(down) && Rate(down) > now * (1 + kNoise);
    if (upBetter && (!downBetter || Rate(up) >= Rate(down))) {
        MoveTo(up);
        return Count();
    }
    if (downBetter) {
        MoveTo(down);
        return Count();
    }
    // Nothing known below where nothing above does better: fewer may do
    // as well or better (a disk that seeks between the workers' files).
    if (downValid && !Known(down)) {
        MoveTo(down);
        return Count();
    }
    // Settled: after a while one neighbour's figure is dropped and measured
    // again, so that a change in the work is followed.
    if (++m_nSettledFor >= kSettled) {
        const int probe = m_bProbeUp ? up : down;
        m_bProbeUp = !m_bProbeUp;
        if (probe >= 0 && probe < static_cast<int>(m_rungs.size())) {
            m_measured[static_cast<std::size_t>(probe)] = {};
            MoveTo(probe);
        } else {
            m_nSettledFor = 0;
        }
    }
    return Count();
}

}  // namespace tessik
