#include "platform/win/Clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

namespace win {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The clock reads base + (now - since) * rate; a change of the rate moves base and since. A paced
// clock stops at its limit: base becomes the limit and since the moment it was reached, so that
// it goes on from there, without a jump, once the pacer moves the limit.
struct ScaledClock {
    std::mutex mutex;
    double rate = 1.0;
    SteadyClock::time_point since = SteadyClock::now();
    double baseMilliseconds = 0.0;
    double calendarBase = static_cast<double>(std::time(nullptr));
    std::optional<double> paceLimit;

    double MillisecondsLocked() {
        const SteadyClock::time_point now = SteadyClock::now();
        const std::chrono::duration<double, std::milli> elapsed = now - since;
        const double reading = baseMilliseconds + elapsed.count() * rate;
        if (!paceLimit || reading <= *paceLimit) return reading;
        baseMilliseconds = std::max(baseMilliseconds, *paceLimit);
        since = now;
        return baseMilliseconds;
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

// Sleeps until the clock has run the time, which a pacer may stretch.
void Sleep(uint32_t milliseconds) {
    const double end = Milliseconds() + milliseconds;
    for (double left = milliseconds; left > 0; left = end - Milliseconds())
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left / ClockRate()));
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

ClockPacer::ClockPacer(uint32_t leadMilliseconds) : lead_(leadMilliseconds) {
    ScaledClock& clock = Clock();
    std::lock_guard lock(clock.mutex);
    clock.paceLimit = clock.MillisecondsLocked() + lead_;
}

ClockPacer::~ClockPacer() {
    ScaledClock& clock = Clock();
    std::lock_guard lock(clock.mutex);
    clock.paceLimit.reset();
}

uint32_t ClockPacer::Beat() {
    ScaledClock& clock = Clock();
    std::lock_guard lock(clock.mutex);
    const double reading = clock.MillisecondsLocked();
    clock.paceLimit = reading + lead_;
    return static_cast<uint32_t>(static_cast<uint64_t>(reading));
}

}  // namespace win
