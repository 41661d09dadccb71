// The motion, status, I/O and cut-packing exports: what each sends, and what bad arguments and
// failed checks give.
#include <cmath>
#include <limits>

#include "tests/controller/QueueFixture.h"

#include "controller/BoardChannel.h"
#include "controller/BoardOpcodes.h"

namespace {

using namespace kmx;
using drv::SimulatedBoard;
using kmx::testing::OpenBoardTest;

// Direct commands: the batch flag off, so each export's frame is on channel 2 when it returns.
class Exports : public OpenBoardTest {
protected:
    void SetUp() override {
        OpenBoardTest::SetUp();
        // Set after the base set-up so that this value is the one in force. With the flag on,
        // frames would pass through the host queue, and Sent() could look before they arrived.
        set_batch_flag(0);
    }
    // Frames come back in the order of the trace, so an index into the result stands for the order
    // of sending.
    static std::vector<std::vector<uint32_t>> Sent() {
        std::vector<std::vector<uint32_t>> frames;
        for (const auto& record : Records(drv::TraceKind::Frame)) frames.push_back(record.words);
        return frames;
    }
};

using Words = std::vector<uint32_t>;

TEST_F(Exports, SendWhatTheirOpcodesAsk) {
    EXPECT_EQ(set_level_in(3, 1), 0);
    EXPECT_EQ(set_outmode(4, 1, 0), 0);
    // This call sends two frames, the speed and then the line, which is why seven calls give eight
    // frames and the later indexes run one ahead of the calls.
    EXPECT_EQ(con_line2(2, 100, 3, -50), 0);
    EXPECT_EQ(start_backlash(3), 0);
    EXPECT_EQ(outport_bit(0, 3, 1), 0);
    EXPECT_EQ(outport_bit_ex(0, 1, 1), 0);
    EXPECT_EQ(arc_final(2, 3, 1, 100, 0, 50), 0);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[0], (Words{0x01014D01, 0x00000F03}));
    EXPECT_EQ(sent[1], (Words{0x01014101, 0x00000104}));
    // With 0x0A as the exponent and 0x7A0000 as the fraction of 0x800000, this is 1.953125 times
    // 1024, which is 2000.
    EXPECT_EQ(sent[2], (Words{0x01000201, 0x0A7A0000}));  // 2000.0 as the board float
    EXPECT_EQ(sent[3], (Words{0x03022000, 0x00000302, 100, static_cast<uint32_t>(-50)}));
    EXPECT_EQ(sent[4], (Words{0x01004B01, 0x00000203}));
    // Output bits count from 1, so bit 3 is sent as the mask 4.
    EXPECT_EQ(sent[5], (Words{0x02000305, 0x900000, 4}));
    EXPECT_EQ(sent[6], (Words{0x02000305, 0xC00090, 1}));
    // The end lies 100 away and the radius is 50, so the centre can only be halfway, at (50, 0),
    // the two words after the axes.
    EXPECT_EQ(sent[7], (Words{0x04020300, 0x00000302, 50, 0, 0x07340000}));
}

TEST_F(Exports, ArcFinalRefusesWhatHasNoArc) {
    // Three refusals: a radius of 49 cannot span a distance of 100, which needs at least 50; an
    // end equal to the start fixes no circle; and the direction must be 1 or -1.
    EXPECT_EQ(arc_final(2, 3, 1, 100, 0, 49), -1);
    EXPECT_EQ(arc_final(2, 3, 1, 0, 0, 10), -1);
    EXPECT_EQ(arc_final(2, 3, 2, 100, 0, 50), -1);
    EXPECT_TRUE(Sent().empty());
    // Centres below zero round half away from zero: (-50, 0) to the left of the start.
    EXPECT_EQ(arc_final(2, 3, -1, -100, 0, 50), 0);
    ASSERT_EQ(Sent().size(), 1u);
    // Frame words are unsigned, so the cast brings back the sign of the centre.
    EXPECT_EQ(static_cast<int32_t>(Sent()[0][2]), -50);
}

