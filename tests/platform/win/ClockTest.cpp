#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(Clock, RaisedRateShortensSleepsAndSpeedsTheTick) {
    win::SetClockRate(20.0);
    const uint32_t tick = win::GetTickCount();
    const auto start = std::chrono::steady_clock::now();
    win::Sleep(1000);
    const auto real = std::chrono::steady_clock::now() - start;
    const uint32_t ticked = win::GetTickCount() - tick;
    win::SetClockRate(1.0);
    EXPECT_LT(real, std::chrono::milliseconds(500));
    EXPECT_GE(ticked, 1000u);
}

TEST(Clock, CalendarFollowsTheRate) {
    win::SetClockRate(1000.0);
    const int64_t start = win::CalendarSeconds();
    win::Sleep(5000);
    const int64_t passed = win::CalendarSeconds() - start;
    win::SetClockRate(1.0);
    EXPECT_GE(passed, 4);
}

TEST(Clock, RefusesRatesThatStopTime) {
    win::SetClockRate(0.0);
    win::SetClockRate(-2.0);
    EXPECT_EQ(win::ClockRate(), 1.0);
}

// A pacer's clock stops at the lead past the last beat, goes on from there without a jump, and a
// sleep lasts until the clock has run its time; without the pacer the clock runs freely again.
TEST(Clock, PacedClockRunsNoFurtherThanTheLeadPastTheLastBeat) {
    win::SetClockRate(1000.0);
    uint32_t firstBeat = 0;
    {
        win::ClockPacer pacer(10);
        firstBeat = pacer.Beat();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // 20 s at this rate
        EXPECT_LE(win::GetTickCount() - firstBeat, 10u);
        EXPECT_LE(pacer.Beat() - firstBeat, 10u);
        std::atomic<bool> slept{false};
        std::thread sleeper([&] {
            win::Sleep(200);
            slept = true;
        });
        int beats = 0;
        for (; !slept; ++beats) {
            pacer.Beat();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sleeper.join();
        EXPECT_GE(beats, 18);
        EXPECT_GE(win::GetTickCount() - firstBeat, 200u);
    }
    const uint32_t free = win::GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(win::GetTickCount() - free, 1000u);
    win::SetClockRate(1.0);
}

}  // namespace
