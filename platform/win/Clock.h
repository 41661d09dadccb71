#pragma once
// The system's clock: sleeps, the millisecond tick and calendar seconds. Tests may raise its
// rate, so that waits of seconds (a board that never answers its reset) pass in milliseconds:
// at rate r a sleep of t lasts t / r, and the tick and the calendar run r times faster.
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

}  // namespace win
