// The job queue and the end events, shared between threads.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/job_queue.h"
#include "engine/manual_reset_event.h"

namespace tessik {
namespace {

using namespace std::chrono_literals;

TEST(JobQueueTest, FirstInFirstOut) {
    JobQueue queue;
    CopyJob job;
    EXPECT_FALSE(queue.TakeJob(job));
    for (int i = 0; i < 25; ++i) queue.AppendJob({JobCopyFile, "s" + std::to_string(i), "d" + std::to_string(i)});
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(queue.TakeJob(job));
        EXPECT_EQ(job.m_strSource, "s" + std::to_string(i));
        EXPECT_EQ(job.m_strDest, "d" + std::to_string(i));
    }
    EXPECT_FALSE(queue.TakeJob(job));
}

TEST(JobQueueTest, ClearDropsEveryJob) {
    JobQueue queue;
    queue.AppendJob({JobMakeDir, "a", "b"});
    queue.Clear();
    CopyJob job;
    EXPECT_FALSE(queue.TakeJob(job));
}

TEST(JobQueueTest, ProducerAndConsumerOnTwoThreadsLoseNothing) {
    JobQueue queue;
    constexpr int kJobs = 20000;
    std::thread producer([&] {
        for (int i = 0; i < kJobs; ++i) queue.AppendJob({JobCopyFile, std::to_string(i), {}});
    });
    int expected = 0;
    CopyJob job;
    while (expected < kJobs) {
        if (!queue.TakeJob(job)) {
            queue.WaitForJob(10ms);
            continue;
        }
        ASSERT_EQ(job.m_strSource, std::to_string(expected));
        ++expected;
    }
    producer.join();
}

TEST(JobQueueTest, WaitReturnsOnAppend) {
    JobQueue queue;
    std::thread producer([&] {
        std::this_thread::sleep_for(20ms);
        queue.AppendJob({});
    });
    // The bound is far longer than the append takes; the wait must end with
    // the append, not with the bound.
    const auto started = std::chrono::steady_clock::now();
    queue.WaitForJob(60s);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    CopyJob job;
    EXPECT_TRUE(queue.TakeJob(job));
    producer.join();
}

TEST(ManualResetEventTest, StaysSignalledUntilReset) {
    ManualResetEvent event;
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(1ms));
    event.Set();
    EXPECT_TRUE(event.IsSet());
    event.Wait();
    EXPECT_TRUE(event.WaitFor(0ms));
    event.Reset();
    EXPECT_FALSE(event.IsSet());
}

TEST(ManualResetEventTest, WakesAWaiterOnAnotherThread) {
    ManualResetEvent event;
    std::thread setter([&] {
        std::this_thread::sleep_for(10ms);
        event.Set();
    });
    event.Wait();
    EXPECT_TRUE(event.IsSet());
    setter.join();
}

}  // namespace
}  // namespace tessik
