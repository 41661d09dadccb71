#include "platform/win/Clock.h"

#include <gtest/gtest.h>

#include <chrono>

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

}  // namespace
