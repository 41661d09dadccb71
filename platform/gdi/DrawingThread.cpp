/*
 * Hands one job at a time to a worker thread. TryStart stores the job under the mutex and wakes
 * Serve, which runs it and then advances finished_, the count Finish waits on. job_ stays set
 * until the job has returned, so it also serves as the busy flag.
 */
#include "platform/gdi/DrawingThread.h"

#include <system_error>

#include "platform/gdi/UntilProcessEnd.h"

namespace gdi {

DrawingThread* DrawingThread::Shared() {
    DrawingThread* const thread = UntilProcessEnd<DrawingThread>::Get([] { return DrawingThread(); },
                                                                      [](DrawingThread& drawing) { drawing.Stop(); });
    return thread != nullptr && thread->thread_.joinable() ? thread : nullptr;
}

DrawingThread::DrawingThread() {
    // A process out of threads draws every job on its caller's thread.
    try {
        thread_ = std::thread([this] { Serve(); });
    } catch (const std::system_error&) {}
}

DrawingThread::~DrawingThread() { Stop(); }

void DrawingThread::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Tickets count from 1, so 0 can mean refused; Finish(0) returns at once.
std::uint64_t DrawingThread::TryStart(Job job, void* context) {
    std::uint64_t ticket = 0;
    {
        const std::lock_guard lock(mutex_);
        if (job_ != nullptr || stop_ || !thread_.joinable()) return 0;
        job_ = job;
        context_ = context;
        ticket = ++started_;
    }
    wake_.notify_one();
    return ticket;
}

void DrawingThread::Finish(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    // Ends: the thread draws every job it was given before it stops.
    done_.wait(lock, [&] { return finished_ >= ticket; });
}

void DrawingThread::Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || job_ != nullptr; });
        // If stop_ is set while a job waits, that job is drawn first and the loop ends on the next
        // pass.
        if (job_ == nullptr) return;
        const Job job = job_;
        void* const context = context_;
        // Unlocked while drawing, so that TryStart can refuse at once instead of blocking for the
        // whole job.
        lock.unlock();
        job(context);
        lock.lock();
        job_ = nullptr;
        ++finished_;
        done_.notify_all();
    }
}

}  // namespace gdi
