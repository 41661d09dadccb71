#include "platform/gdi/BandThreads.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace gdi {

namespace {

// More than four threads drew a full-screen redraw's bands no faster: the threads share the
// memory the pixels wait on, and on a busy machine extra threads find no processor to run on.
constexpr unsigned kMostThreads = 4;

// Set once the process's threads are joined: constant initialized and never destroyed, so it can
// still be read at the very end of the process.
constinit std::atomic<bool> gThreadsJoined{false};

}  // namespace

BandThreads* BandThreads::Shared() {
    if (gThreadsJoined.load(std::memory_order_acquire)) return nullptr;
    struct Process {
        BandThreads threads{std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads) - 1};
        ~Process() {
            threads.Stop();
            gThreadsJoined.store(true, std::memory_order_release);
        }
    };
    static Process process;
    return &process.threads;
}

BandThreads::BandThreads(unsigned helpers) {
    helpers_.reserve(helpers);
    // A process out of threads draws with those it got, or on the caller's thread alone.
    try {
        for (unsigned i = 0; i < helpers; ++i) helpers_.emplace_back([this] { Serve(); });
    } catch (const std::system_error&) {}
}

BandThreads::~BandThreads() { Stop(); }

void BandThreads::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
    helpers_.clear();
}

void BandThreads::RunTasks(std::size_t bands, Task task, const void* context) {
    const std::unique_lock picture(picture_, std::try_to_lock);
    if (!picture.owns_lock() || helpers_.empty() || bands < 2) {
        for (std::size_t band = 0; band < bands; ++band) task(context, band);
        return;
    }
    std::unique_lock lock(mutex_);
    task_ = task;
    context_ = context;
    bands_ = bands;
    next_ = 0;
    finished_ = 0;
    wake_.notify_all();
    DrawUntaken(lock);
    // The task and its context live in the caller's frame: no thread may still be in a call when
    // this returns.
    done_.wait(lock, [this] { return finished_ == bands_; });
    bands_ = 0;
    next_ = 0;
}

void BandThreads::Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || next_ < bands_; });
        if (stop_) return;
        DrawUntaken(lock);
    }
}

void BandThreads::DrawUntaken(std::unique_lock<std::mutex>& lock) {
    while (next_ < bands_) {
        const std::size_t band = next_++;
        const Task task = task_;
        const void* const context = context_;
        lock.unlock();
        task(context, band);
        lock.lock();
        if (++finished_ == bands_) done_.notify_all();
    }
}

}  // namespace gdi
