// The automatic worker count on its own, against simulated disks: whatever
// the curve of throughput over workers, the count settles within a tenth
// of the best fixed count's throughput, in a bounded number of intervals.
#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/worker_controller.h"

namespace tessik {
namespace {

struct Curve {
    const char* what;
    std::function<double(int)> throughput;  // work per second at n workers
    double noise;                            // relative spread of each interval's figure
};

// The rate at which the controller's counts get work done over the
// intervals after it had `settle` intervals to find its count.
double SettledRate(const Curve& curve, int first, int most, int settle, int measured, unsigned seed) {
    CWorkerController controller(first, most);
    std::mt19937 rng(seed);
    std::normal_distribution<double> spread(1.0, curve.noise);
    double sum = 0;
    for (int i = 0; i < settle + measured; ++i) {
        const int n = controller.Count();
        if (i >= settle) sum += curve.throughput(n);
        controller.Observe(curve.throughput(n) * std::max(0.1, spread(rng)));
    }
    return sum / measured;
}

// Many small files in few folders: each worker added waits longer on the
// folder it writes into, so the work done rises a little to four workers
// and falls beyond.
double SmallFiles(int n) { return 1000.0 * n / (1.0 + 0.45 * (n - 1) + 0.03 * (n - 1) * (n - 1)); }

// A run's first intervals finish less whatever the count: folders are being
// made and the scan is getting ahead of the workers.
double Startup(int interval) { return interval == 0 ? 0.4 : interval == 1 ? 0.85 : 1.0; }

double Best(const Curve& curve, int most) {
    double best = 0;
    for (int n = 1; n <= most; ++n) best = std::max(best, curve.throughput(n));
    return best;
}

TEST(WorkerControllerTest, SettlesNearTheBestFixedCount) {
    const Curve curves[] = {
        {"a disk that peaks at two workers",
         [](int n) { return n <= 2 ? 100.0 * n : 200.0 - 15.0 * (n - 2); }, 0.02},
        {"one that rises to eight", [](int n) { return 100.0 * std::min(n, 8); }, 0.02},
        {"a flat one", [](int) { return 300.0; }, 0.02},
        {"a spinning disk that loses with every worker", [](int n) { return 200.0 / (1.0 + 0.3 * (n - 1)); }, 0.02},
        {"a noisy one that peaks at five",
         [](int n) { return 500.0 - 20.0 * (n - 5) * (n - 5); }, 0.08},
        {"a share whose cost is latency", [](int n) { return 30.0 * std::min(n, 14); }, 0.05},
        {"small files whose latency grows with every worker", SmallFiles, 0.08},
        {"a plateau from three workers on", [](int n) { return 100.0 * std::min(n, 3) + 2.0 * n; }, 0.06},
    };
    constexpr int kMost = 16;
    for (const Curve& curve : curves) {
        for (const int first : {1, 4, 8}) {
            for (unsigned seed = 1; seed <= 5; ++seed) {
                SCOPED_TRACE(std::string(curve.what) + ", starting at " + std::to_string(first) + ", seed " +
                             std::to_string(seed));
                const double got = SettledRate(curve, first, kMost, 60, 40, seed);
                EXPECT_GE(got, 0.9 * Best(curve, kMost));
            }
        }
    }
}

TEST(WorkerControllerTest, AShortRunGetsNearTheBestFixedCount) {
    // A tree of small files mirrored in a few seconds: the count must not
    // climb on the rise of the run's first intervals, nor stay high where
    // more workers only wait longer.
    const Curve curves[] = {
        {"small files whose latency grows with every worker", SmallFiles, 0.08},
        {"a plateau from four workers on", [](int n) { return 100.0 * std::min(n, 4); }, 0.08},
    };
    constexpr int kIntervals = 12;
    for (const Curve& curve : curves) {
        for (const int most : {8, 15, 16}) {
            const double best = Best(curve, most);
            for (unsigned seed = 1; seed <= 10; ++seed) {
                SCOPED_TRACE(std::string(curve.what) + ", at most " + std::to_string(most) + ", seed " +
                             std::to_string(seed));
                CWorkerController controller(4, most);
                std::mt19937 rng(seed);
                std::normal_distribution<double> spread(1.0, curve.noise);
                double got = 0;
                double fixed = 0;  // the best fixed count's work, which the start slows as much
                for (int i = 0; i < kIntervals; ++i) {
                    const double done = Startup(i) * curve.throughput(controller.Count());
                    got += done;
                    fixed += Startup(i) * best;
                    controller.Observe(done * std::max(0.1, spread(rng)));
                }
                EXPECT_GE(got, 0.9 * fixed);
            }
        }
    }
}

TEST(WorkerControllerTest, KeepsFewWorkersWhereMoreGainNothing) {
    // Two workers do all the disk allows; every count above measures the
    // same but for its noise, which must not carry the count up: no run
    // spends its time above half the most, and the runs keep a few on the
    // whole.
    for (const double noise : {0.04, 0.08}) {
        for (const int most : {15, 16}) {
            double runs = 0;
            for (unsigned seed = 1; seed <= 10; ++seed) {
                SCOPED_TRACE("noise " + std::to_string(noise) + ", at most " + std::to_string(most) + ", seed " +
                             std::to_string(seed));
                CWorkerController controller(4, most);
                std::mt19937 rng(seed);
                std::normal_distribution<double> spread(1.0, noise);
                double counts = 0;
                for (int i = 0; i < 60; ++i) {
                    if (i >= 12) counts += controller.Count();
                    controller.Observe(100.0 * std::min(controller.Count(), 2) * std::max(0.1, spread(rng)));
                }
                EXPECT_LE(counts / 48, most / 2.0);
                runs += counts / 48;
            }
            EXPECT_LE(runs / 10, 4.5) << "noise " << noise << ", at most " << most;
        }
    }
}

TEST(WorkerControllerTest, FollowsAChangeInTheWork) {
    // Small files that gain up to eight workers, then large ones on a disk
    // that does best with two.
    CWorkerController controller(4, 12);
    auto before = [](int n) { return 100.0 * std::min(n, 8); };
    auto after = [](int n) { return n <= 2 ? 100.0 * n : 200.0 - 20.0 * (n - 2); };
    for (int i = 0; i < 60; ++i) controller.Observe(before(controller.Count()));
    EXPECT_GE(controller.Count(), 7);
    double sum = 0;
    for (int i = 0; i < 200; ++i) {
        if (i >= 120) sum += after(controller.Count());
        controller.Observe(after(controller.Count()));
    }
    EXPECT_GE(sum / 80, 0.9 * 200.0);
}

TEST(WorkerControllerTest, StaysWithinItsBounds) {
    CWorkerController controller(20, 6);
    EXPECT_EQ(controller.Count(), 6);
    for (int i = 0; i < 50; ++i) {
        controller.Observe(1000.0 * controller.Count());
        EXPECT_GE(controller.Count(), 1);
        EXPECT_LE(controller.Count(), 6);
    }
    EXPECT_EQ(controller.Count(), 6);
    CWorkerController one(1, 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(one.Observe(5.0), 1);
    // Intervals in which nothing was finished (the workers waited for the
    // scan) and then some work again.
    CWorkerController idle(4, 16);
    for (int i = 0; i < 80; ++i) {
        const int count = idle.Observe(i < 40 ? 0.0 : 100.0 * std::min(idle.Count(), 8));
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 16);
    }
    EXPECT_GE(idle.Count(), 5);
}

}  // namespace
}  // namespace tessik
