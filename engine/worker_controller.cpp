#include "worker_controller.h"

#include <algorithm>
#include <cmath>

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

bool CWorkerController::Known(int rung) const {
    return rung >= 0 && rung < static_cast<int>(m_rungs.size()) && m_measured[static_cast<std::size_t>(rung)].known;
}

double CWorkerController::Margin() const {
    // Twice the spread of one interval's figure: two rungs' means of a few
    // intervals each then differ by more only where the counts do.
    return std::clamp(2 * m_dSpread, kNoise, kMostMargin);
}

void CWorkerController::MoveTo(int rung) {
    m_nRung = std::clamp(rung, 0, static_cast<int>(m_rungs.size()) - 1);
}

void CWorkerController::Record(double rate) {
    Measured& here = Here();
    if (here.samples > 0 && here.rate > 0) {
        // A figure far off (the work changed) would hold the spread up for
        // long after; it weighs as a wide stray at most.
        const double stray = std::min(std::abs(rate - here.rate) / here.rate, 0.3);
        m_dSpread = 0.75 * m_dSpread + 0.25 * stray;
    }
    ++here.samples;
    // The mean of the samples so far, the last four weighing most once
    // there are more, so that a slow change in the work is followed.
    here.rate += std::max(1.0 / here.samples, 0.25) * (rate - here.rate);
    if (here.samples >= kSamples) here.known = true;
}

bool CWorkerController::Ramp() {
    // One interval's figure at each rung it passes.
    Measured& here = Here();
    here.known = true;
    const int last = static_cast<int>(m_rungs.size()) - 1;
    const bool gained = m_nRampFrom < 0 || here.rate > Rate(m_nRampFrom) * (1 + kRampGain);
    if (gained && m_nRung < last) {
        if (m_nRampFrom < 0) m_nStartRung = m_nRung;
        m_nRampFrom = m_nRung;
        MoveTo(std::min(m_nRung + 2, last));
        return true;
    }
    m_bRamping = false;
    // A climb that clearly lost needs no second look; one that only did not
    // gain enough is measured in full, as every rung from here on.
    if (!gained && here.rate > Rate(m_nRampFrom) * (1 - 2 * Margin())) here.known = false;
    return false;
}

int CWorkerController::Target() const {
    const int rungs = static_cast<int>(m_rungs.size());
    int best = m_nRung;
    for (int rung = 0; rung < rungs; ++rung)
        if (Known(rung) && Rate(rung) > Rate(best)) best = rung;
    // One more worker than the best may do better still where the climb to
    // the best paid (it clearly beat the nearest count below it that is
    // known), unless a count above is already known to do less (the peak is
    // passed). Where it did not, the curve is flat there and more workers
    // would only be tried on noise.
    int below = best - 1;
    while (below >= 0 && !Known(below)) --below;
    const bool climbPaid = below < 0 || Rate(best) > Rate(below) * (1 + Margin());
    if (climbPaid && best + 1 < rungs && !Known(best + 1) && !Known(best + 2)) return best + 1;
    // The fewest workers that do about as well as the best.
    int keep = best;
    for (int rung = 0; rung < best; ++rung) {
        if (Known(rung) && Rate(rung) >= Rate(best) * (1 - kTie)) {
            keep = rung;
            break;
        }
    }
    // Fewer still may do as well.
    if (keep > 0 && (!Known(keep - 1) || keep - 1 == m_nStartRung)) return keep - 1;
    return keep;
}

void CWorkerController::Forget(Figures which) {
    for (int rung = 0; rung < static_cast<int>(m_measured.size()); ++rung) {
        const bool drop = which == Figures::All || (which == Figures::Above && rung > m_nRung) ||
                          (which == Figures::Below && rung < m_nRung);
        if (drop) m_measured[static_cast<std::size_t>(rung)] = {};
    }
    m_nStartRung = -1;
    m_dSettledRate = 0;
    m_nSettledFor = 0;
}

int CWorkerController::Observe(double rate) {
    if (!m_bWarmedUp) {
        m_bWarmedUp = true;
        return Count();
    }
    if (m_bRamping) {
        Here() = {rate, 1, false};
        if (Ramp()) return Count();
    } else {
        Record(rate);
        if (m_dSettledRate > 0 && std::abs(Here().rate / m_dSettledRate - 1) > 2 * Margin()) {
            // The work changed: what was measured before says nothing of it.
            Forget(Figures::All);
            Here() = {rate, 1, false};
        }
    }
    Measured& here = Here();
    if (!here.known) {
        // A first figure far from the best known is verdict enough.
        int best = -1;
        for (int rung = 0; rung < static_cast<int>(m_rungs.size()); ++rung)
            if (rung != m_nRung && Known(rung) && (best < 0 || Rate(rung) > Rate(best))) best = rung;
        if (best < 0 || std::abs(here.rate - Rate(best)) <= 2 * Margin() * Rate(best)) return Count();
        here.known = true;
    }
    if (m_dSettledRate > 0 && ++m_nSettledFor >= kSettled) {
        // Settled for a while: the counts on one side, above and below in
        // turn, are measured afresh, in case the work changed slowly.
        Forget(m_bLookUp ? Figures::Above : Figures::Below);
        m_bLookUp = !m_bLookUp;
    }
    const int target = Target();
    if (target == m_nRung) {
        if (m_dSettledRate == 0) m_dSettledRate = here.rate;
        return Count();
    }
    m_dSettledRate = 0;
    m_nSettledFor = 0;
    if (target == m_nStartRung) {
        m_measured[static_cast<std::size_t>(target)] = {};
        m_nStartRung = -1;
    }
    MoveTo(target);
    return Count();
}

}  // namespace tessik
