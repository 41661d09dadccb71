// The version tool's own access to the PCI board over the simulated board: the reset, the flash
// information by board queries, a board that never boots and a board another program holds.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "platform/drivers/BoardLock.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"
#include "tools/Ostrel/CBoardExchange.h"
#include "tools/Ostrel/CPciBoard.h"

namespace {

class OstrelBoard : public testing::Test {
protected:
    void SetUp() override {
        drv::SimulatedBoard::Reset();
        options_.bootDelay = std::chrono::milliseconds(0);
        options_.version = 0x03000412;
        options_.hardwareVersion = 0x02010003;
        options_.flashInfo[0] = 0x00C0FFEE;
        win::SetClockRate(10);
    }
    void TearDown() override {
        win::SetClockRate(1);
        drv::SimulatedBoard::Reset();
    }
    drv::BoardOptions options_;
    int resetMessages_ = 0;
    std::function<void()> CountResetMessage() {
        return [this] { ++resetMessages_; };
    }
};

TEST_F(OstrelBoard, FlashWordsGiveFirmwareSerialAndHardware) {
    drv::SimulatedBoard::Configure(options_);
    ostrel::CPciBoard board;
    ASSERT_EQ(board.Open(CountResetMessage()), ostrel::CPciBoard::kOpened);
    EXPECT_EQ(resetMessages_, 1);
    ostrel::CBoardExchange exchange(board);
    ostrel::BoardInformation information;
    ASSERT_TRUE(exchange.read_flash_board_info(information));
    EXPECT_EQ(information.firmware, 0x03000412u);
    EXPECT_EQ(information.serial, 0x00C0FFEEu);
    EXPECT_EQ(information.hardware, 0x02010003u);
}

TEST_F(OstrelBoard, ABoardThatNeverBootsFailsAfterThreeSeconds) {
    options_.neverBoots = true;
    drv::SimulatedBoard::Configure(options_);
    ostrel::CPciBoard board;
    const int64_t start = win::CalendarSeconds();
    EXPECT_EQ(board.Open(CountResetMessage()), ostrel::CPciBoard::kNoReset);
    EXPECT_GE(win::CalendarSeconds() - start, 3);
    EXPECT_FALSE(board.IsOpen());
}

// Another program holds the board: nothing of the board is touched, not even opened.
TEST_F(OstrelBoard, ABoardHeldElsewhereIsRefusedUntouched) {
    drv::SimulatedBoard::Configure(options_);
    drv::BoardLock other;
    ASSERT_TRUE(other.Acquire(0));
    ostrel::CPciBoard board;
    EXPECT_EQ(board.Open(CountResetMessage()), ostrel::CPciBoard::kBoardBusy);
    EXPECT_FALSE(drv::SimulatedBoard::IsOpen());
    EXPECT_TRUE(drv::SimulatedBoard::Trace().empty());
    EXPECT_EQ(resetMessages_, 0);
    other.Release();
    EXPECT_EQ(board.Open(CountResetMessage()), ostrel::CPciBoard::kOpened);
}

}  // namespace
