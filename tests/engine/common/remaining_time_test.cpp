// The remaining time of whole runs against the time they really had left.
// The runs are simulated: copy workers share a disk (or each has its own
// pace), take files from one list and count their time as the engine counts
// it (each chunk's time as the chunk ends, a large chunk's bytes with it, the
// rest of a job at its end); a reading every 300 ms of the simulated clock is fed to the
// estimate, and from a tenth of the run on it must lie within a third of the
// time left, or 3 s.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/remaining_time.h"

namespace tessik {
namespace {

constexpr double kSecond = 1e6;  // the timing counts microseconds
constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kChunk = 8 * kMiB;      // the copy's chunk
constexpr std::int64_t kRateChunk = kMiB;      // the smallest chunk that tells the byte rate

struct SimRun {
    std::vector<std::int64_t> files;          // sizes, in the order the workers take them
    std::function<int(double)> workers;       // the worker count at a moment (microseconds)
    double sharedBytesPerSecond = 0;          // a disk the busy workers share; 0: each has its own pace
    double ownBytesPerSecond = 0;             // each worker's pace where nothing is shared
    double perFileMicros = 0;                 // opening, creating, closing, status
    double perFileDiskBytes = 0;              // what opening a file reads besides its bytes (inode, folder)
    // The shares of a shared disk a worker in a large chunk takes beside a
    // small file's one: a throttled disk serves requests in turn, and a
    // large file's read ahead asks for many times what a small file does.
    double largeChunkShares = 1;
    double perChunkMicros = 0;                // each chunk's call, whatever its size
};

struct Reading {
    double at;  // microseconds
    ProgressReading reading;
};

// A simulated run, advanced a millisecond at a time: its workers, the
// timing the engine would count, and a reading every 300 ms.
class CSimulation {
public:
    explicit CSimulation(const SimRun& run) : m_run(run), m_workers(64) {
        for (std::int64_t size : run.files) m_nTotal += size;
    }

    // The readings of the run, every 300 ms, and the moment it ended.
    std::vector<Reading> Readings(double& end) {
        while (true) {
            const int count = std::min<int>(m_run.workers(m_now), static_cast<int>(m_workers.size()));
            const int busy = Busy(count);
            if (busy == 0 && m_next == m_run.files.size()) break;
            const double rate = m_run.sharedBytesPerSecond > 0
                                    ? m_run.sharedBytesPerSecond / Shares(busy) / kSecond
                                    : m_run.ownBytesPerSecond / kSecond;
            for (int i = 0; i < static_cast<int>(m_workers.size()); ++i) {
                const bool large = m_run.sharedBytesPerSecond > 0 && m_workers[i].chunk >= kRateChunk;
                Advance(i, count, large ? rate * m_run.largeChunkShares : rate);
            }
            m_now += kStep;
            if (m_now >= m_nextReading) {
                m_nextReading += 300'000;
                m_readings.push_back(Read());
            }
        }
        end = m_now;
        return m_readings;
    }

private:
    struct Worker {
        int file = -1;
        std::int64_t done = 0;       // bytes of the file copied
        double setupLeft = 0;        // of the per-file work
        double setupBytesLeft = 0;   // of what opening the file reads
        double restMicros = 0;       // the job's time outside its chunks
        std::int64_t chunk = 0;      // the chunk in progress; 0: none
        double callLeft = 0;         // of the chunk's call
        double chunkDone = 0;
        double chunkMicros = 0;
    };
    static constexpr double kStep = 1000;  // 1 ms

    // The workers busy in the next step: those with a file, and those of
    // the first `count` that will take one.
    int Busy(int count) const {
        int busy = 0;
        std::size_t free = m_run.files.size() - m_next;
        for (int i = 0; i < static_cast<int>(m_workers.size()); ++i) {
            if (m_workers[i].file >= 0) {
                ++busy;
            } else if (i < count && free > 0) {
                ++busy;
                --free;
            }
        }
        return busy;
    }

    // The shares of a shared disk that the `busy` workers take, a worker's
    // chunk in progress those of its kind.
    double Shares(int busy) const {
        double shares = busy;
        for (const Worker& w : m_workers)
            if (w.chunk >= kRateChunk) shares += m_run.largeChunkShares - 1;
        return std::max(shares, 1.0);
    }

