// Many lines from one thread while another polls the status and a third posts stops: nothing
// hangs, nothing crashes, and afterwards the queue and the board agree again. Run under
// ThreadSanitizer by scripts/test.sh.
#include <atomic>
#include <thread>

#include "tests/controller/QueueFixture.h"

#include "controller/BoardOpcodes.h"

namespace {

using namespace kmx;
using kmx::testing::OpenBoardTest;

class QueueStress : public OpenBoardTest {
protected:
    void ShapeBoard(drv::BoardOptions& options) override {
        options.instantMotion = true;
        options.trace = false;  // a long run
    }
};

TEST_F(QueueStress, LinesWhileStatusIsPolledAndStopsArePosted) {
    constexpr int kLines = 10000;
    constexpr int kStops = 5;
    std::atomic<int> posted{0};
    std::atomic<bool> finished{false};
    std::thread poller([&] {
        while (!finished) {
            int pos = 0;
            get_abs_pos(2, &pos);
            check_batch_done();
            check_done(3);
            check_buffer(0);
            get_rate(3);
            get_cmd_counter();
        }
    });
    std::thread stopper([&] {
        for (int stop = 1; stop <= kStops; ++stop) {
            while (posted < stop * kLines / (kStops + 1)) std::this_thread::yield();
            decel_stop2(2, 3);
        }
    });
    for (int i = 0; i < kLines; ++i) {
        // A post may wait for room while a stop empties the queue, never longer than its bound.
        fast_line2(2, 3, 3, -3);
        ++posted;
    }
    stopper.join();
    finished = true;
    poller.join();

    EXPECT_EQ(decel_stop3(2, 3, 4), 0);
    EXPECT_EQ(QueuedCommands(), 0u);
    EXPECT_EQ(check_buffer(0), 2);
    EXPECT_EQ(fast_line2(2, 10, 3, 10), 0);
    EXPECT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    EXPECT_EQ(get_cmd_counter(), 1);
    EXPECT_FALSE(State().send_failed);
}

}  // namespace
