/*
 * Times USB transfers on a thread of its own and calls an abort function when one hangs. Resume
 * arms the expiry rule and wakes the thread if it sleeps; Suspend only clears a flag, which the
 * thread sees at its next look. One mutex guards the flags, the rule and the abort count.
 */
#include "tools/Kmx40Ver/TransferWatchdog.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <chrono>

#include "platform/drivers/UsbIo.h"
#include "platform/win/Clock.h"

namespace kmxusb {
namespace {

// A raised clock rate may change while the thread waits: it looks again at least this often
// while a transfer runs.
constexpr std::chrono::milliseconds kLongestWait{200};

// Converts clock milliseconds to real time: at a rate of 2, 100 become 100 * 1000 / 2 + 1 = 50001
// microseconds. The added one keeps the wait from ending a fraction early.
std::chrono::microseconds RealTime(uint32_t clockMilliseconds) {
    const double real = clockMilliseconds * 1000.0 / win::ClockRate();
    return std::clamp(std::chrono::microseconds(static_cast<int64_t>(real) + 1), std::chrono::microseconds(1),
                      std::chrono::microseconds(kLongestWait));
}

}  // namespace

void AbortUsbPipes(const std::string& path) {
    const drv::UsbHandle handle = drv::OpenUsbDevice(path);
    if (handle == drv::kInvalidUsbHandle) return;
    uint8_t reply[drv::kUsbBulkPacket];
    size_t returned = 0;
    for (const uint32_t pipe : {drv::kUsbReadPipe, drv::kUsbWritePipe})
        drv::UsbDeviceIoControl(handle, drv::kIoctlUsbAbortPipe, &pipe, sizeof pipe, reply, sizeof reply, &returned);
    drv::CloseUsbDevice(handle);
}

bool ExpiryRule::Look(uint32_t now) {
    // Unsigned subtraction stays right when the tick wraps. Armed at 0, a look at 3001 only counts
    // the expiry, and one at 6002 asks for the abort.
    if (now - reference <= kExpiryMilliseconds) return false;
    const bool abort = expiries >= 1;
    ++expiries;
    reference = now;
    return abort;
}

uint32_t ExpiryRule::Until(uint32_t now) const {
    const uint32_t passed = now - reference;
    // The added 1 matches the strict comparison in Look: after 1000 ms, 2001 remain.
    return passed > kExpiryMilliseconds ? 0 : kExpiryMilliseconds + 1 - passed;
}

// thread_ is declared last, so Run starts only once the members it uses exist.
TransferWatchdog::TransferWatchdog(std::function<void()> abortPipes)
    : abortPipes_(std::move(abortPipes)), thread_([this] { Run(); }) {}

TransferWatchdog::~TransferWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void TransferWatchdog::Resume() {
    const uint32_t now = win::GetTickCount();
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        rule_.Arm(now);
        running_ = true;
        wake = sleeping_;
    }
    // A thread already waiting with a time-out looks again when it ends; only a sleeping one
    // needs waking, once per burst of transfers.
    if (wake) wake_.notify_one();
}

void TransferWatchdog::Suspend() {
    std::lock_guard lock(mutex_);
    running_ = false;
}

int TransferWatchdog::Aborts() const {
    std::lock_guard lock(mutex_);
    return aborts_;
}

double TransferWatchdog::ThreadCpuSeconds() const {
    clockid_t clock;
    timespec used{};
    if (pthread_getcpuclockid(const_cast<std::thread&>(thread_).native_handle(), &clock) != 0 ||
        clock_gettime(clock, &used) != 0)
        return 0.0;
    return static_cast<double>(used.tv_sec) + used.tv_nsec / 1e9;
}

void TransferWatchdog::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (!running_) {
            sleeping_ = true;
            wake_.wait(lock, [this] { return stop_ || running_; });
            sleeping_ = false;
            continue;
        }
        const uint32_t now = win::GetTickCount();
        if (rule_.Look(now)) {
            ++aborts_;
            // Aborting without the lock lets Resume and Suspend proceed meanwhile; the loop then
            // reads the flags afresh.
            lock.unlock();
            abortPipes_();
            lock.lock();
            continue;
        }
        wake_.wait_for(lock, RealTime(rule_.Until(now)));
    }
}

}  // namespace kmxusb
