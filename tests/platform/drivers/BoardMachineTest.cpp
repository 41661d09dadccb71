// The simulated board's execution, driven with board times chosen by the test: no thread, no
// clock, so every time below is exact.
#include "platform/drivers/BoardMachine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <string>

namespace {

using namespace drv;

// The board float of a speed (exponent byte, sign bit 23, fraction).
uint32_t BoardFloat(double x) {
    const uint32_t single = std::bit_cast<uint32_t>(static_cast<float>(x));
    return ((((single >> 23) & 0xFF) - 127) & 0xFF) << 24 | (single & 0x7FFFFF);
}

class BoardMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        options_.batchFifoCapacity = 4;
        machine_.Configure(options_);
        machine_.Restart(0);
    }

    void Take(std::vector<uint32_t> frame, int channel = 2, uint32_t now = 0) {
        machine_.Take(frame, channel, now, trace_);
    }
    void At(uint32_t now) { machine_.Advance(now, trace_); }
    uint32_t Reg(uint32_t reg, int index) const { return *machine_.Register(reg, index, 0); }

    std::vector<TraceRecord> Executed(bool motionOnly = true) const {
        std::vector<TraceRecord> records;
        for (const auto& r : trace_)
            if (r.kind == TraceKind::Executed && (!motionOnly || (r.opcode & 0xFF) == 0)) records.push_back(r);
        return records;
    }

    BoardOptions options_;
    BoardMachine machine_;
    std::vector<TraceRecord> trace_;
};

struct TimedMove {
    const char* name;
    std::vector<uint32_t> frame;
    uint32_t endTime;  // ms at the default speeds: 2000 constant, profile 2000 / 8000 / 80000
    std::array<int32_t, 3> positions;
};

class BoardMachineTiming : public BoardMachineTest, public ::testing::WithParamInterface<TimedMove> {};

TEST_P(BoardMachineTiming, MotionTakesTheTimeItsSpeedsGive) {
    const TimedMove& move = GetParam();
    Take(move.frame);
    At(0);
    At(move.endTime - 1);
    EXPECT_TRUE(Executed().empty());
    EXPECT_EQ(Reg(0x400, 2) >> 24, 0x40u);
    At(move.endTime);
    const auto done = Executed();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].endTime, move.endTime);
    EXPECT_EQ(done[0].positions, move.positions);
    EXPECT_FALSE(done[0].cutShort);
    EXPECT_EQ(Reg(0x800, 1), 1u);
    EXPECT_EQ(Reg(0x400, 2) >> 24, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, BoardMachineTiming,
    ::testing::Values(TimedMove{"ConPmove", {0x02010000, 2, 100}, 50, {100, 0, 0}},
                      TimedMove{
                          "ConLine2", {0x03022000, 0x0302, 300, static_cast<uint32_t>(-400)}, 250, {300, -400, 0}},
                      // Up from 2000 to 8000 in 75 ms over 375 pulses, 125 ms of cruise, 75 ms down.
                      TimedMove{"FastPmoveWithCruise", {0x02014000, 2, 1750}, 275, {1750, 0, 0}},
                      // A half circle of radius 50 around (50, 0): 157 pulses at 2000 per second.
                      TimedMove{"ArcCenter", {0x04020300, 0x0302, 50, 0, BoardFloat(180.0)}, 79, {100, 0, 0}}),
    [](const auto& info) { return info.param.name; });

TEST_F(BoardMachineTest, BatchFrameLinesCountOneByOneInCounterZero) {
    Take({0x80000946, 8, 0x03022000, 0x0302, 10, 0, 0x03022000, 0x0302, 0, 10}, 1);
    EXPECT_EQ(Reg(0x500, 0), 1u);
    EXPECT_EQ(Reg(0x400, 4) >> 24, 0x40u);  // batch work pends for every axis
    At(0);
    At(10);
    EXPECT_EQ(Reg(0x800, 0), 2u);
    EXPECT_EQ(Reg(0x800, 1), 0u);
    EXPECT_EQ(Reg(0x500, 0), 2u);
    EXPECT_EQ(Executed().back().positions, (std::array<int32_t, 3>{10, 10, 0}));
}