// The call is a plain function pointer, so the lambdas in the table must not capture anything. The
// name becomes part of the test's name and has to be unique and made of letters and digits.
struct BadCall {
    const char* name;
    int (*call)();
};

using kmx::testing::kNaN;
constexpr double kInf = std::numeric_limits<double>::infinity();

class BadArguments : public Exports, public ::testing::WithParamInterface<BadCall> {};

// Both the sent frames and the host queue are checked, since a refused call that left a command
// queued would still reach the board later.
TEST_P(BadArguments, RefuseAndSendNothing) {
    EXPECT_EQ(GetParam().call(), -1);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(QueuedCommands(), 0u);
}

// Several rows sit one step outside the accepted range: output bit 0 where counting starts at 1,
// input bit 17 of 16, extended input bit 9 of 8, and bit 6 where mi_checkin_bit goes up to 5.
INSTANTIATE_TEST_SUITE_P(
    Table, BadArguments,
    ::testing::Values(BadCall{"NaNSpeed", [] { return set_conspeed(2, kNaN); }},
                      BadCall{"NegativeSpeed", [] { return set_conspeed(2, -1.0); }},
                      BadCall{"ZeroMaximum", [] { return set_maxspeed(3, 0.0); }},
                      BadCall{"InfiniteMaximum", [] { return set_maxspeed(3, kInf); }},
                      BadCall{"ZeroAcceleration", [] { return set_profile(2, 100, 200, 0); }},
                      BadCall{"NegativeStart", [] { return set_profile(2, -1, 200, 10); }},
                      BadCall{"VectorNaN", [] { return set_vector_conspeed(kNaN); }},
                      BadCall{"VectorProfileZero", [] { return set_vector_profile(0, 0, 10); }},
                      BadCall{"ArcAngleNaN", [] { return arc_center(2, 3, 5, 5, kNaN); }},
                      BadCall{"EllipseInf", [] { return set_ellipse_ratio(std::numeric_limits<float>::infinity()); }},
                      BadCall{"SSectionNaN", [] { return set_s_section(2, kNaN, 1.0); }},
                      BadCall{"ExtendedBitTwo", [] { return outport_bit_ex(0, 2, 1); }},
                      BadCall{"OutputBitZero", [] { return outport_bit(0, 0, 1); }},
                      BadCall{"CheckinBit17", [] { return checkin_bit(0, 17); }},
                      BadCall{"CheckinExBit9", [] { return checkin_bit_ex(0, 9); }},
                      BadCall{"MiBit6", [] { return mi_checkin_bit(6); }},
                      BadCall{"CounterIndexTwo", [] { return set_cmd_counter(2, 5); }},
                      BadCall{"BufferIndexTwo", [] { return check_buffer(2); }},
                      BadCall{"AxisOneMove", [] { return fast_vmove(1, 1); }},
                      BadCall{"ThirdAxisBad", [] { return con_line3(2, 1, 3, 1, 5, 1); }},
                      BadCall{"NullSelfTest", [] { return system_test(5, nullptr); }},
                      BadCall{"NullBatchFrame", [] { return send_batch_frame(nullptr, 3); }}),
    [](const auto& info) { return info.param.name; });

struct LimitCase {
    int topByte;
    int limit;
};

