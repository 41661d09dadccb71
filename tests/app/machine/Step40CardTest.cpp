// The PCI card over a recording kmx40ls: the library calls of each operation in each move mode,
// their conversions (powers in hundredths truncated, capped start speeds, relative moves from the
// kept positions), the inputs by status bits with the extended-input latch, the scan lines, and
// the values refused before anything is sent.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/machine/cards/Step40Card.h"
#include "app/shell/program/ProgramSettings.h"
#include "platform/win/Clock.h"
#include "tests/app/machine/RecordingKmx40ls.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace machine {
namespace {

using Calls = std::vector<std::string>;

// Profile values have to be in place before a card is built: the tests that change a setting write
// it first and then make a new card.
void Set(std::string_view section, std::string_view key, std::string_view value) {
    orvane::WriteProfileString(section, key, value);
}

using Params = std::vector<std::pair<const char*, const char*>>;

// A record with the value and the laser parameters (records cannot be copied).
template <class Record>
std::shared_ptr<Record> Carrying(std::int32_t value, const Params& params) {
    // The record is filled where it lies on the heap and handed on by pointer, so the parameters
    // set here travel with it. The parameters go to the kLaserParamGroup group, and with an empty
    // list the record carries its value alone.
    auto record = std::make_shared<Record>();
    record->value = value;
    for (const auto& [key, text] : params) record->params.SetParam(kLaserParamGroup, key, text);
    return record;
}
// The static pointer keeps the record alive after the return, so that a plain reference can be
// passed on. The next call replaces the record and ends the old one, so a reference has to be used
// up before Command is called again.
const technics::OutputCommandRecord& Command(std::int32_t value, const Params& params = {}) {
    static std::shared_ptr<technics::OutputCommandRecord> last;
    last = Carrying<technics::OutputCommandRecord>(value, params);
    return *last;
}
// The caller owns the record. Written as *Process(...) inside a call, the temporary pointer lives
// until that whole statement ends, which covers the card's use of the reference during the call.
std::shared_ptr<technics::OutputIntRecord> Process(std::int32_t code, const Params& params = {}) {
    return Carrying<technics::OutputIntRecord>(code, params);
}

// Counts the card's requests to wait for the motion in waits_ and answers them with waitAnswer_.
// The card never waits on real movement here, so a test decides whether a wait succeeds.
class Step40CardTest : public technics_test::TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        // The recording is reached through free functions and is therefore shared by the tests of
        // the process. It is reset before each test so that the calls and answers of one do not
        // show in the next.
        kmx40ls_recording::Reset();
    }

    // The power table that sends what it is asked: entry k x 5 % is k x 5.
    static void WriteIdentityTable(int maxPower = 100) {
        // The maximum scales what the table gives: with 80 a power of 50 goes out as 40. Tests
        // pass a maximum other than 100 to make that scaling visible or to push a power out of
        // range.
        Set("Step40Card_0", "LaserMaxPower", std::to_string(maxPower));
        for (int key = 0; key <= 100; key += 5)
            Set("Step40Card_0", "LaserPowerTable_" + std::to_string(key), std::to_string(key));
    }

    // A card opened in the move mode, the log emptied.
    std::unique_ptr<Step40Card> OpenCard(int mode = 1) {
        // The wait is set before the card opens and the log is cleared last, after Open and
        // SetMoveMode, so the expected lists of the tests hold only the calls of the operation
        // under test.
        auto card = std::make_unique<Step40Card>();
        card->Init(0);
        // The lambda reads waitAnswer_ at the time of the wait, so a test may change the answer
        // after the card is open. It also holds the fixture's address, so the card must not
        // outlive the test.
        card->SetMotionWait([this] {
            ++waits_;
            return waitAnswer_;
        });
        // This is an EXPECT because GoogleTest's ASSERT macros return without a value and cannot
        // be used in a function that returns a card.
        EXPECT_EQ(card->Open(), 1);
        card->SetMoveMode(mode);
        kmx40ls_recording::ClearLog();
        return card;
    }

    static const Calls& Log() { return kmx40ls_recording::Log(); }

    int waits_ = 0;
    int waitAnswer_ = 1;
};