TEST_F(BoardMachineTest, FifoRoomFollowsItsCapacity) {
    EXPECT_EQ(Reg(0x500, 0), 2u);
    for (int i = 0; i < 4; ++i) {
        Take({0x02010040, 2, 100}, 1);
        EXPECT_EQ(Reg(0x500, 0), i < 3 ? 1u : 0u);
    }
}

TEST_F(BoardMachineTest, DecelStopCutsTheRunningMoveAndEmptiesEverything) {
    for (int i = 0; i < 3; ++i) Take({0x02010040, 2, 100}, 1);
    Take({0x80000146, 2, 0, 0}, 1);  // data words in the data buffer
    EXPECT_EQ(Reg(0x500, 1), 1u);
    At(0);
    At(25);
    Take({0x01010102, 2}, 2, 25);
    EXPECT_EQ(Reg(0x500, 0), 2u);
    EXPECT_EQ(Reg(0x500, 1), 2u);
    EXPECT_EQ(Reg(0x800, 0), 0u);
    EXPECT_EQ(Reg(0x400, 2) >> 24, 0x40u);  // still slowing down
    At(1000);
    const auto done = Executed();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].cutShort);
    // 50 pulses at 2000 per second, then 25 ms down at 80000 per second squared: 25 more.
    EXPECT_EQ(done[0].positions[0], 75);
    EXPECT_EQ(done[0].endTime, 1000u);
    EXPECT_EQ(Reg(0x800, 0), 0u);
    EXPECT_FALSE(machine_.Busy());
}

TEST_F(BoardMachineTest, SuddenStopEndsAtOnce) {
    Take({0x02010100, 3, static_cast<uint32_t>(-1)});  // runs until stopped
    At(0);
    At(100);
    EXPECT_EQ(Reg(0x100, 3), static_cast<uint32_t>(-200));
    EXPECT_EQ(Reg(0x300, 3), BoardFloat(2000.0));
    Take({0x01010002, 3}, 2, 100);
    EXPECT_FALSE(machine_.Busy());
    EXPECT_TRUE(Executed().at(0).cutShort);
    EXPECT_EQ(Reg(0x800, 1), 0u);
}

TEST_F(BoardMachineTest, PauseHoldsAndResumeContinues) {
    Take({0x02010040, 2, 100}, 1);
    Take({0x02010040, 2, 100}, 1);
    At(0);
    At(20);
    Take({0x01010202, 2}, 2, 20);
    At(500);
    EXPECT_EQ(Reg(0x100, 2), 40u);
    EXPECT_TRUE(Executed().empty());
    Take({0x01010003, 2}, 2, 500);
    At(530);
    At(580);
    const auto done = Executed();
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].endTime, 530u);
    EXPECT_EQ(Reg(0x800, 0), 2u);
    EXPECT_EQ(Reg(0x100, 2), 200u);
}

