#include "platform/gdi/BandThreads.h"

#include <algorithm>
#include <system_error>

#include "platform/gdi/UntilProcessEnd.h"

namespace gdi {

namespace {

// More than four threads drew a full-screen redraw's bands no faster: the threads share the
// memory the pixels wait on, and on a busy machine extra threads find no processor to run on.
constexpr unsigned kMostThreads = 4;

}  // namespace

BandThreads* BandThreads::Shared() {
    return UntilProcessEnd<BandThreads>::Get(
        [] { return BandThreads(std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads) - 1); },
        [](BandThreads& threads) { threads.Stop(); });
}

BandThreads::BandThreads(unsigned helpers) {
    helpers_.reserve(helpers);
    // A process out of threads draws with those it got, or on the caller's thread alone.
    try {
        for (std::size_t i = 0; i < helpers; ++i) helpers_.emplace_back([this, i] { Serve(i); });
    } catch (const std::system_error&) {}
    shares_.resize(helpers_.size() + 1);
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
    untaken_ = bands;
    finished_ = 0;
    // Each thread's share is the same rows from one picture to the next, so that the rows it drew
    // last are still in its own cache.
    const std::size_t threads = shares_.size();
    for (std::size_t thread = 0; thread < threads; ++thread)
        shares_[thread] = Share{thread * bands / threads, (thread + 1) * bands / threads};
    wake_.notify_all();
    DrawUntaken(lock, threads - 1);
    // The task and its context live in the caller's frame: no thread may still be in a call when
    // this returns.
    done_.wait(lock, [this] { return finished_ == bands_; });
    bands_ = 0;
}

void BandThreads::Serve(std::size_t thread) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || untaken_ > 0; });
        if (stop_) return;
        DrawUntaken(lock, thread);
    }
}

std::size_t BandThreads::Take(std::size_t thread) {
    --untaken_;
    Share& own = shares_[thread];
    if (own.next < own.end) return own.next++;
    // A thread the machine holds up leaves the last bands of its share to the others.
    for (std::size_t step = 1; step < shares_.size(); ++step) {
        Share& other = shares_[(thread + step) % shares_.size()];
        if (other.next < other.end) return --other.end;
    }
    return bands_;  // not reached: untaken_ counts the bands left in the shares
}

void BandThreads::DrawUntaken(std::unique_lock<std::mutex>& lock, std::size_t thread) {
    while (untaken_ > 0) {
        const std::size_t band = Take(thread);
        const Task task = task_;
        const void* const context = context_;
        lock.unlock();
        task(context, band);
        lock.lock();
        if (++finished_ == bands_) done_.notify_all();
    }
}

}  // namespace gdi