// A file that cannot be opened gives an empty text and no error here. The comparison with a log
// that has calls in it then fails and prints them.
std::string FixtureText(const char* name) {
    std::ifstream file(std::string(ORVANE_SOURCE_DIR) + "/tests/data/machine/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Each call ends in a line break, the last one too, so a fixture file has to end with a line break
// to compare equal.
std::string Joined(const Calls& calls) {
    std::string text;
    for (const auto& call : calls) text += call + "\n";
    return text;
}

TEST_F(Step40CardTest, OpenSendsTheStartSettingsInOrder) {
    // The card is made by hand because OpenCard clears the log, and the calls made during opening
    // are what is compared here.
    Step40Card card;
    card.Init(0);
    EXPECT_EQ(card.Open(), 1);
    EXPECT_TRUE(card.IsOpen());
    EXPECT_EQ(Joined(Log()), FixtureText("step40_open.calls"));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Step40CardTest, WorkFileOutputOpensWithoutTheBoardAndKeepsOnlyPositions) {
    Set("ApplicationSetting", "OutPutWorkFile", "1");
    Step40Card card;
    card.Init(0);
    // Open answers 1 although no board is opened, so callers go on as usual; IsOpen is what tells
    // the two apart. Moves then only update the kept positions, which hold absolute targets, and
    // IsDone reports 1 at once since nothing is moving.
    EXPECT_EQ(card.Open(), 1);
    EXPECT_FALSE(card.IsOpen());
    EXPECT_EQ(card.MoveLine2(2, 1000, 3, 500), 1);
    EXPECT_EQ(card.MoveAxis(4, 70), 1);
    EXPECT_EQ(card.IsDone(), 1);
    EXPECT_EQ(card.KeptPosition(2), 1000);
    EXPECT_EQ(card.KeptPosition(4), 70);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Step40CardTest, AFailedInitBoardShowsTheOpenMessageOnce) {
    // The answer has to be set before Open, which is where init_board is called. The expected log
    // ends with that call: none of the start settings may follow a failed initialisation.
    kmx40ls_recording::SetAnswer("init_board", -1);
    Step40Card card;
    card.Init(0);
    EXPECT_EQ(card.Open(), 0);
    EXPECT_FALSE(card.IsOpen());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Open motion card error !"}));
    EXPECT_EQ(Log(), (Calls{"show_err(0)", "init_board()"}));
}

TEST_F(Step40CardTest, MovesAreSentRelativeToTheKeptPositionsByMoveMode) {
    // One run of operations on a fresh card: act performs them, calls is the complete log they
    // must leave, in order, and waits is how often the motion wait must have been asked.
    struct Case {
        const char* name;
        int mode;
        std::function<void(Step40Card&)> act;
        Calls calls;
        int waits;
    };
    const Case cases[] = {
        {"constant-speed lines; the same point sends nothing",
         0,
         [](Step40Card& c) {
             // Targets are absolute and the board gets differences. From 0,0 the first line sends
             // 100,50; the second has no distance left and sends nothing; the third goes from 100
             // to 40 and sends -60, with 0 for the axis that stays.
             c.MoveLine2(2, 100, 3, 50);
             c.MoveLine2(2, 100, 3, 50);
             c.MoveLine2Alt(2, 40, 3, 50);
         },
         {"con_line2(2,100,3,50)", "con_line2(2,-60,3,0)"},
         0},
        {"trapezoid lines", 1, [](Step40Card& c) { c.MoveLine2(2, 100, 3, -50); }, {"fast_line2(2,100,3,-50)"}, 0},
        {"mode 3 as trapezoid", 3, [](Step40Card& c) { c.MoveLine2(2, 0, 3, 7); }, {"fast_line2(2,0,3,7)"}, 0},
        {"continuous path without a path: trapezoid",
         2,
         [](Step40Card& c) { c.MoveLine2(2, 5, 3, 5); },
         {"fast_line2(2,5,3,5)"},
         0},
        {"continuous path",
         2,
         [](Step40Card& c) {
             // The start speed of 500 is cut to 200, half of the maximum of 400, and the profile
             // opens a path. The next profile comes after a move, so it closes that path and
             // begins another; StartMove then sends the start once FinishPath has closed the last
             // one.
             c.SetVectorProfile(500, 400, 9000);
             c.MoveLine2(2, 5, 3, 5);
             c.SetVectorProfile(100, 400, 9000);
             c.FinishPath();
             c.StartMove();
         },
         {"c_curve_begin()", "c_set_vector_profile(200,400,9000)", "c_fast_line2(2,5,3,5)", "c_curve_end()",
          "c_curve_begin()", "c_set_vector_profile(100,400,9000)", "c_curve_end()", "c_move_start()"},
         0},
        // The library runs a path's stretches with the laser off on its move profile: the travel
        // profile of the layer's speed set, but while a tool that works with the laser off is
        // down, the path's own maximum (with the layer's move acceleration); once the tool is up
        // the travel profile comes back.
        {"laser-off stretches travel, but draw at the path's maximum with the tool down",
         2,
         [](Step40Card& c) {
             // With no move between them, these profiles all stay in the one open path. A move
             // profile is sent only when it changes: the steps to 300 before the tool goes down
             // and to 250 at the end send none, because the travel profile 10,60,1200 is already
             // in force.
             c.SetVectorProfile(10, 400, 9000);
             c.BeginProcess(*Process(11002));
             c.SetVectorProfile(10, 300, 9000);
             // The tool's state sends nothing by itself. It takes effect with the next vector
             // profile, where the maximum of 150 and then 120 replaces the travel speed of 60
             // while the acceleration stays at 1200.
             c.SetToolDown(true);
             c.SetVectorProfile(10, 150, 9000);
             c.SetVectorProfile(10, 120, 9000);
             c.SetToolDown(false);
             c.SetVectorProfile(10, 300, 9000);
             c.SetVectorProfile(10, 250, 9000);
         },
         {"c_curve_begin()", "c_set_vector_profile(10,400,9000)", "c_set_move_profile(10,60,1200)",
          "c_set_max_accel(200)", "c_set_vector_profile(10,300,9000)", "c_set_vector_profile(10,150,9000)",
          "c_set_move_profile(10,150,1200)", "c_set_vector_profile(10,120,9000)", "c_set_move_profile(10,120,1200)",
          "c_set_vector_profile(10,300,9000)", "c_set_move_profile(10,60,1200)", "c_set_vector_profile(10,250,9000)"},
         0},
        {"single axis by mode",
         0,
         [](Step40Card& c) {
             // The second move has the same target and sends nothing. The kept position survives
             // the change of move mode, so the move to 10 starts from 30 and sends -20 by the
             // other call.
             c.MoveAxis(2, 30);
             c.MoveAxis(2, 30);
             c.SetMoveMode(1);
             c.MoveAxis(2, 10);
         },
         {"con_pmove(2,30)", "fast_pmove(2,-20)"},
         0},
        {"single axis leaves an open path, starts it and waits for it",
         2,
         [](Step40Card& c) {
             // The axis profile goes out at once, and the vector profile opens a path. The
             // single-axis move has to close and start that path before its own call, and it sends
             // the axis a new profile with the path's 400 and 9000 in place of 800 and 5000.
             c.SetAxisProfile(4, 10, 800, 5000);
             c.SetVectorProfile(10, 400, 9000);
             c.MoveAxis(4, 90);
         },
         // The path's profile is the last one given, and the axis takes it.
         {"set_profile(4,10,800,5000)", "c_curve_begin()", "c_set_vector_profile(10,400,9000)", "c_curve_end()",
          "c_move_start()", "set_profile(4,10,400,9000)", "fast_pmove(4,90)"},
         2},
        {"profiles cap the start speed at half the maximum",
         1,
         [](Step40Card& c) {
             // 5000 is above half of 4000 and becomes 2000, while 10 is below half of 400 and
             // stays. In mode 0 the vector profile shrinks to its maximum alone, sent as a
             // constant speed of 400.
             c.SetAxisProfile(2, 5000, 4000, 80000);
             c.SetVectorProfile(10, 400, 9000);
             c.SetMoveMode(0);
             c.SetVectorProfile(10, 400, 9000);
         },
         {"set_profile(2,2000,4000,80000)", "set_vector_profile(10,400,9000)", "set_vector_conspeed(400)"},
         0},
        {"homing, backlash and delays",
         1,
         [](Step40Card& c) {
             // The position is set to -1000000 before the homing move is sent. A backlash of 0 is
             // still sent but ends the compensation instead of starting it, and the delay of 25.6
             // milliseconds is truncated to 25.
             c.HomeAxis(3, -1, 77);
             c.SetBacklash(2, 12);
             c.SetBacklash(2, 0);
             c.Delay(0.0256);
         },
         {"set_abs_pos(3,-1000000)", "fast_hmove(3,-1)", "set_backlash(2,12)", "start_backlash(2)", "set_backlash(2,0)",
          "end_backlash(2)", "delay_time(25)"},
         0},
        // A shot: the dwell runs between the laser switches, at the end of the move, and the
        // laser-off stays in the path that holds the move.
        {"a dwell inside a path is one of its actions",
         2,
         [](Step40Card& c) {
             // The profile after the shot closes the path only once the laser-off action is in it.
             // Were the path closed earlier, the switch-off would belong to the next path and the
             // laser would stay on between the two.
             c.SetVectorProfile(10, 400, 9000);
             c.MoveLine2(2, 5, 3, 5);
             c.WriteOutput(step40::kLaserModeOutput, Command(1));
             c.Delay(1.5);
             c.WriteOutput(step40::kLaserModeOutput, Command(0));
             c.SetVectorProfile(10, 400, 9000);
             c.FinishPath();
         },
         {"c_curve_begin()", "c_set_vector_profile(10,400,9000)", "c_fast_line2(2,5,3,5)", "c_set_laser_mode(1)",
          "c_delay_time(1500)", "c_set_laser_mode(0)", "c_curve_end()", "c_curve_begin()",
          "c_set_vector_profile(10,400,9000)", "c_curve_end()"},
         0},
        {"a dwell outside a path goes straight to the board",
         2,
         [](Step40Card& c) { c.Delay(0.25); },
         {"delay_time(250)"},
         0},
        {"pause and resume by mode",
         0,
         [](Step40Card& c) {
             // Each mode has its own pair of calls: modes 0 and 1 share the pause but differ in
             // the resume, and mode 2 uses the path's calls for both.
             c.Pause();
             c.Resume();
             c.SetMoveMode(1);
             c.Pause();
             c.Resume();
             c.StartSending();
             c.SetMoveMode(2);
             c.Pause();
             c.Resume();
         },
         {"move_pause()", "m_move_resume()", "move_pause()", "move_resume()", "set_senddata_flag(1)", "c_move_pause()",
          "c_move_resume()"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the count starts again for each. The card is new as
        // well, which puts the kept positions back to 0 and leaves no path open from the case
        // before.
        waits_ = 0;
        auto card = OpenCard(c.mode);
        c.act(*card);
        EXPECT_EQ(Log(), c.calls);
        EXPECT_EQ(waits_, c.waits);
    }
}

TEST_F(Step40CardTest, AFailedWaitLeavesTheKeptPositionAlone) {
    auto card = OpenCard(2);
    // The failed wait does not undo the move: its call is in the log and MoveAxis still returns 1.
    // Only the kept position stays at 0 instead of going to 400.
    waitAnswer_ = 0;
    EXPECT_EQ(card->MoveAxis(3, 400), 1);
    EXPECT_EQ(card->KeptPosition(3), 0);
    EXPECT_EQ(Log(), (Calls{"fast_pmove(3,400)"}));
}

TEST_F(Step40CardTest, PowersGoInHundredthsThroughTheTable) {
    // With a maximum of 80 the power 37.559 becomes 30.0472, which is 3004.72 hundredths.
    // Truncation sends 3004, where rounding would send 3005, so the value tells the two apart.
    WriteIdentityTable(80);
    struct Case {
        int mode;
        Calls calls;
    };
    const Case cases[] = {
        {1, {"change_voltage(3004)", "delay_time(20)"}},
        {3, {"change_voltage(3004)", "delay_time(20)"}},
        {2, {"c_set_power(800,3004,2560,38400,0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto card = OpenCard(c.mode);
        EXPECT_EQ(card->WriteOutput(18, Command(0, {{"LASERPOWER_WORKPOWER", "37.559"}})), 1);
        EXPECT_EQ(Log(), c.calls);
    }
}

TEST_F(Step40CardTest, ValuesTheBoardCannotTakeAreRefusedAndNothingIsSent) {
    // The maximum of 200 turns the power 90 into 180, which the card has to refuse with -1 instead
    // of sending.
    WriteIdentityTable(200);
    auto card = OpenCard(1);
    EXPECT_EQ(card->WriteOutput(18, Command(0, {{"LASERPOWER_WORKPOWER", "90"}})), -1);
    EXPECT_EQ(card->SetAxisProfile(2, 10, 0, 1000), -1);
    EXPECT_EQ(card->SetVectorProfile(10, 100, -5), -1);
    EXPECT_EQ(card->Delay(-1.0), -1);
    // Comparisons with NaN are false, so a check for negative values alone would let it through.
    // It needs a case of its own beside -1.0.
    EXPECT_EQ(card->Delay(std::nan("")), -1);
    EXPECT_EQ(card->MoveAxis(7, 10), -1);
    EXPECT_EQ(card->BeginProcess(*Process(11001, {{"LASERPOWER_PWMFRQ", "0"}})), -1);
    // The target alone fits 32 bits, but the way from -2000000000 to 2000000000 is 4000000000,
    // more than a signed 32-bit distance can hold. The log shows just this SetPosition, so none of
    // the refused operations sent anything.
    card->SetPosition(2, -2000000000);
    EXPECT_EQ(card->MoveLine2(2, 2000000000, 3, 0), -1);
    EXPECT_EQ(Log(), (Calls{"set_abs_pos(2,-2000000000)"}));
}

TEST_F(Step40CardTest, ParameterSetsPrepareTheBoard) {
    // The plain table lets the powers of the grade case appear unchanged. From 20 to 36 in 16
    // steps each entry adds 1 percent, or 100 hundredths: entry 0 is 2000 and entry 15 is 3500, so
    // the upper power itself is not reached.
    WriteIdentityTable();
    struct Case {
        const char* name;
        int mode;
        std::shared_ptr<technics::OutputIntRecord> record;
        Calls calls;
    };
    // The start speed of 70 is sent as 30, half of the travel maximum of 60. A set that does not
    // apply in the mode, or that the card does not know, still returns 1 and sends nothing. The
    // step of the scan grows with its length: 65535 goes with 1, 100000 needs 2.
    Case cases[] = {
        {"laser PWM", 1, Process(11001, {{"LASERPOWER_PWMFRQ", "30000"}}), {"set_pwm_frq(30000)"}},
        {"speed changes need a path", 1, Process(11002), {}},
        {"speed changes",
         2,
         Process(11002, {{"CHANGSPEED_CFG_STARTSPEED", "70"}}),
         {"c_set_move_profile(30,60,1200)", "c_set_max_accel(200)"}},
        {"engraving, 100000 long",
         1,
         Process(12001),
         {"set_scan_step(2)", "set_scan_startpos(100)", "set_laser_mode(2)"}},
        {"engraving, 65535 long",
         1,
         Process(12001, {{"ENGRAVE_CFG_SCANMAXLENGTH", "65535"}}),
         {"set_scan_step(1)", "set_scan_startpos(100)", "set_laser_mode(2)"}},
        {"grade engraving",
         1,
         Process(12002, {{"LASERPOWER_CONNERPOWER", "20"}, {"LASERPOWER_WORKPOWER", "36"}}),
         {"set_scan_step(2)", "set_scan_startpos(100)", "set_laser_mode(3)",
          "write_power_tab(3,16,2000;2100;2200;2300;2400;2500;2600;2700;2800;2900;3000;3100;3200;3300;3400;3500)"}},
        {"other sets", 1, Process(11003), {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto card = OpenCard(c.mode);
        EXPECT_EQ(card->BeginProcess(*c.record), 1);
        EXPECT_EQ(Log(), c.calls);
    }
}

TEST_F(Step40CardTest, OutputsSwitchTheLaserModeAndTheExtendedBit) {
    struct Case {
        const char* name;
        const char* cardVer;
        int mode;
        bool path;
        std::int16_t output;
        Calls calls;
    };
    const Case cases[] = {
        {"laser mode, trapezoid", "LV", 1, false, 15, {"c_set_power(0,0,0,0,1)", "set_laser_mode(1)"}},
        {"laser mode, in a path", "LV", 2, true, 15, {"c_set_laser_mode(1)"}},
        {"laser mode, mode 3", "LV", 3, false, 15, {"set_laser_mode(2)"}},
        {"extended bit, LV card", "LV", 1, false, 150, {}},
        {"extended bit", "V2", 1, false, 150, {"outport_bit_ex(1,1,1)"}},
        {"extended bit in a path", "V2", 2, true, 150, {"c_outport_bit_ex(1,1,1)"}},
        {"other outputs", "V2", 1, false, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The version is written before the card is made. An LV card ignores the extended output,
        // yet WriteOutput still returns 1 for it, as it does for an output the card does not
        // serve.
        Set("Step40Card_0", "CardVer", c.cardVer);
        auto card = OpenCard(c.mode);
        // In mode 2 the vector profile opens the path that turns the outputs into path actions.
        // The log is cleared again because opening it leaves calls of its own.
        if (c.path) card->SetVectorProfile(10, 100, 1000);
        kmx40ls_recording::ClearLog();
        EXPECT_EQ(card->WriteOutput(c.output, Command(1)), 1);
        EXPECT_EQ(Log(), c.calls);
    }
}

TEST_F(Step40CardTest, InputsReadStatusBitsAndExtendedInputsArmOnceSeenInactive) {
    auto card = OpenCard();
    // Bit 22 alone is set, so of the two inputs read below one sees level 1 and the other level 0.
    // An input reads 1 when its bit is at 0.
    kmx40ls_recording::SetAnswer("check_status32", 1 << 22);
    EXPECT_EQ(card->ReadInput(8), 0);   // bit 22 at 1, not the active level 0
    EXPECT_EQ(card->ReadInput(10), 1);  // bit 23 at 0
    EXPECT_EQ(card->ReadInput(99), 0);
    // Extended inputs read 0 on an LV card without asking the board.
    kmx40ls_recording::ClearLog();
    EXPECT_EQ(card->ReadInput(27), 0);
    EXPECT_TRUE(Log().empty());

    // The version is changed and a new card opened, which also starts with its extended inputs
    // unarmed.
    Set("Step40Card_0", "CardVer", "V2");
    card = OpenCard();
    // The first 0 is the active level but gives 0, because the input has not been seen inactive
    // yet. The 1 arms it, the next 0 then counts, and the last 1 shows that the result follows the
    // level again.
    const std::pair<int, int> reads[] = {{0, 0}, {1, 0}, {0, 1}, {1, 0}};  // board level, result
    for (const auto& [level, result] : reads) {
        kmx40ls_recording::SetAnswer("checkin_bit_ex", level);
        EXPECT_EQ(card->ReadInput(29), result) << level;
    }
    EXPECT_EQ(Log().back(), "checkin_bit_ex(1,2)");
}

TEST_F(Step40CardTest, AWaitForAnInputFailsAfterItsTimeOrForAnInputTheCardLacks) {
    auto card = OpenCard();
    kmx40ls_recording::SetAnswer("check_status32", 0);
    EXPECT_EQ(card->WaitInput(10, -1, 5.0), 1);
    // The faster clock makes the half second pass quickly. The input keeps reading 1, so the wait
    // for 0 can end only by its time. The rate is set outside the card and has to be put back to 1
    // afterwards.
    win::SetClockRate(100);
    EXPECT_EQ(card->WaitInput(10, 0, 0.5), 0);
    win::SetClockRate(1);
    EXPECT_EQ(card->WaitInput(99, -1, 5.0), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The input did not come in time, the work is stopped !",
                                                    "The input is not configured !"}));
}

TEST_F(Step40CardTest, DoneAndPositionsComeFromTheLibraryAndErrorsAreReported) {
    auto card = OpenCard();
    // The library's 0 means finished and turns into 1, a positive answer means still running and
    // turns into 0, and a negative one is an error and becomes -1 whatever its number.
    const std::pair<int, int> answers[] = {{0, 1}, {1, 0}, {-2, -1}};
    for (const auto& [library, done] : answers) {
        kmx40ls_recording::SetAnswer("check_batch_done", library);
        EXPECT_EQ(card->IsDone(), done) << library;
    }
    kmx40ls_recording::SetAnswer("position_3", 4321);
    EXPECT_EQ(card->GetPosition(3), 4321);
    // The recording still holds -2 and 4321 as its answers, so the 1 and the 0 after Close can
    // only come from the card itself.
    card->Close();
    EXPECT_EQ(card->IsDone(), 1);
    EXPECT_EQ(card->GetPosition(3), 0);
}

TEST_F(Step40CardTest, StopSwitchesTheLaserOffAndReadsThePositionsBackWithoutPumping) {
    auto card = OpenCard();
    // The kept positions are now 500 and 500, different from the answers below, so the test can
    // see that Stop replaces them.
    card->MoveLine2(2, 500, 3, 500);
    for (const auto& [axis, position] : {std::pair{2, 120}, {3, 130}, {4, 0}})
        kmx40ls_recording::SetAnswer("position_" + std::to_string(axis), position);
    kmx40ls_recording::ClearLog();
    card->Stop();
    EXPECT_EQ(Log(), (Calls{"decel_stop3(2,3,4)", "set_batch_flag(0)", "set_laser_mode(0)", "set_batch_flag(1)",
                            "check_batch_done()", "get_abs_pos(2)", "get_abs_pos(3)", "get_abs_pos(4)"}));
    // The axes stopped short of their target, at 120 and 130. Moves are sent as differences, so
    // keeping 500 would send the next one from a place the axes never reached.
    EXPECT_EQ(card->KeptPosition(2), 120);
    EXPECT_EQ(card->KeptPosition(3), 130);
}

// One line and what it must send. The first member of a point is an absolute position; the second
// switches the laser on with 1 and off with -1 on a plain line, and is the grey on a grade line.
struct ScanCase {
    const char* name;
    bool grade;
    int end;
    std::vector<technics::ScanPoint> points;
    int result;
    Calls calls;
};

// Pixels are the length less run-in and run-out, divided by 2: for 1000 that is 800 / 2 = 400, and
// 400 / 32 rounded up gives 13 words. The stretch from 100 to 120 lights 10 pixels, and 300 to 301
// is too short for one. A full line is 2048 words or 65536 pixels, so a point 140200 pulses past
// the run-in, pixel 70100, is refused.
TEST_F(Step40CardTest, ScanLinesSendTheirBitmapAndPowers) {
    // Start 0, run-in 100 pulses, 2 pulses a pixel: a line to 1000 has 400 pixels (13 words).
    const ScanCase cases[] = {
        {"empty plain line", false, 1000, {}, 1, {"write_data_block(2048,0)"}},
        {"plain pairs", false, 1000, {{100, 1}, {120, -1}, {300, 1}, {301, -1}}, 1, {"write_data_block(13,10)"}},
        {"backward plain pairs", false, -1000, {{-120, 1}, {-100, -1}}, 1, {"write_data_block(13,10)"}},
        // A run-out of 16 pulses gives the line that run-in too, so that its pixels reach the board.
        {"plain line shorter than its run-in and run-out",
         false,
         136,
         {{100, 1}, {120, -1}},
         1,
         {"set_scan_startpos(16)", "write_data_block(2,10)"}},
        {"plain line ending before its points", false, 110, {{100, 1}, {120, -1}}, 1, {}},
        // Near the table's end: the line's own run-in of 50 pulses first, 450 pixels.
        {"plain line with a short run-in",
         false,
         1000,
         {{50, 1}, {70, -1}},
         1,
         {"set_scan_startpos(50)", "write_data_block(15,10)"}},
        {"backward plain line with a short run-out",
         false,
         -1000,
         {{-900, 1}, {-960, -1}},
         1,
         {"set_scan_startpos(40)", "write_data_block(15,30)"}},
        {"a pixel beyond the board's line", false, 1000, {{100, 1}, {140300, -1}}, -1, {}},
        // Grey 255 gives byte 15 and 254 gives 14: 10 pixels each, 290 in all.
        {"grade line",
         true,
         1000,
         {{100, 0}, {120, 255}, {140, 254}},
         1,
         {"write_data_block(13,416)", "write_power_data(400,290)"}},
        // Backward, in the order of travel: each stretch has the grey of the point it ends at.
        {"backward grade line",
         true,
         -1000,
         {{-100, 0}, {-120, 255}, {-140, 254}},
         1,
         {"write_data_block(13,416)", "write_power_data(400,290)"}},
        {"grade line of -64 pixels", true, 72, {{100, 0}, {120, 255}}, 1, {}},
        {"a grey beyond 255", true, 1000, {{100, 0}, {120, 256}}, -1, {}},
        {"empty grade line", true, 1000, {}, 1, {"write_data_block(2048,0)", "write_power_data(65536,0)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto card = OpenCard();
        // The parameter set chooses between plain and grade lines and gives the run-in of 100, so
        // it has to come before the line. Its own calls are then cleared from the log.
        card->BeginProcess(*Process(c.grade ? 12002 : 12001, {{"ENGRAVE_CFG_SCANBufferLen", "100"}}));
        kmx40ls_recording::ClearLog();
        EXPECT_EQ(card->WriteScanLine(4, c.end, c.points), c.result);
        EXPECT_EQ(Log(), c.calls);
    }
}

// The line counts from where the axis it scans on stands, whichever the table binds its X to:
// the "plain pairs" line above, 50000 pulses along.
TEST_F(Step40CardTest, AScanLineCountsFromTheAxisItScansOn) {
    for (const std::int16_t axis : {2, 3, 4}) {
        SCOPED_TRACE(axis);
        auto card = OpenCard();
        // Moving the axis first sets its kept position to 50000 while the others stay at 0.
        // Counted from the wrong axis, the first point would lie 50100 pulses along instead of
        // 100, and the block would not come out as 13 words with 10 pixels.
        card->MoveAxis(axis, 50000);
        card->BeginProcess(*Process(12001, {{"ENGRAVE_CFG_SCANBufferLen", "100"}}));
        kmx40ls_recording::ClearLog();
        EXPECT_EQ(card->WriteScanLine(axis, 51000, {{50100, 1}, {50120, -1}, {50300, 1}, {50301, -1}}), 1);
        EXPECT_EQ(Log(), (Calls{"write_data_block(13,10)"}));
    }
}

}  // namespace
}  // namespace machine
