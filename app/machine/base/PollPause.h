#pragma once
// The pause between two questions to the controller while the host waits for it. The controller
// library's board (or its simulation) and its sender run on the host's cores: a loop that only
// asks takes their time, and on one core the motion it waits for hardly advances. The first
// pauses only give the core away, so a short block of motion ends without delay; longer waits
// sleep, doubling up to a millisecond, which is still far below what an operator notices.
#include <algorithm>
#include <chrono>
#include <thread>

namespace machine {

class PollPause {
public:
    void Wait() {
        if (rounds_ < kYieldRounds) {
            ++rounds_;
            std::this_thread::yield();
            return;
        }
        std::this_thread::sleep_for(sleep_);
        sleep_ = std::min(sleep_ * 2, kLongestSleep);
    }

private:
    static constexpr int kYieldRounds = 64;
    static constexpr std::chrono::microseconds kFirstSleep{20};
    static constexpr std::chrono::microseconds kLongestSleep{1000};

    int rounds_ = 0;
    std::chrono::microseconds sleep_ = kFirstSleep;
};

}  // namespace machine
