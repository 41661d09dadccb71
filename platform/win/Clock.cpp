#include "platform/win/Clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace win {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The clock reads base + (now - since) * rate; a change of the rate moves base and since.
struct ScaledClock {
    std::mutex mutex;
    double rate = 1.0;
    SteadyClock::time_point since = SteadyClock::now();
    double baseMilliseconds = 0.0;
    double calendarBase = static_cast<double>(std::time(nullptr));

    double MillisecondsLocked() const {
        const std::chrono::duration<double, std::milli> elapsed = SteadyClock::now() - since;
        return baseMilliseconds + elapsed.count() * rate;
    }
};

ScaledClock& Clock() {
    static ScaledClock clock;
    return clock;
}

double Milliseconds() {
    ScaledClock& clock = Clock();
    std::lock_guard lock(clock.mutex);
    return clock.MillisecondsLocked();
}

}  // namespace

void Sleep(uint32_t milliseconds) {
    const double rate = ClockRate();
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(milliseconds / rate));
}

uint32_t GetTickCount() { return static_cast<uint32_t>(static_cast<uint64_t>(Milliseconds())); }

int64_t CalendarSeconds() {
    ScaledClock& clock = Clock();
    std::lock_guard lock(clock.mutex);
    return static_cast<int64_t>(clock.calendarBase + clock.MillisecondsLocked() / 1000.0);
}

void SetClockRate(double rate) {
    if (!(rate > 0.0)) return;
    ScaledClock& clock = Clock();
    std::lock_guard lock(clock.mutex);
    clock.baseMilliseconds = clock.MillisecondsLocked();
    clock.since = SteadyClock::now();
    clock.rate = rate;
}

double ClockRate() {
    ScaledClock& clock = Clock();
    std::lock_guard lock(clock.mutex);
    return clock.rate;
}

}  // namespace win