TEST_F(Exports, StatusBitsReadAsTheirRulesSay) {
    for (const LimitCase c : {LimitCase{3, 2}, LimitCase{1, -1}, LimitCase{2, 1}, LimitCase{0, 0}}) {
        // The case value goes into bits 24 to 31 of the status word. Its two lowest bits decide
        // the answer: 1 gives -1, 2 gives 1, both together give 2, and neither gives 0.
        SimulatedBoard::SetRegister(kRegStatus, 3, c.topByte << 24);
        EXPECT_EQ(check_limit(3), c.limit) << c.topByte;
    }
    // One status word feeds all the checks below. Its top byte 0x04 is what get_status returns,
    // and its low byte is 0x0C with 0x21 added, the 0x2D that mi_checkin_byte returns.
    // mi_checkin_bit counts from 0: in 0x2D bit 5 is set and bit 1 is not.
    SimulatedBoard::SetRegister(kRegStatus, 4, 0x04D0800C | 0x21);
    EXPECT_EQ(check_home(4), 1);
    EXPECT_EQ(check_alarm(4), 1);
    EXPECT_EQ(check_SD(4), 2);
    EXPECT_EQ(check_EncA(4), 1);
    EXPECT_EQ(check_EncB(4), 1);
    EXPECT_EQ(check_EncZ(4), 1);
    EXPECT_EQ(get_status(4), 0x04);
    EXPECT_EQ(mi_checkin_byte(), 0x2D);
    EXPECT_EQ(mi_checkin_bit(5), 1);
    EXPECT_EQ(mi_checkin_bit(1), 0);
    // Bit 16 is set on purpose to show that checkin_byte keeps 16 bits only: 0x18005 reads as
    // 0x8005. checkin_bit counts from 1, so bit 3 is the mask 4, which is set, and bit 2 the mask
    // 2, which is not.
    SimulatedBoard::SetRegister(kRegDataWord, 0xA00000, 0x18005);
    SimulatedBoard::SetRegister(kRegDataWord, 0xC00000, 0x80);
    EXPECT_EQ(checkin_byte(0), 0x8005);
    EXPECT_EQ(checkin_bit(0, 3), 1);
    EXPECT_EQ(checkin_bit(0, 2), 0);
    EXPECT_EQ(checkin_bit_ex(0, 8), 1);
    EXPECT_EQ(write_data(6, 77), 0);
    // The board has to finish the write before the read, or read_data could still return the old
    // value.
    EXPECT_TRUE(SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
    EXPECT_EQ(read_data(6), 77);
}

// The failure value differs by export: -1, -2 or 0. A caller cannot test for one value everywhere,
// and for get_status and check_status32 a closed board looks the same as a status of zero.
TEST_F(Exports, ClosedBoardGivesTheFailedCheckValues) {
    CloseBoard();
    // Starting from 9 shows that the failed call itself writes 0 to the output.
    int pos = 9;
    EXPECT_EQ(get_abs_pos(2, &pos), -1);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(get_rate(2), -1.0);
    EXPECT_EQ(get_status(2), 0);
    EXPECT_EQ(check_status32(2), 0);
    EXPECT_EQ(check_limit(2), -2);
    EXPECT_EQ(check_done(2), -2);
    EXPECT_EQ(check_batch_done(), -2);
    EXPECT_EQ(check_buffer(0), -1);
    EXPECT_EQ(get_cmd_counter(), -1);
    EXPECT_EQ(decel_stop(2), -1);
    EXPECT_EQ(move_pause(), -1);
    EXPECT_EQ(mc_con_line2(2, 1, 3, 1), -1);
}

TEST_F(Exports, PositionsFollowTheMotion) {
    EXPECT_EQ(set_abs_pos(2, 1000), 0);
    // Moves are relative: axis 2 goes from 1000 to 700, and the encoder of axis 4 follows its 50
    // pulses.
    EXPECT_EQ(fast_pmove2(2, -300, 4, 50), 0);
    EXPECT_TRUE(WaitFor([] { return check_done(2) == 0; }));
    int pos = 0;
    EXPECT_EQ(get_abs_pos(2, &pos), 0);
    EXPECT_EQ(pos, 700);
    EXPECT_EQ(get_encoder(4, &pos), 0);
    EXPECT_EQ(pos, 50);
    EXPECT_EQ(con_vmove(3, -1), 0);
    // The rate is read without a sign, although the axis runs in the negative direction. Waiting
    // for full speed also makes sure that the axis is moving when check_done is asked.
    EXPECT_TRUE(WaitFor([] { return get_rate(3) == 2000.0; }));
    EXPECT_EQ(check_done(3), -1);
    EXPECT_EQ(sudden_stop(3), 0);
    EXPECT_EQ(check_done(3), 0);
}

// Cut packing with the batch flag on: frames go through the host queue to channel 1.
class CutPacking : public OpenBoardTest {};

TEST_F(CutPacking, SixteenthLineOpensANewFrame) {
    // Ending a cut that was never begun is accepted and adds no frame.
    EXPECT_EQ(mc_end_cut(), 0);
    EXPECT_EQ(mc_begin_cut(), 0);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(mc_con_line2(2, i, 3, 0), 0);
    EXPECT_EQ(State().batch_counter, 16);
    // Each line takes four words, so fifteen fill the 60 data words (0x3C), and two head words
    // make 62. The sixteenth line pushes the full frame out before the cut ends.
    ASSERT_TRUE(WaitFor([] { return FramesOf(1, kOpBatchFrame | kBatchBit).size() == 1; }));
    const auto first = FramesOf(1, kOpBatchFrame | kBatchBit)[0].words;
    ASSERT_EQ(first.size(), 62u);
    EXPECT_EQ(first[1], 0x3Cu);
    EXPECT_EQ(first[2], kOpConLine2);
    EXPECT_EQ(first[60], 15u);  // the 15th line's first distance
    EXPECT_EQ(mc_end_cut(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    const auto frames = FramesOf(1, kOpBatchFrame | kBatchBit);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].words, (Words{0x80000946, 4, kOpConLine2, 0x0302, 16, 0}));
    EXPECT_EQ(get_cmd_counter(), 16);
    EXPECT_EQ(mc_end_cut(), 0);
    EXPECT_EQ(FramesOf(1, kOpBatchFrame | kBatchBit).size(), 2u);
}

TEST_F(CutPacking, LinesAndExtendedOutputsGoIntoTheFrame) {
    mc_begin_cut();
    EXPECT_EQ(fast_line2(2, 10, 3, 10), 0);
    EXPECT_EQ(outport_bit_ex(0, 1, 1), 0);
    EXPECT_EQ(mc_delay_time(-5), 0);
    // Queued and sent frames are added together so that a frame on its way from one to the other
    // cannot be missed: nothing leaves before the cut ends.
    EXPECT_EQ(QueuedCommands() + Records(drv::TraceKind::Frame).size(), 0u);
    EXPECT_EQ(mc_end_cut(), 0);
    ASSERT_TRUE(WaitFor([] { return check_batch_done() == 0; }));
    const auto frames = FramesOf(1, kOpBatchFrame | kBatchBit);
    ASSERT_EQ(frames.size(), 1u);
    // The 13 data words are four for the speed profile, four for the line, three for the output
    // and two for the delay. The delay of -5 goes out as 0.
    const Words expected{0x80000946, 13, 0x03000301, 0x0A7A0000, 0x0C7A0000, 0x101C4000, 0x03026000, 0x0302,
                         10,         10, 0x02000305, 0xC00090,   1,          0x01000806, 0};
    EXPECT_EQ(frames[0].words, expected);
}

TEST_F(CutPacking, StopDropsTheUnsentWordsAndEndsTheMode) {
    mc_begin_cut();
    EXPECT_EQ(mc_con_line2(2, 5, 3, 5), 0);
    // The stop comes while the line is still being packed, so its words are thrown away and the
    // later mc_end_cut has nothing to send.
    EXPECT_EQ(sudden_stop(2), 0);
    EXPECT_FALSE(State().cut_packing);
    EXPECT_EQ(mc_end_cut(), 0);
    EXPECT_TRUE(FramesOf(1, kOpBatchFrame | kBatchBit).empty());
}

}  // namespace
