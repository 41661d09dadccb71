#pragma once
// The watchdog that frees a stuck bulk transfer: a thread that sleeps while no transfer is under
// way and, while one is, aborts its pipes once it has run past two expiries of three seconds on
// win::GetTickCount (so three to six seconds after it began, and every three seconds after
// that while it still hangs). It waits on a condition with a time-out instead of spinning and
// ends by a flag and a join.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kmxusb {

// The rule alone: a reference tick and the count of expiries since the transfer began.
struct ExpiryRule {
    static constexpr uint32_t kExpiryMilliseconds = 3000;

    uint32_t reference = 0;
    int expiries = 0;

    void Arm(uint32_t tick) {
        reference = tick;
        expiries = 0;
    }
    // One look at the tick: true when the transfer is to be aborted now.
    bool Look(uint32_t now);
    // Milliseconds from `now` until a look can change anything.
    uint32_t Until(uint32_t now) const;
};

// Aborts the read and the write pipe of the device at `path` through a handle of its own, as the
// watchdog does from its thread.
void AbortUsbPipes(const std::string& path);

class TransferWatchdog {
public:
    // `abortPipes` runs on the watchdog's thread; the thread starts suspended.
    explicit TransferWatchdog(std::function<void()> abortPipes);
    ~TransferWatchdog();
    TransferWatchdog(const TransferWatchdog&) = delete;
    TransferWatchdog& operator=(const TransferWatchdog&) = delete;

    // Around every transfer: Resume arms the rule at the current tick.
    void Resume();
    void Suspend();

    int Aborts() const;
    // The CPU time the thread has used, in seconds.
    double ThreadCpuSeconds() const;

private:
    void Run();

    std::function<void()> abortPipes_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    ExpiryRule rule_;
    bool running_ = false;
    bool sleeping_ = false;  // waiting without a time-out: a resume must wake it
    bool stop_ = false;
    int aborts_ = 0;
    std::thread thread_;
};

}  // namespace kmxusb