    // Worker `i`'s millisecond at `rate` bytes per microsecond.
    void Advance(int i, int count, double rate) {
        Worker& w = m_workers[i];
        double budget = kStep;
        while (budget > 0) {
            if (w.file < 0) {
                // A worker above the count finishes its file and takes no other.
                if (i >= count || m_next == m_run.files.size()) break;
                w = Worker{};
                w.file = static_cast<int>(m_next++);
                w.setupLeft = m_run.perFileMicros;
                w.setupBytesLeft = m_run.perFileDiskBytes;
            }
            const std::int64_t size = m_run.files[static_cast<std::size_t>(w.file)];
            if (w.setupLeft > 0) {
                const double used = std::min(budget, w.setupLeft);
                w.setupLeft -= used;
                w.restMicros += used;
                budget -= used;
                continue;
            }
            if (w.setupBytesLeft > 0) {
                const double need = w.setupBytesLeft / rate;
                const double used = std::min(budget, need);
                w.setupBytesLeft = used < need ? w.setupBytesLeft - used * rate : 0;
                w.restMicros += used;
                budget -= used;
                continue;
            }
            if (w.chunk == 0 && w.done < size) {
                w.chunk = std::min(kChunk, size - w.done);
                w.callLeft = m_run.perChunkMicros;
            }
            if (w.chunk > 0 && !CopyChunk(w, rate, budget)) continue;
            if (w.done == size) {
                m_jobMicros += w.restMicros;
                ++m_timing.m_nFilesDone;
                w.file = -1;
            }
        }
    }

    // Spends `budget` on the chunk in progress; true once it has ended,
    // its time counted as the engine counts it.
    bool CopyChunk(Worker& w, double rate, double& budget) {
        if (w.callLeft > 0) {
            const double used = std::min(budget, w.callLeft);
            w.callLeft -= used;
            w.chunkMicros += used;
            budget -= used;
            if (w.callLeft > 0) return false;
        }
        const double need = (static_cast<double>(w.chunk) - w.chunkDone) / rate;
        if (need > budget) {
            w.chunkDone += budget * rate;
            w.chunkMicros += budget;
            budget = 0;
            return false;
        }
        budget -= need;
        w.chunkMicros += need;
        m_jobMicros += w.chunkMicros;
        if (w.chunk >= kRateChunk) {
            m_chunkMicros += w.chunkMicros;
            m_timing.m_nChunkBytes += w.chunk;
        } else {
            m_smallChunkMicros += w.chunkMicros;
            const auto bytes = static_cast<double>(w.chunk);
            ++m_timing.m_nSmallChunks;
            m_timing.m_nSmallChunkBytes += w.chunk;
            m_timing.m_fSmallChunkBytesSquared += bytes * bytes;
            m_timing.m_fSmallChunkBytesMicros += bytes * w.chunkMicros;
        }
        m_copied += w.chunk;
        w.done += w.chunk;
        w.chunk = 0;
        w.chunkDone = 0;
        w.chunkMicros = 0;
        return true;
    }

    Reading Read() {
        Reading r{m_now, {}};
        r.reading.m_nToCopy = static_cast<std::int32_t>(m_run.files.size());
        r.reading.m_nBytesTotal = m_nTotal;
        r.reading.m_nBytesCopied = m_copied;
        m_timing.m_nWallMicros = static_cast<std::int64_t>(m_now);
        m_timing.m_nJobMicros = static_cast<std::int64_t>(m_jobMicros);
        m_timing.m_nChunkMicros = static_cast<std::int64_t>(m_chunkMicros);
        m_timing.m_nSmallChunkMicros = static_cast<std::int64_t>(m_smallChunkMicros);
        // The jobs in progress: those copying a large file, and the time
        // none of their chunks' ends nor their own has counted.
        m_timing.m_nLargeCopies = 0;
        m_timing.m_nJobMicrosInProgress = 0;
        for (const Worker& w : m_workers) {
            if (w.file < 0) continue;
            if (m_run.files[static_cast<std::size_t>(w.file)] >= kRateChunk && w.setupLeft <= 0 &&
                w.setupBytesLeft <= 0)
                ++m_timing.m_nLargeCopies;
            m_timing.m_nJobMicrosInProgress += static_cast<std::int64_t>(w.restMicros + w.chunkMicros);
        }
        r.reading.m_timing = m_timing;
        return r;
    }

