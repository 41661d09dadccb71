#pragma once
// The system's clock: sleeps, the millisecond tick and calendar seconds. Tests may raise its
// rate, so that waits of seconds (a board that never answers its reset) pass in milliseconds:
// at rate r a sleep of t lasts t / r, and the tick and the calendar run r times faster.
//
// A simulated device whose thread stands in for hardware with a processor of its own may pace the
// clock (ClockPacer): the clock then never runs more than a lead past the device's last look at
// it. A loaded machine that leaves the device's thread waiting for a processor slows the clock
// instead of letting a wait for the device run out before the device had a chance to answer; a
// raised rate cannot outrun the device either.
#include <cstdint>

namespace win {

void Sleep(uint32_t milliseconds);
// Milliseconds since an arbitrary start, wrapping like GetTickCount.
uint32_t GetTickCount();
// Whole seconds of the calendar clock, like time(nullptr).
int64_t CalendarSeconds();

// 1 is real time. Changing the rate keeps the tick and the calendar running on from their
// current readings.
void SetClockRate(double rate);
double ClockRate();

// Paces the clock while it lives; one pacer at a time, beaten by one thread.
class ClockPacer {
public:
    explicit ClockPacer(uint32_t leadMilliseconds);
    ~ClockPacer();
    ClockPacer(const ClockPacer&) = delete;
    ClockPacer& operator=(const ClockPacer&) = delete;

    // The device looks at the clock: it may run on to the lead past this reading, which is returned.
    uint32_t Beat();

private:
    double lead_;
};

}  // namespace win
