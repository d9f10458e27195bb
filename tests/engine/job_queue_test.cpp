// The job queue and the end events, shared between threads.
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/job_queue.h"
#include "engine/manual_reset_event.h"
#include "engine/run.h"
#include "support/scripted_prompt.h"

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
    // A window of one makes the two threads meet at every job; the default
    // one is met only now and then.
    for (const std::size_t window : {std::size_t{1}, std::size_t{2}, std::size_t{7}, JobQueue::kDefaultWindow}) {
        SCOPED_TRACE(window);
        JobQueue queue(window);
        constexpr int kJobs = 20000;
        std::thread producer([&] {
            for (int i = 0; i < kJobs; ++i) ASSERT_TRUE(queue.AppendJob({JobCopyFile, std::to_string(i), {}}));
        });
        int expected = 0;
        CopyJob job;
        while (expected < kJobs) {
            if (!queue.TakeJob(job)) {
                queue.WaitForJob(10ms);
                continue;
            }
            EXPECT_LE(queue.Size(), window);
            ASSERT_EQ(job.m_strSource, std::to_string(expected));
            ++expected;
        }
        producer.join();
    }
}

// A producer blocked on a full window, run on its own thread. Each test ends
// the wait one way; should the wait never end, the test fails instead of
// hanging, and the queue is closed so the thread can be joined.
class BlockedProducer {
public:
    BlockedProducer(JobQueue& queue, CopyJob job) : m_queue(queue) {
        m_thread = std::thread([this, job] { m_result.set_value(m_queue.AppendJob(job)); });
        m_future = m_result.get_future();
    }
    ~BlockedProducer() {
        m_queue.Close();
        m_thread.join();
    }
    // Whether the append has returned within `within`. That it has not is
    // only seen by letting a time pass: the tests give it 50 ms once the
    // producer is known to wait (JobQueue::AwaitBlockedProducer).
    bool Returned(std::chrono::milliseconds within) { return m_future.wait_for(within) == std::future_status::ready; }
    bool Result() { return m_future.get(); }

private:
    JobQueue& m_queue;
    std::promise<bool> m_result;
    std::future<bool> m_future;
    std::thread m_thread;
};

TEST(JobQueueTest, ProducerWaitsAtTheWindowUntilHalfOfItIsTaken) {
    JobQueue queue(4);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(queue.AppendJob({JobCopyFile, std::to_string(i), {}}));
    EXPECT_FALSE(queue.IsFull());
    ASSERT_TRUE(queue.AppendJob({JobCopyFile, "3", {}}));
    EXPECT_TRUE(queue.IsFull());

    BlockedProducer producer(queue, {JobCopyFile, "4", {}});
    ASSERT_TRUE(queue.AwaitBlockedProducer(60s));
    EXPECT_FALSE(producer.Returned(50ms));
    EXPECT_EQ(queue.Size(), 4u);

    CopyJob job;
    ASSERT_TRUE(queue.TakeJob(job));
    EXPECT_FALSE(producer.Returned(50ms));  // three left: above half the window
    ASSERT_TRUE(queue.TakeJob(job));
    ASSERT_TRUE(producer.Returned(60s));
    EXPECT_TRUE(producer.Result());

    std::vector<std::string> rest;
    while (queue.TakeJob(job)) rest.push_back(job.m_strSource);
    EXPECT_EQ(rest, (std::vector<std::string>{"2", "3", "4"}));
}

TEST(JobQueueTest, ARunsStopEndsAWaitForRoom) {
    test::ScriptedPrompt prompt;
    RunOptions options;
    options.m_nJobWindow = 1;
    tessik::Run run(prompt, options);
    ASSERT_TRUE(run.AppendJob({}));
    BlockedProducer producer(run.Jobs(), {});
    ASSERT_TRUE(run.Jobs().AwaitBlockedProducer(60s));
    EXPECT_FALSE(producer.Returned(50ms));
    // From another thread, as a window's stop button or a prompt's answer.
    std::thread([&] { run.RequestStop(); }).join();
    ASSERT_TRUE(producer.Returned(60s));
    EXPECT_FALSE(producer.Result());
    EXPECT_EQ(run.Jobs().Size(), 1u);
}

TEST(JobQueueTest, CloseEndsAWaitForRoomAndRefusesUntilCleared) {
    JobQueue queue(1);
    ASSERT_TRUE(queue.AppendJob({}));
    {
        BlockedProducer producer(queue, {});
        ASSERT_TRUE(queue.AwaitBlockedProducer(60s));
        queue.WakeWaiters();  // a wake alone is no room: the producer keeps waiting
        EXPECT_FALSE(producer.Returned(50ms));
        queue.Close();
        ASSERT_TRUE(producer.Returned(60s));
        EXPECT_FALSE(producer.Result());
    }
    CopyJob job;
    ASSERT_TRUE(queue.TakeJob(job));
    EXPECT_FALSE(queue.AppendJob({}));
    queue.Clear();
    EXPECT_TRUE(queue.AppendJob({}));
}

TEST(JobQueueTest, WaitReturnsOnAppend) {
    JobQueue queue;
    bool idle = false;
    std::thread producer([&] {
        idle = queue.AwaitIdleConsumer(60s);  // the append meets the wait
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
    EXPECT_TRUE(idle);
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
    // The setter waits a moment so that, as a rule, the wait has begun: an
    // event has no count of its waiters to wait for, and a Set before the
    // Wait must pass too.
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
