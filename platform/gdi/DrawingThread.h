#pragma once
// A thread that draws one job at a time behind its caller, so that the caller can gather the next
// batch of figures while the last one is drawn. It is started when the first job comes, waits idle
// between jobs, and is stopped and joined when the process ends, after the job it is drawing.
//
// One job at a time: a caller that finds the thread busy with another job draws its own where it
// stands, rather than waiting. A context still drawing while the process's statics are destroyed
// finds no thread (Shared() gives null) and draws alone.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace gdi {

class DrawingThread {
public:
    using Job = void (*)(void* context);

    // The process's thread; null when none could be started or the process is ending.
    static DrawingThread* Shared();

    DrawingThread();
    ~DrawingThread();
    DrawingThread(const DrawingThread&) = delete;
    DrawingThread& operator=(const DrawingThread&) = delete;

    // Starts job(context) on the thread and returns a ticket for Finish; 0, without calling the
    // job, when the thread is drawing another. The job must not throw, and its context must live
    // until Finish returns.
    std::uint64_t TryStart(Job job, void* context);
    // Returns when the job of the ticket has returned.
    void Finish(std::uint64_t ticket);

private:
    // Draws the job given, if any, and joins the thread.
    void Stop();
    void Serve();

    std::mutex mutex_;              // over the fields below
    std::condition_variable wake_;  // a job to draw, or the end
    std::condition_variable done_;  // a job drawn
    Job job_ = nullptr;             // the job waiting or being drawn; null when idle
    void* context_ = nullptr;
    std::uint64_t started_ = 0;   // tickets given out: the latest job's
    std::uint64_t finished_ = 0;  // the latest job drawn
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace gdi
