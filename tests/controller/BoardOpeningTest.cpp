// Opening the board: the version check, the start settings, the identity and the failures.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/controller/BoardFixture.h"

#include "controller/BoardChannel.h"
#include "controller/BoardFloat.h"
#include "controller/BoardOpcodes.h"
#include "controller/DeviceAccess.h"

namespace {

using namespace kmx;
using drv::SimulatedBoard;
using drv::TraceKind;
using kmx::testing::BoardTest;

using BoardOpening = BoardTest;

// The settings must arrive on the direct channel although opening leaves batch_flag on. In the
// first frame the top byte 02 counts the words after the opcode, the next word is axis 2, and
// 0x1664E1C0 is 7500000.0 in the board's float format.
TEST_F(BoardOpening, DefaultBoardOpensWithItsStartSettingsSentAtOnce) {
    Configure([](drv::BoardOptions&) {});
    ASSERT_EQ(init_board(), 0);
    const auto frames = Records(TraceKind::Frame);
    // Six settings for each of the three axes, then the vector's two and the laser mode.
    ASSERT_EQ(frames.size(), 21u);
    for (const auto& frame : frames) EXPECT_EQ(frame.channel, kDirectChannel);
    EXPECT_EQ(frames[0].words, (std::vector<uint32_t>{0x02014301, 2, 0x1664E1C0}));
    const std::vector<uint32_t> perAxis = {kOpSetMaxspeed, kOpSetOutmode, kOpSetHomeMode,
                                           kOpSetConspeed, kOpSetProfile, kOpSetSCurve};
    // Frames are grouped by axis, so setting i of the axis with index a is frame a * 6 + i; the
    // last per-axis frame is 2 * 6 + 5 = 17 and the shared settings start at 18.
    for (int axis = 0; axis < 3; ++axis)
        for (size_t i = 0; i < perAxis.size(); ++i) EXPECT_EQ(frames[axis * 6 + i].opcode, perAxis[i]);
    EXPECT_EQ(frames[18].opcode, kOpSetVectorConspeed);
    EXPECT_EQ(frames[19].opcode, kOpSetVectorProfile);
    EXPECT_EQ(frames[20].opcode, kOpSetLaserMode);
    EXPECT_TRUE(State().batch_flag);
    EXPECT_EQ(get_board_ver(), 0x03000412);
}

// The values are put on the board before it is opened, so only the opening itself can have brought
// them into the cache.
TEST_F(BoardOpening, RefreshesTheRegisterCacheAndTheInformationBlock) {
    SimulatedBoard::SetRegister(kRegAbsolutePosition, 3, 1234);
    SimulatedBoard::SetBoardInfo({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Configure([](drv::BoardOptions&) {});
    ASSERT_EQ(init_board(), 0);
    // The state is set by hand and no sender thread runs; it goes back to idle below, before
    // TearDown closes the board.
    State().sender_state = kSenderRunning;  // reads come from the cache now
    EXPECT_EQ(read_board_register(kRegAbsolutePosition, 3), 1234);
    int info[10];
    EXPECT_EQ(get_board_info(info), 0);
    EXPECT_EQ(info[9], 10);
    State().sender_state = kSenderIdle;
}

struct VersionCase {
    uint32_t version;
    bool accepted;
};

class BoardVersions : public BoardTest, public ::testing::WithParamInterface<VersionCase> {};

// A refused board must leave nothing half open: the flag is cleared, the version reads -1 and the
// device is closed again. With boxes off, the error stays readable through get_last_err.
TEST_P(BoardVersions, OnlyTheLibrarysReleaseLineIsServed) {
    const VersionCase test = GetParam();
    Configure([&](drv::BoardOptions& options) { options.version = test.version; });
    EXPECT_EQ(init_board(), test.accepted ? 0 : -1);
    EXPECT_EQ(get_last_err(), test.accepted ? 0 : kVersionMismatch);
    if (!test.accepted) {
        EXPECT_EQ(State().board_open, 0);
        EXPECT_EQ(get_board_ver(), -1);
        EXPECT_FALSE(SimulatedBoard::IsOpen());
    }
}

// The first two cases are the lowest and highest version that share the upper three bytes 03 00
// 04. The other two change the third and the second byte, so a check of the last byte alone or of
// the first alone would fail here.
INSTANTIATE_TEST_SUITE_P(Versions, BoardVersions,
                         ::testing::Values(VersionCase{0x03000400, true}, VersionCase{0x030004FF, true},
                                           VersionCase{0x03000500, false}, VersionCase{0x03010400, false}));

TEST_F(BoardOpening, VersionMismatchShowsOneBoxWhileMessagesAreOn) {
    Configure([](drv::BoardOptions& options) { options.version = 0x03000500; });
    show_err(1);
    // The answer is queued before the call because the box is modal and opens inside init_board.
    ui::ModalScript::Instance().Answer(IDOK);
    EXPECT_EQ(init_board(), -1);
    const auto& asked = ui::ModalScript::Instance().Asked();
    ASSERT_EQ(asked.size(), 1u);
    // Each byte of the version is one number of the text: 03 00 05 00 becomes 3.0.5.0.
    EXPECT_TRUE(asked[0].text.contains("V 3.0.5.0"));
    // An error already shown in a box is not left behind as the last error, unlike the same
    // mismatch with messages off.
    EXPECT_EQ(get_last_err(), 0);
}

TEST_F(BoardOpening, AbsentDeviceFailsWithTheDriverCode) {
    Configure([](drv::BoardOptions& options) { options.present = false; });
    EXPECT_EQ(init_board(), -1);
    EXPECT_EQ(get_last_err(), kDriverOpenFailed);
    int info[10];
    EXPECT_EQ(get_board_info(info), -1);
}

// At the fixture's tenfold clock the three seconds take about 0.3 s of real time.
TEST_F(BoardOpening, BoardThatNeverBootsFailsAfterThreeSeconds) {
    Configure([](drv::BoardOptions& options) { options.neverBoots = true; });
    EXPECT_EQ(init_board(), -1);
    EXPECT_EQ(get_last_err(), kDeviceStartFailed);
    EXPECT_FALSE(SimulatedBoard::IsOpen());
}

// The serial number is made of words 0, 5, 2 and 3 of the block, in that order, each with its low
// byte first. Word 5, 0x17161514, therefore gives the bytes 20, 21, 22, 23 in second place, where
// word 1 might be expected.
TEST_F(BoardOpening, SerialNumberTakesItsBytesFromTheInformationBlock) {
    std::array<uint32_t, drv::kFlashInfoWords> flash{0x03020100, 0, 0x0B0A0908, 0x0F0E0D0C, 0, 0x17161514, 0, 0};
    Configure([&](drv::BoardOptions& options) { options.flashInfo = flash; });
    // The buffer is deliberately left unset: the sixteen zeros must come from get_sn, which clears
    // it even when it fails.
    char closed[16];
    EXPECT_EQ(get_sn(closed), -1);
    EXPECT_EQ(std::count(closed, closed + 16, 0), 16);
    ASSERT_EQ(init_board(), 0);
    char sn[16];
    ASSERT_EQ(get_sn(sn), 0);
    const char expected[16] = {0, 1, 2, 3, 20, 21, 22, 23, 8, 9, 10, 11, 12, 13, 14, 15};
    // The serial number may contain zero bytes, here at its very start, so it is compared as
    // memory and not as a string.
    EXPECT_EQ(std::memcmp(sn, expected, 16), 0);
}

// Every core kept busy while the board starts: the board's thread waits for a processor like any
// other, and the start-up must not take that for a board that does not answer its reset.
class BoardOpeningUnderLoad : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // hardware_concurrency may return 0 when the number is unknown; one spinner is started
        // even then.
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            spinners_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {}
            });
    }
    void TearDown() override {
        // The spinners are joined before the board is closed. A thread still joinable when the
        // vector is destroyed would end the whole test program.
        stop_ = true;
        for (std::thread& spinner : spinners_) spinner.join();
        BoardTest::TearDown();
    }

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

// The start-ups (device, reset, the board's answer) at a thousand times the clock's rate: the
// board holds the clock back while it starts, so the rate shortens only the host's idle waits.
TEST_F(BoardOpeningUnderLoad, EveryStartUpIsAnswered) {
    Configure([](drv::BoardOptions&) {});
    // This replaces the fixture's rate of 10; the base TearDown sets it back to 1.
    win::SetClockRate(1000.0);
    constexpr int kStartUps = 200;
    int failed = 0;
    for (int i = 0; i < kStartUps; ++i) {
        // Failures are counted instead of asserted, so the message tells how many of the 200
        // start-ups went wrong. The release makes the next round a start-up of its own.
        failed += BoardHolder().open() != 0 ? 1 : 0;
        BoardHolder().release();
    }
    EXPECT_EQ(failed, 0) << "of " << kStartUps << " start-ups";
    EXPECT_EQ(ErrorHistory()[0], 0);
    EXPECT_EQ(init_board(), 0);
}

}  // namespace
