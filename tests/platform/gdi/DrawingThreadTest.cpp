// The drawing thread: one job at a time, a busy thread refused rather than waited for, and a
// ticket's Finish returning only after its job, whichever callers come between.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/gdi/DrawingThread.h"

namespace gdi_test {
namespace {

using gdi::DrawingThread;

// A job that holds the thread until it is let go, so that a test can find the thread busy; every
// wait ends after a while, so that a fault fails the test instead of hanging it.
struct HeldJob {
    std::mutex mutex;
    std::condition_variable changed;
    bool running = false;
    bool released = false;
    std::atomic<bool> done{false};

    static void Run(void* context) {
        HeldJob& job = *static_cast<HeldJob*>(context);
        std::unique_lock lock(job.mutex);
        job.running = true;
        job.changed.notify_all();
        job.changed.wait_for(lock, std::chrono::seconds(10), [&] { return job.released; });
        job.done = true;
    }
    bool WaitUntilRunning() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return running; });
    }
    void Release() {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

void CountJob(void* context) { ++*static_cast<std::atomic<int>*>(context); }

TEST(GdiDrawingThread, RefusesASecondJobWhileOneIsDrawn) {
    DrawingThread thread;
    HeldJob held;
    const std::uint64_t ticket = thread.TryStart(&HeldJob::Run, &held);
    ASSERT_NE(ticket, 0u);
    ASSERT_TRUE(held.WaitUntilRunning());
    std::atomic<int> count{0};
    EXPECT_EQ(thread.TryStart(&CountJob, &count), 0u);
    held.Release();
    thread.Finish(ticket);
    EXPECT_TRUE(held.done);
    EXPECT_EQ(count, 0);
    // Free again once the job is drawn.
    const std::uint64_t next = thread.TryStart(&CountJob, &count);
    EXPECT_GT(next, ticket);
    thread.Finish(next);
    EXPECT_EQ(count, 1);
}

TEST(GdiDrawingThread, FinishWaitsForTheJobOfItsTicket) {
    DrawingThread thread;
    std::atomic<int> count{0};
    for (int i = 1; i <= 200; ++i) {
        const std::uint64_t ticket = thread.TryStart(&CountJob, &count);
        ASSERT_NE(ticket, 0u);
        thread.Finish(ticket);
        ASSERT_EQ(count, i);
        // A ticket already finished returns at once, after later jobs too.
        thread.Finish(ticket);
    }
}

TEST(GdiDrawingThread, DrawsTheJobGivenBeforeItStops) {
    std::atomic<int> count{0};
    {
        DrawingThread thread;
        ASSERT_NE(thread.TryStart(&CountJob, &count), 0u);
    }
    EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace gdi_test