    const SimRun& m_run;
    std::vector<Worker> m_workers;
    std::int64_t m_nTotal = 0;
    std::size_t m_next = 0;  // the next file to take
    CopyTiming m_timing;
    std::int64_t m_copied = 0;
    double m_jobMicros = 0, m_chunkMicros = 0, m_smallChunkMicros = 0;
    std::vector<Reading> m_readings;
    double m_now = 0;
    double m_nextReading = 300'000;
};

// The readings of a run, every 300 ms, and the moment it ended.
std::vector<Reading> Simulate(const SimRun& run, double& end) { return CSimulation(run).Readings(end); }

// Small files of 100 B to 16 KiB (some 8 KiB each on average), with `large`
// inserted before the small file of each index in `at`.
std::vector<std::int64_t> SmallAndLarge(int small, std::vector<int> at, std::int64_t large) {
    std::vector<std::int64_t> files;
    std::size_t k = 0;
    for (int i = 0; i < small; ++i) {
        while (k < at.size() && at[k] == i) {
            files.push_back(large);
            ++k;
        }
        files.push_back(100 + (i * 7919) % (16 << 10));
    }
    while (k++ < at.size()) files.push_back(large);
    return files;
}

std::function<int(double)> Fixed(int count) {
    return [count](double) { return count; };
}

TEST(RemainingTimeTest, WithinAThirdOfTheTimeLeftFromATenthOfTheRunOn) {
    struct Case {
        const char* name;
        SimRun run;
    };
    const Case kCases[] = {
        // The tree of 20,000 small files and three of 200 MB read at 12 MB/s:
        // the workers that copied small files side by side copy the large
        // ones side by side, each chunk taking three times as long.
        {"small and large files on a disk shared at 12 MB/s, four workers",
         {SmallAndLarge(20000, {4000, 9000, 14000}, 200'000'000), Fixed(4), 12e6, 0, 50}},
        {"the large files last, four workers at 12 MB/s",
         {SmallAndLarge(20000, {20000, 20000, 20000}, 200'000'000), Fixed(4), 12e6, 0, 50}},
        {"the large files first, four workers at 12 MB/s",
         {SmallAndLarge(20000, {0, 0, 0}, 200'000'000), Fixed(4), 12e6, 0, 50}},
        {"four large files at 12 MB/s, four workers", {std::vector<std::int64_t>(4, 256 * kMiB), Fixed(4), 12e6, 0, 50}},
        {"small files at 12 MB/s, one worker", {SmallAndLarge(20000, {}, 0), Fixed(1), 12e6, 0, 50}},
        // Small files whose cost is the workers' own (a fast disk, the
        // processors the limit), the count climbing from four to eight and
        // settling at six as the automatic count does, then trying eight
        // again for a second.
        {"small files, the worker count changing as the run goes",
         {SmallAndLarge(90000, {}, 0),
          [](double at) {
              return at < 0.5 * kSecond ? 4 : at < kSecond ? 8 : at >= 6 * kSecond && at < 7 * kSecond ? 8 : 6;
          },
          0, 40e6, 600}},
        // Small files whose cost is their opening and finishing, then large
        // files read from the cache a hundred times faster per byte: nothing
        // but the small files' chunks says how fast those go until a large
        // chunk has ended.
        {"small files then large ones from the cache, four workers",
         {SmallAndLarge(20000, {20000, 20000, 20000}, 1'000'000'000), Fixed(4), 0, 1.5e9, 2000}},
        // The same where each chunk's call costs thirty times what a small
        // file's bytes do: the small chunks' cost per byte is nearly all
        // call, and would price the 3 GB ahead at some 14 s, not 0.7 s.
        {"small files then large ones from the cache, each chunk's call dearer than its bytes",
         {SmallAndLarge(20000, {20000, 20000, 20000}, 1'000'000'000), Fixed(4), 0, 1.5e9, 2000, 0, 1, 150}},
        // The tree of 20,000 small files and three of 200 MB read at 12 MB/s,
        // each file's opening reading a block of its own from the disk: the
        // small files' bytes cost half as much again as the large files'.
        {"small files then large ones at 12 MB/s, each opening reading 4 KiB",
         {SmallAndLarge(20000, {20000, 20000, 20000}, 200'000'000), Fixed(4), 12e6, 0, 50, 4096}},
        // The same tree with its large files midway, sixteen workers sharing
        // the disk and a large read served 64 times a small file's share:
        // while the small files last, the large chunks go fast for the
        // sixteen workers' wall time per job time (and the first of them
        // for seconds leaves the small files all but stopped), and after
        // them the three large files are left to three workers.
        {"the large files midway, sixteen workers at 12 MB/s, large reads served first",
         {SmallAndLarge(20000, {10000, 10000, 10000}, 200'000'000), Fixed(16), 12e6, 0, 50, 1024, 64}},
        // Small files at 12 MB/s whose opening and finishing wait on more
        // than the disk: the pace climbs as the worker count does, from one
        // to sixteen in the run's first two seconds.
        {"small files at 12 MB/s, the worker count climbing to sixteen",
         {SmallAndLarge(20000, {}, 0),
          [](double at) {
              return at < 0.5 * kSecond ? 1 : at < kSecond ? 2 : at < 1.5 * kSecond ? 4 : at < 2 * kSecond ? 8 : 16;
          },
          12e6, 0, 2000, 4096}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        double end = 0;
        const std::vector<Reading> readings = Simulate(c.run, end);
        ASSERT_GT(end, 10 * kSecond) << "a run too short to say anything";
        CRemainingTime estimate;
        for (const Reading& r : readings) {
            const std::int64_t shown = estimate.Estimate(r.reading);
            if (r.at < end / 10) continue;
            const double left = (end - r.at) / 1000;  // milliseconds
            const double allowed = std::max(left / 3, 3000.0);
            ASSERT_GE(shown, 0) << "at " << r.at / kSecond << " s";
            EXPECT_LE(std::abs(static_cast<double>(shown) - left), allowed)
                << "at " << r.at / kSecond << " s of " << end / kSecond << " s: shown " << static_cast<double>(shown) / 1000
                << " s, left " << left / 1000 << " s";
        }
    }
}

// The estimate starts afresh when a reading's wall time goes back (the
// engine's next run), and a prompt that holds the wall time still adds no
// second mark of the same moment.
TEST(RemainingTimeTest, StartsAgainForTheNextRun) {
    auto reading = [](double seconds, std::int32_t done, std::int32_t toCopy) {
        ProgressReading r;
        r.m_nToCopy = toCopy;
        r.m_timing.m_nWallMicros = static_cast<std::int64_t>(seconds * kSecond);
        r.m_timing.m_nJobMicros = r.m_timing.m_nWallMicros;
        r.m_timing.m_nFilesDone = done;
        return r;
    };
    CRemainingTime estimate;
    // A first run: a hundred files a second for 20 s, then ten a second.
    for (int s = 1; s <= 20; ++s) estimate.Estimate(reading(s, s * 100, 10000));
    for (int s = 21; s <= 40; ++s) estimate.Estimate(reading(s, 2000 + (s - 20) * 10, 10000));
    // The last few seconds set the pace: 7,800 files at ten a second.
    EXPECT_NEAR(static_cast<double>(estimate.Estimate(reading(40, 2200, 10000))), 780'000, 1000);
    // The next run: its first reading knows nothing of the first run's pace,
    // and its first second tells of its start rather than its pace.
    EXPECT_EQ(estimate.Estimate(reading(0, 0, 50)), -1);
    EXPECT_EQ(estimate.Estimate(reading(0.6, 6, 50)), -1);
    EXPECT_NEAR(static_cast<double>(estimate.Estimate(reading(1, 10, 50))), 4000, 1);
}

// Three large files begin beside small ones, and for 3 s no chunk of theirs
// ends: the small files copied beside them all but stop, the bytes counted
// hardly grow and the job time counted lags. The estimate counts down from
// where the large copies began rather than pricing the stall as the pace.
TEST(RemainingTimeTest, CountsDownWhileTheFirstLargeChunksRun) {
    constexpr std::int64_t kTick = 300'000;
    ProgressReading r;
    r.m_nToCopy = 20003;
    r.m_nBytesTotal = 160 * kMiB + 600'000'000;
    CopyTiming& t = r.m_timing;
    CRemainingTime estimate;
    // 10 s of small files, sixteen workers: 128 files and 1 MiB a reading.
    std::int64_t before = -1;
    for (std::int64_t i = 1; i <= 33; ++i) {
        t.m_nWallMicros = i * kTick;
        t.m_nJobMicros = 16 * i * kTick;
        t.m_nSmallChunkMicros = 8 * i * kTick;
        t.m_nFilesDone = static_cast<std::int32_t>(128 * i);
        r.m_nBytesCopied = i * kMiB;
        before = estimate.Estimate(r);
    }
    ASSERT_GT(before, 0);
    t.m_nLargeCopies = 3;
    for (std::int64_t i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        t.m_nWallMicros += kTick;
        t.m_nJobMicros += kTick;  // a few small files end
        t.m_nSmallChunkMicros += kTick / 2;
        t.m_nFilesDone += 4;
        r.m_nBytesCopied += 32 << 10;
        t.m_nJobMicrosInProgress = 15 * i * kTick;  // the large chunks and the small files waiting
        EXPECT_NEAR(static_cast<double>(estimate.Estimate(r)), static_cast<double>(before - i * kTick / 1000), 2.0);
    }
}

// The pricing of one reading over a window: the files, the small files'
// bytes and the large files' bytes left, each at its job time in the window,
// turned into wall time at the window's wall time per job time, or the bytes
// left at the window's bytes per second of wall time where that is less; the
// time since the window ended taken off (one chunk's at most); files alone
// where no byte was moved.
TEST(RemainingTimeTest, PricesTheWorkLeftAtTheWindowsPace) {
    struct Case {
        const char* name;
        std::int64_t total, copied;
        std::int32_t toCopy;
        CopyTiming timing;
        WorkMark since, until;  // `until` all zero: the reading itself
        std::int64_t expected;  // milliseconds
    };
    const std::int64_t s = 1'000'000;
    const Case kCases[] = {
        // Four workers spent 8 s of job time in the last 2 s, half of it on
        // 100 files' opening and finishing, half on 40 MiB of large chunks.
        // The 500 files and 500 MiB left take 20 s and 50 s of job time, a
        // quarter of it in wall time; at the window's 20 MiB a second the
        // bytes alone would take 25 s.
        {"files and bytes at their own costs", 1000 * kMiB, 500 * kMiB, 1000, {12 * s, 40 * s, 20 * s, 500, 400 * kMiB},
         {10 * s, 32 * s, 16 * s, 360 * kMiB, 460 * kMiB, 400}, {}, 17500},
        // 1,024 small files of 8 KiB in 10 s, four workers, a quarter of
        // their job time moving bytes: the 600 MiB of the three large files
        // left take what those bytes took, 750 s of job time, 187.5 s of wall
        // time, and the three files' opening 22 ms more (not the 750 s the
        // small files' 800 KiB a second would say).
        {"large files ahead at the small files' cost per byte, not per file", 608 * kMiB, 8 * kMiB, 1027,
         {10 * s, 40 * s, 0, 1024, 0, 10 * s}, {}, {}, 187'522},
        // Workers whose small files wait behind large reads add up job time
        // that says nothing of the disk's pace (ten files took 147 s of it):
        // the bytes at the window's 2 MiB a second it is.
        {"waiting workers do not slow it", 100 * kMiB, 40 * kMiB, 20000, {20 * s, 300 * s, 5 * s, 4010, 38 * kMiB},
         {10 * s, 150 * s, 2 * s, 18 * kMiB, 20 * kMiB, 4000}, {}, 30000},
        // Four workers in step, 32 MiB counted as their chunks ended 2 s
        // ago: 128 MiB left at 16 MiB a second, less the 2 s their chunks
        // in progress have run.
        {"chunks in progress since the last count", 160 * kMiB, 32 * kMiB, 4, {4 * s, 8 * s, 8 * s, 0, 32 * kMiB}, {},
         {2 * s, 8 * s, 8 * s, 32 * kMiB, 32 * kMiB, 0}, 8000 - 2000},
        // No more than one chunk's time (2 s at 4 MiB a second per worker)
        // is taken off, however long ago the count last grew.
        {"one chunk's time at most", 160 * kMiB, 32 * kMiB, 4, {60 * s, 8 * s, 8 * s, 0, 32 * kMiB}, {},
         {2 * s, 8 * s, 8 * s, 32 * kMiB, 32 * kMiB, 0}, 8000 - 2000},
        {"empty files: the files' pace", 0, 0, 30, {2 * s, 2 * s, 0, 10, 0}, {}, {}, 4000},
        {"nothing measured", 1000, 0, 1, {}, {}, {}, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ProgressReading r;
        r.m_nBytesTotal = c.total;
        r.m_nBytesCopied = c.copied;
        r.m_nToCopy = c.toCopy;
        r.m_timing = c.timing;
        const WorkMark until = c.until.m_nWallMicros == 0 ? MarkOf(r) : c.until;
        EXPECT_NEAR(static_cast<double>(RemainingMillisBetween(r, c.since, until)), static_cast<double>(c.expected),
                    1.0);
    }
}

// The cost of a byte of the small chunks apart from each chunk's call: the
// slope of their time against their size, or nothing where the chunks are
// too few, too nearly of one size, or their time falls as their size grows.
TEST(RemainingTimeTest, FitsTheSmallChunksTimeAgainstTheirSize) {
    struct Chunk {
        std::int64_t bytes;
        double micros;
    };
    // `count` chunks, the i-th of size(i) bytes taking micros(i).
    auto chunks = [](int count, std::function<std::int64_t(int)> size, std::function<double(std::int64_t)> micros) {
        std::vector<Chunk> all;
        for (int i = 0; i < count; ++i) all.push_back({size(i), micros(size(i))});
        return all;
    };
    auto spread = [](int i) { return std::int64_t{100} + (i * 7919) % (16 << 10); };
    auto oneSize = [](int) { return std::int64_t{8192}; };
    auto call = [](std::int64_t bytes) { return 40 + 0.002 * static_cast<double>(bytes); };
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
        double expected;  // micros per byte; -1: nothing
    };
    const Case kCases[] = {
        {"a call's cost and a byte's", chunks(200, spread, call), 0.002},
        {"sixty-three chunks", chunks(63, spread, call), -1},
        {"sizes alike", chunks(200, oneSize, call), -1},
        {"sizes within a tenth of their mean", chunks(200, [](int i) { return std::int64_t{8000} + i % 800; }, call),
         -1},
        {"time falling as size grows",
         chunks(200, spread, [](std::int64_t b) { return 100 - 0.001 * static_cast<double>(b); }), -1},
        {"time whatever the size", chunks(200, spread, [](std::int64_t) { return 50.0; }), -1},
        // Chunks that wait 5 ms each on a disk the workers share.
        {"calls of milliseconds",
         chunks(200, spread, [](std::int64_t b) { return 5000 + 0.5 * static_cast<double>(b); }), -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // The marks hold the run's sums: the window's are their differences.
        WorkMark since{}, until{};
        since.m_nSmallChunks = 1000;
        since.m_nSmallChunkBytes = 5'000'000;
        since.m_nSmallChunkMicros = 70'000;
        since.m_fSmallChunkBytesSquared = 4e10;
        since.m_fSmallChunkBytesMicros = 3e8;
        until = since;
        for (const Chunk& k : c.chunks) {
            const auto bytes = static_cast<double>(k.bytes);
            ++until.m_nSmallChunks;
            until.m_nSmallChunkBytes += k.bytes;
            until.m_nSmallChunkMicros += static_cast<std::int64_t>(k.micros);
            until.m_fSmallChunkBytesSquared += bytes * bytes;
            until.m_fSmallChunkBytesMicros += bytes * static_cast<double>(static_cast<std::int64_t>(k.micros));
        }
        const double slope = SmallChunkByteMicros(since, until);
        if (c.expected < 0) {
            EXPECT_EQ(slope, -1);
        } else {
            EXPECT_NEAR(slope, c.expected, c.expected / 20);
        }
    }
}

}  // namespace
}  // namespace tessik