// A stop given while paused: the axes stand, so the motion ends where the pause left it, at the
// stop, whichever stop it is; nothing moves after it. A stop of axes the motion does not use ends
// nothing and is no resume.
TEST_F(BoardMachineTest, AStopWhilePausedEndsTheMotionWhereItStands) {
    struct Case {
        const char* name;
        std::vector<uint32_t> stop;
        bool ends;
    };
    const Case cases[] = {{"decel stop", {0x01010102, 2}, true},
                          {"decel stop of three axes", {0x01030102, 2 | 3 << 8 | 4 << 16}, true},
                          {"sudden stop", {0x01010002, 2}, true},
                          {"decel stop of another axis", {0x01010102, 3}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace_.clear();
        machine_.Reset();
        machine_.Restart(0);
        // Up to 8000 in 75 ms over 375 pulses, then cruising: 575 pulses at 100 ms.
        Take({0x02014040, 2, 1750}, 1);
        At(0);
        At(100);
        Take({0x01010202, 2}, 2, 100);
        At(400);
        Take(c.stop, 2, 400);
        At(2000);
        EXPECT_EQ(Reg(0x100, 2), 575u);
        if (!c.ends) {
            EXPECT_TRUE(Executed().empty());
            EXPECT_TRUE(machine_.Busy());
            continue;
        }
        const auto done = Executed();
        ASSERT_EQ(done.size(), 1u);
        EXPECT_TRUE(done[0].cutShort);
        EXPECT_EQ(done[0].endTime, 400u);
        EXPECT_EQ(done[0].positions[0], 575);
        EXPECT_EQ(Reg(0x300, 2), BoardFloat(0.0));
        EXPECT_FALSE(machine_.Busy());
    }
}

// A test's hold: the board stands after the command that made the condition true, whatever time
// passes, and the next resume (or pause or stop) lets it go on.
TEST_F(BoardMachineTest, AHoldStandsBetweenCommandsUntilTheNextResume) {
    for (int i = 0; i < 3; ++i) Take({0x02010040, 2, 100}, 1);  // 50 ms each
    machine_.HoldWhen([](const std::vector<TraceRecord>& trace) { return trace.size() == 1; });
    At(0);
    At(500);
    EXPECT_EQ(Executed().size(), 1u);
    EXPECT_EQ(Reg(0x100, 2), 100u);
    EXPECT_TRUE(machine_.Busy());
    Take({0x01010003, 2}, 2, 500);
    At(700);
    EXPECT_EQ(Executed().size(), 3u);
    EXPECT_EQ(Reg(0x100, 2), 300u);
    EXPECT_FALSE(machine_.Busy());
}

TEST_F(BoardMachineTest, CounterCommandSetsTheOtherIndex) {
    Take({0x02004C01, 0, 5});
    Take({0x02004C01, 1, 7});
    EXPECT_EQ(Reg(0x800, 1), 5u);
    EXPECT_EQ(Reg(0x800, 0), 7u);
}

TEST_F(BoardMachineTest, OutputsDataWordsAndSwitches) {
    Take({0x02000305, 0x900000, 5});
    Take({0x02000006, 3, 99});
    machine_.SetRegister(0xF00, 0xA00000, 0x1234);
    machine_.SetRegister(0x400, 4, 0x03000000);
    ASSERT_EQ(trace_.front().kind, TraceKind::Output);
    EXPECT_EQ(trace_.front().opcode, 0x900000u);
    EXPECT_EQ(trace_.front().arguments, std::vector<int32_t>{5});
    EXPECT_EQ(*machine_.Register(0xF00, 0, 3), 99u);
    EXPECT_EQ(*machine_.Register(0xF00, 0, 0xA00000), 0x1234u);
    EXPECT_EQ(Reg(0x400, 4), 0x03000000u);
}

TEST_F(BoardMachineTest, HomeMoveEndsOnItsSwitch) {
    Take({0x02010200, 4, 1});
    At(0);
    At(10);
    EXPECT_TRUE(machine_.Busy());
    machine_.SetRegister(0x400, 4, 0x04000000);
    At(11);
    EXPECT_FALSE(machine_.Busy());
    EXPECT_EQ(Reg(0x800, 1), 1u);
}

// A switch at 50 pulses of travel: the search towards it stops there by itself, whatever the
// position counter says; a search away from it runs on.
TEST_F(BoardMachineTest, HomeMoveStopsAtTheConfiguredSwitch) {
    options_.homeSwitches[2] = 50.0;
    struct Case {
        int direction;
        bool endsOnTheSwitch;
    };
    for (const Case c : {Case{1, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.direction);
        machine_.Configure(options_);
        machine_.Reset();
        trace_.clear();
        Take({0x02014501, 4, static_cast<uint32_t>(-1000000)});
        Take({0x02010200, 4, static_cast<uint32_t>(c.direction)});
        At(0);
        At(24);  // 2000 pulses a second: 25 ms to the switch
        EXPECT_TRUE(machine_.Busy());
        At(40);
        EXPECT_EQ(machine_.Busy(), !c.endsOnTheSwitch);
        if (!c.endsOnTheSwitch) continue;
        EXPECT_EQ(static_cast<int32_t>(Reg(0x100, 4)), -1000000 + 50);
        EXPECT_NE(Reg(0x400, 4) & 0x04000000u, 0u);
        ASSERT_EQ(Executed().size(), 1u);
        EXPECT_FALSE(Executed()[0].cutShort);
    }
}

// Limit switches at the ends of the travel: a motion that would carry an axis past one ends where
// the axis meets it, whatever kind of motion it is, and the axis then reports the switch and the
// alarm of the stop.
struct LimitCase {
    const char* name;
    int slot;  // the axis with the switch, 0..2 for axes 2..4
    std::optional<double> negative, positive;
    std::vector<uint32_t> frame;
    uint32_t reachedAt;  // ms at the default 2000 pulses a second
    std::array<int32_t, 3> positions;
    uint32_t status;  // the switch bits of the axis afterwards
};

class BoardMachineLimits : public BoardMachineTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(BoardMachineLimits, AMotionEndsWhereAnAxisMeetsItsLimit) {
    const LimitCase& c = GetParam();
    options_.negativeLimits[c.slot] = c.negative;
    options_.positiveLimits[c.slot] = c.positive;
    machine_.Configure(options_);
    Take(c.frame);
    At(0);
    At(c.reachedAt - 2);
    EXPECT_TRUE(machine_.Busy());
    At(c.reachedAt + 1);
    EXPECT_FALSE(machine_.Busy());
    const auto done = Executed();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].positions, c.positions);
    EXPECT_EQ(done[0].cutShort, c.status != 0);
    EXPECT_EQ(Reg(0x400, c.slot + 2), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Motions, BoardMachineLimits,
    ::testing::Values(
        LimitCase{"LinePastThePositiveEnd", 0, std::nullopt, 60.0, {0x02010000, 2, 100}, 30, {60, 0, 0}, 0x02008000},
        // Half the way the line takes Y to -200: X stops with it.
        LimitCase{"LineOfTwoAxes",
                  1,
                  -200.0,
                  std::nullopt,
                  {0x03022000, 0x0302, 300, static_cast<uint32_t>(-400)},
                  125,
                  {150, -200, 0},
                  0x01008000},
        LimitCase{"LineAwayFromTheSwitch", 0, -10.0, std::nullopt, {0x02010000, 2, 100}, 50, {100, 0, 0}, 0},
        LimitCase{"VelocityMove", 0, std::nullopt, 70.0, {0x02010100, 2, 1}, 35, {70, 0, 0}, 0x02008000},
        // A search for a home switch that is not there.
        LimitCase{"HomeMoveWithoutASwitch",
                  0,
                  -80.0,
                  std::nullopt,
                  {0x02010200, 2, static_cast<uint32_t>(-1)},
                  40,
                  {-80, 0, 0},
                  0x01008000},
        // The half circle around (50, 0) takes Y down to -50; at -30 it has swept 36.87 degrees
        // (32.2 pulses), X at 50 - 50 cos.
        LimitCase{"Arc",
                  1,
                  -30.0,
                  std::nullopt,
                  {0x04020300, 0x0302, 50, 0, BoardFloat(180.0)},
                  17,
                  {10, -30, 0},
                  0x01008000}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// A limit stops the board as a real one's does: the beam goes dark, the commands queued behind the
// motion that met it, and those queued later, are counted but not run, and the axis reports the
// switch and the alarm, until the host's stop; after it the board moves again.
TEST_F(BoardMachineTest, ALimitStopsTheBoardUntilTheHostsStop) {
    constexpr uint32_t kLaserMode = 0x01000606, kDecelStop = 0x01010102, kBatchBit = 0x40;
    options_.positiveLimits[0] = 60.0;
    machine_.Configure(options_);
    Take({kLaserMode | kBatchBit, 1});
    Take({0x02010000 | kBatchBit, 2, 100});
    Take({kLaserMode | kBatchBit, 0});
    Take({kLaserMode | kBatchBit, 1});
    Take({0x02010000 | kBatchBit, 2, 50});
    At(0);
    At(31);
    Take({0x02010000 | kBatchBit, 2, static_cast<uint32_t>(-30)});
    At(60);
    EXPECT_FALSE(machine_.Busy());
    auto motions = Executed();
    ASSERT_EQ(motions.size(), 1u);
    EXPECT_EQ(motions[0].positions[0], 60);
    EXPECT_TRUE(motions[0].cutShort);
    EXPECT_EQ(machine_.Laser().mode, 0);
    EXPECT_EQ(Reg(0x800, 0), 3u);
    EXPECT_EQ(Reg(0x400, 2) & 0x03008000u, 0x02008000u);
    Take({0x02010000 | kBatchBit, 2, static_cast<uint32_t>(-30)});
    At(80);
    EXPECT_EQ(Executed().size(), 1u);

    Take({kDecelStop, 2});
    Take({0x02010000 | kBatchBit, 2, static_cast<uint32_t>(-30)});
    At(81);
    At(100);
    motions = Executed();
    ASSERT_EQ(motions.size(), 2u);
    EXPECT_EQ(motions[1].positions[0], 30);
    EXPECT_FALSE(motions[1].cutShort);
    EXPECT_EQ(Reg(0x400, 2) & 0x03008000u, 0u);
}

// The beam's records: on, each new power while on, off; a power set while off shows in the next
// record only.
TEST_F(BoardMachineTest, LaserRecordsTheBeamAndEachPowerWhileOn) {
    constexpr uint32_t kLaserMode = 0x01000606, kPower = 0x01000706;
    Take({kPower, 1500});
    Take({kLaserMode, 1});
    Take({0x02010000, 2, 100});
    At(0);
    At(50);
    Take({kPower, 4000}, 2, 50);
    Take({kPower, 4000}, 2, 50);
    Take({kPower, 2500}, 2, 50);
    Take({kLaserMode, 0}, 2, 50);
    Take({kPower, 7000}, 2, 50);
    Take({kLaserMode, 1}, 2, 50);
    std::vector<std::vector<int32_t>> beam;
    std::vector<uint32_t> causes;
    std::vector<std::array<int32_t, 3>> places;
    for (const auto& r : trace_) {
        if (r.kind != TraceKind::Laser) continue;
        beam.push_back(r.arguments);
        causes.push_back(r.opcode);
        places.push_back(r.positions);
    }
    EXPECT_EQ(beam, (std::vector<std::vector<int32_t>>{{1, 1500}, {1, 4000}, {1, 2500}, {0, 2500}, {1, 7000}}));
    EXPECT_EQ(causes, (std::vector<uint32_t>{kLaserMode, kPower, kPower, kLaserMode, kLaserMode}));
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places[0], (std::array<int32_t, 3>{0, 0, 0}));
    EXPECT_EQ(places[1], (std::array<int32_t, 3>{100, 0, 0}));
}

// The board reports the laser mode in force (register 0x700): the last laser-mode command it ran,
// not one still waiting in its batch FIFO.
TEST_F(BoardMachineTest, TheLaserModeRegisterTellsTheModeInForce) {
    constexpr uint32_t kLaserMode = 0x01000606, kLaserModeRegister = 0x700;
    EXPECT_EQ(Reg(kLaserModeRegister, 0), 0u);
    Take({kLaserMode, 2});
    EXPECT_EQ(Reg(kLaserModeRegister, 0), 2u);
    Take({0x02010000 | 0x40, 2, 100});
    Take({kLaserMode | 0x40, 1});
    EXPECT_EQ(Reg(kLaserModeRegister, 0), 2u);
    At(100);
    EXPECT_EQ(Reg(kLaserModeRegister, 0), 1u);
}

TEST_F(BoardMachineTest, InstantModeNeedsNoTime) {
    options_.instantMotion = true;
    machine_.Configure(options_);
    for (int i = 0; i < 3; ++i) Take({0x03026040, 0x0302, 1000, 1000}, 1);
    At(0);
    EXPECT_EQ(Reg(0x800, 0), 3u);
    EXPECT_EQ(Reg(0x100, 3), 3000u);
}

}  // namespace
