// The variant card over the simulated libkmx40ra.so of the program's folder: its binding and the
// load message, the calls it makes where it differs from the PCI card (second laser, named path
// axes, Bezier and arcs, three-axis moves, on-the-fly changes, paused outputs), and the mended
// faults (arcs about their own start point, input waits that time out).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/machine/LaserApplicationBase.h"
#include "app/machine/Machine.h"
#include "app/machine/OperatePanel.h"
#include "app/machine/cards/HardwareList.h"
#include "app/machine/cards/Step40LXCard.h"
#include "app/shell/program/ProgramSettings.h"
#include "platform/win/Clock.h"
#include "platform/win/DataFolder.h"
#include "tests/app/technics/TechnicsTestSupport.h"

namespace machine {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// Without a variant this is the library in the program's folder; a variant name picks a library of
// the same file name in its own folder below variants.
fs::path Library(const char* variant = nullptr) {
    const fs::path folder = variant ? win::ProgramFolder() / "variants" / variant : win::ProgramFolder();
    return folder / Kmx40RaBinding::kLibraryName;
}

// The simulated library's test entries, through the copy the card loaded.
class SimulatedRa {
public:
    // RTLD_NOLOAD gives a handle only when the library is already loaded, so the card has to be
    // made first. The handle then reaches the same copy, with the same log and answers, that the
    // card calls.
    explicit SimulatedRa(const fs::path& library) : handle_(dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
    ~SimulatedRa() {
        // A successful dlopen adds a reference even with RTLD_NOLOAD, so it is given back here.
        // The handle is null when the library was not loaded, and then there is nothing to close.
        if (handle_) dlclose(handle_);
    }
    // A copy would hold the same handle and close it a second time.
    SimulatedRa(const SimulatedRa&) = delete;
    SimulatedRa& operator=(const SimulatedRa&) = delete;

    template <class F>
    F Entry(const char* name) const {
        // The name has to be an entry of the simulated library and F its exact function type,
        // since the cast checks neither.
        return reinterpret_cast<F>(dlsym(handle_, name));
    }
    void SetAnswer(const std::string& entry, int value) const {
        Entry<void (*)(const char*, int)>("ra_sim_set_answer")(entry.c_str(), value);
    }
    void Reset() const { Entry<void (*)()>("ra_sim_reset")(); }
    // The lines are copied out one by one, so the result is a snapshot that later calls to the
    // library do not change. Tests use this to compare the log at two moments.
    Calls Log() const {
        Calls lines;
        const int count = Entry<int (*)()>("ra_sim_log_count")();
        for (int i = 0; i < count; ++i) {
            std::array<char, 512> text{};
            Entry<void (*)(int, char*, int)>("ra_sim_log_line")(i, text.data(), static_cast<int>(text.size()));
            lines.emplace_back(text.data());
        }
        return lines;
    }

private:
    void* handle_;
};

class Step40LXCardTest : public technics_test::TechnicsTest {
protected:
    // A card opened in the move mode, the library's log emptied.
    std::unique_ptr<Step40LXCard> OpenCard(int mode = 1, const char* variant = nullptr) {
        auto card = std::make_unique<Step40LXCard>(Step40LXCard::kTypeName, Library(variant));
        // This comes after the card, whose constructor is given the library to load. The reset
        // that follows clears what an earlier card left, before Init and Open make their calls.
        ra_ = std::make_unique<SimulatedRa>(Library(variant));
        ra_->Reset();
        card->Init(0);
        card->SetMotionWait([this] {
            ++waits_;
            return 1;
        });
        EXPECT_EQ(card->Open(), 1);
        card->SetMoveMode(mode);
        ra_->Reset();
        return card;
    }
    Calls Log() const { return ra_->Log(); }

    // Kept in the fixture so that the log can still be read after the operations. A second
    // OpenCard replaces it.
    std::unique_ptr<SimulatedRa> ra_;
    int waits_ = 0;
};

// The same record is returned each time with its value overwritten, so two references from Switch
// see the last value given. No parameters are set on it, which is what the test of the second
// power pair relies on.
technics::OutputCommandRecord& Switch(std::int32_t value) {
    static technics::OutputCommandRecord record;
    record.value = value;
    return record;
}

TEST_F(Step40LXCardTest, ALibraryWithoutItsInitEntryGivesTheLoadMessageOnceAndNeverOpens) {
    // The variant lacks the entry needed for initialisation, so the binding fails as a whole. The
    // load message comes first and Open adds its own; the move afterwards adds no third.
    Step40LXCard card(Step40LXCard::kTypeName, Library("without_init"));
    card.Init(0);
    EXPECT_FALSE(card.LibraryBound());
    EXPECT_EQ(card.Open(), 0);
    EXPECT_EQ(card.MoveLine2(2, 5, 3, 5), 1);  // closed: only the kept positions
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Load KMX40RA.DLL error!", "Open motion card error !"}));
    EXPECT_EQ(Asked().front().caption, "Message");
}

TEST_F(Step40LXCardTest, OpenSetsUpBothLasersAndTheAxes) {
    orvane::WriteProfileString("Step40LXCard_0", "LaserLowerPulse", "5000");
    orvane::WriteProfileString("Step40LXCard_0", "LaserLowerPower", "30");
    // Made by hand, as OpenCard would drop the opening calls. The two settings written before it
    // show up as 5000 for the second laser's frequency and as 3000, 30 percent in hundredths, for
    // its power.
    auto card = std::make_unique<Step40LXCard>(Step40LXCard::kTypeName, Library());
    SimulatedRa ra(Library());
    ra.Reset();
    card->Init(0);
    ASSERT_EQ(card->Open(), 1);
    const Calls log = ra.Log();
    // The size is asserted before the last 8 entries are taken, because stepping back from the end
    // of a shorter log would leave the vector.
    ASSERT_EQ(log.size(), 21u);
    EXPECT_EQ(log.front(), "ra_init_board()");
    const Calls tail(log.end() - 8, log.end());
    EXPECT_EQ(tail, (Calls{"ra_set_power_mode(1)", "ra_set_pwm_frq(20000)", "ra_set_pwm2_frq(5000)",
                           "ra_change_voltage2(3000)", "ra_set_maxspeed(2,384000)", "ra_set_maxspeed(3,384000)",
                           "ra_set_maxspeed(4,384000)", "ra_write_data_block(2048,0)"}));
}

TEST_F(Step40LXCardTest, OperationsSendTheVariantCalls) {
    struct Case {
        const char* name;
        int mode;
        std::function<void(Step40LXCard&)> act;
        Calls calls;
    };
    // The four values for each axis are the curve's start, two control points and end. They are
    // sent as pairs, so the two arrays go out as 0,0, 10,5, 20,5 and 30,0.
    const int bezierA[4] = {0, 10, 20, 30};
    const int bezierB[4] = {0, 5, 5, 0};
    // In the first case the start speed 8 is capped at half of the maximum 8, which gives 4, and
    // is then sent as 0. The first line from 0,0 sends distances equal to its targets.
    const Case cases[] = {
        {"a small capped start speed becomes 0",
         1,
         [](Step40LXCard& c) { c.SetAxisProfile(2, 8, 8, 100); },
         {"ra_set_profile(2,0,8,100)"}},
        {"paths name their axes and take two distances",
         2,
         [](Step40LXCard& c) {
             // The axes are named once, when the path begins, so the lines inside it carry only
             // distances. Closing the path is followed by the batch flag going to 0.
             c.SetVectorProfile(10, 400, 9000);
             c.MoveLine2(2, 100, 3, 50);
             c.FinishPath();
         },
         {"ra_c_curve_begin(4,3)", "ra_c_set_vector_profile(10,400,9000)", "ra_c_fast_line2(100,50)",
          "ra_c_curve_end()", "ra_set_batch_flag(0)"}},
        {"a dwell inside a path is one of its actions, outside it goes straight to the board",
         2,
         [](Step40LXCard& c) {
             // No profile has been given yet, so no path is open and the dwell goes out as a plain
             // delay. The later dwell of 1.5 seconds falls inside the path and is sent as an
             // action of 1500 between the laser switches.
             c.Delay(0.25);
             c.SetVectorProfile(10, 400, 9000);
             c.MoveLine2(2, 100, 3, 50);
             c.WriteOutput(15, Switch(1));
             c.Delay(1.5);
             c.WriteOutput(15, Switch(0));
             c.FinishPath();
         },
         {"ra_delay_time(250)", "ra_c_curve_begin(4,3)", "ra_c_set_vector_profile(10,400,9000)",
          "ra_c_fast_line2(100,50)", "ra_c_set_laser_mode(1)", "ra_c_delay_time(1500)", "ra_c_set_laser_mode(0)",
          "ra_c_curve_end()", "ra_set_batch_flag(0)"}},
        {"Bezier and arcs in a path",
         2,
         [&](Step40LXCard& c) {
             // The curve leaves the kept position at its end, 30,0. The arc's centre at 30,10 is
             // therefore sent as 0,10 relative to it, together with the angle.
             c.MoveBezier(2, bezierA, 3, bezierB);
             c.MoveArc(2, 30, 3, 10, 90.0);
         },
         {"ra_c_bzerve_curve(0,0,10,5,20,5,30,0)", "ra_c_arc_curve(0,10,90)"}},
        {"an arc about its own start point sends nothing", 2, [](Step40LXCard& c) { c.MoveArc(2, 0, 3, 0, 90.0); }, {}},
        {"three-axis moves",
         1,
         [](Step40LXCard& c) {
             // kNoTarget leaves an axis where it is, and axis 4 already stands at 0, so this move
             // sends nothing. The next one moves axis 4 alone by 60, and the one after it moves
             // the other two as a line.
             c.MoveLine3(2, Step40LXCard::kNoTarget, 3, Step40LXCard::kNoTarget, 4, 0);
             c.MoveLine3(2, Step40LXCard::kNoTarget, 3, Step40LXCard::kNoTarget, 4, 60);
             c.MoveLine3(2, 10, 3, 20, 4, Step40LXCard::kNoTarget);
             c.MoveLine3Alt(2, 10, 3, 25, 4, 90);
             c.MoveLine3(2, 10, 3, 25, 4, 95);
         },
         {"ra_fast_pmove(4,60)", "ra_fast_line2(2,10,3,20)", "ra_fast_line2(2,0,3,5)", "ra_fast_pmove(4,5)"}},
        {"speed and power on the fly, clamped",
         1,
         [](Step40LXCard& c) {
             // The factor is held between 0.01 and 5, so 7.5 is sent as 5 and 0 as 0.01. The power
             // change stops at -100.
             c.ChangeSpeed(7.5);
             c.ChangeSpeed(0.0);
             c.ChangePower(-250.0);
         },
         {"ra_change_speed_ontime(5)", "ra_change_speed_ontime(0.01)", "ra_change_power_ontime(-100)"}},
        {"outputs by bit, the extended output as bit 1",
         2,
         [](Step40LXCard& c) {
             // Output 6 goes to the bit of its own number, 150 goes to bit 1, and 0 sends nothing.
             // Mode 2 alone does not make these path actions, as no path is open.
             c.WriteOutput(6, Switch(1));
             c.WriteOutput(150, Switch(0));
             c.WriteOutput(0, Switch(1));
         },
         {"ra_outport_bit(6,1)", "ra_outport_bit(1,0)"}},
        {"the second power pair follows the first when the layer has none",
         1,
         [](Step40LXCard& c) {
             auto& power = Switch(0);
             c.WriteOutput(18, power);
         },
         {"ra_change_multi_voltage(0,0)", "ra_delay_time(20)"}},
        {"ratios, with the start speed of the scan axis",
         1,
         [](Step40LXCard& c) {
             // Axis 3 gets only its ratio, while axis 4, the scan axis, is followed by the start
             // speed as well.
             c.SetAxisRatio(3, 2.0);
             c.SetAxisRatio(4, 2.0);
         },
         {"ra_set_axis_ratio(3,2)", "ra_set_axis_ratio(4,2)", "ra_set_conacc_start_speed(400)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto card = OpenCard(c.mode);
        c.act(*card);
        EXPECT_EQ(Log(), c.calls);
    }
}

TEST_F(Step40LXCardTest, KeptPositionsFollowArcsAndStayForAZeroRadius) {
    auto card = OpenCard(1);
    // Puts the axes at 100,0, so the quarter turn about 0,0 has a radius of 100 and ends at 0,100.
    // The next arc has its centre on that very point: the radius is 0, the call still returns 1
    // and the position stays. An angle that is not a number is refused with -1.
    card->MoveLine2(2, 100, 3, 0);
    EXPECT_EQ(card->MoveArc(2, 0, 3, 0, 90.0), 1);
    EXPECT_EQ(card->KeptPosition(2), 0);
    EXPECT_EQ(card->KeptPosition(3), 100);
    EXPECT_EQ(card->MoveArc(2, 0, 3, 100, 45.0), 1);
    EXPECT_EQ(card->KeptPosition(2), 0);
    EXPECT_EQ(card->KeptPosition(3), 100);
    EXPECT_EQ(card->MoveArc(2, 0, 3, 0, std::nan("")), -1);
}

TEST_F(Step40LXCardTest, PauseSwitchesTheLitOutputsOffAndResumeOnAgain) {
    auto card = OpenCard(1);
    card->WriteOutput(4, Switch(1));
    card->Pause();
    card->Resume();
    const Calls log = Log();
    // The first entry is the switching on of output 4 and is left out. In the resume the output is
    // lit again before ra_move_resume, so the movement does not go on with the output still off.
    EXPECT_EQ(Calls(log.begin() + 1, log.end()),
              (Calls{"ra_move_pause()", "ra_get_output()", "ra_set_batch_flag(0)", "ra_outport_bit(4,0)",
                     "ra_set_batch_flag(1)", "ra_set_batch_flag(0)", "ra_outport_bit(4,1)", "ra_set_batch_flag(1)",
                     "ra_move_resume()"}));
}

TEST_F(Step40LXCardTest, AMissingEntryAnswersMinusOneAndTheCardGoesOn) {
    auto card = OpenCard(1, "partial");
    // The missing entry leaves no line in the log, and the operation still returns 1, so work goes
    // on with a library that lacks it.
    EXPECT_EQ(card->ChangeSpeed(2.0), 1);
    card->Pause();  // no output word: nothing to switch off
    EXPECT_EQ(Log(), (Calls{"ra_move_pause()"}));
}

TEST_F(Step40LXCardTest, InputWaitsEndWithTheLevelOrFailAfterTheirTime) {
    auto card = OpenCard(1);
    // The input is armed by being seen at 0 and is active at 1. Without this first read the level
    // 1 set next would not count yet, and the wait below would not succeed.
    ra_->SetAnswer("ra_checkin_bit", 0);
    EXPECT_EQ(card->ReadInput(3), 0);  // arms the input
    ra_->SetAnswer("ra_checkin_bit", 1);
    EXPECT_EQ(card->WaitInput(3, -1, 5.0), 1);
    // At this rate the half second is over quickly. The input stays at 1, so the wait for 0 ends
    // by its time; input -1 then fails without a wait of 5 seconds being needed, and each failure
    // gives one message.
    win::SetClockRate(100);
    EXPECT_EQ(card->WaitInput(3, 0, 0.5), 0);
    win::SetClockRate(1);
    EXPECT_EQ(card->WaitInput(-1, -1, 5.0), 0);
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(Step40LXCardTest, DoneReportsLibraryErrors) {
    auto card = OpenCard(1);
    // 0 from the library means finished, 1 still running, and a negative answer is passed on as an
    // error instead of being taken for either.
    const std::pair<int, int> answers[] = {{0, 1}, {1, 0}, {-1, -1}};
    for (const auto& [library, done] : answers) {
        ra_->SetAnswer("ra_check_batch_done", library);
        EXPECT_EQ(card->IsDone(), done) << library;
    }
}

// The hand-move buttons tune a running job: the machine's factor goes up to 10, what the card
// sends stops at 5.
TEST_F(Step40LXCardTest, HoldingAxisOneDuringAJobRaisesTheFactorButTheCardSendsAtMostFive) {
    // The profile gives the machine one card of this type and one input, number 3, and makes that
    // input the increase button of axis 1.
    orvane::WriteProfileString("MachineControl", "MachineMotionCardNumber", "1");
    orvane::WriteProfileString("MotionCard_0", "MotionCard_Name", Step40LXCard::kTypeName);
    orvane::WriteProfileString("MachineControl", "MachineInputIONumber", "1");
    orvane::WriteProfileString("MotionInputIO_0", "MotionCard_InputIOOID", "3");
    orvane::WriteProfileString("HandMoveCoordSystem_DEFAULT", "HandMoveAxis1Increase", "0");
    Machine machine;
    machine.Create();
    ASSERT_EQ(machine.Hardware().InitAll(), 1);
    SimulatedRa ra(Library());
    // With work in progress the button changes the speed factor instead of moving the axis.
    machine.SetInWork(1);
    // The card takes an input only once it has seen it released.
    EXPECT_EQ(machine.HandMove().Poll(), 0);
    ra.Reset();
    ra.SetAnswer("ra_checkin_bit", 1);
    // Each poll adds 0.05 to a factor that starts at 1. It takes 80 polls to reach 5 and 180 to
    // reach 10, so 200 polls run past both limits.
    constexpr int kPolls = 200;
    for (int poll = 0; poll < kPolls; ++poll) EXPECT_EQ(machine.HandMove().Poll(), 1);
    // The sum of many steps of 0.05 is not exact in floating point, so it is compared with a
    // tolerance.
    EXPECT_NEAR(machine.Application()->offsetWorkSpeedPer, 10.0, 1e-9);
    Calls sent;
    for (const auto& call : ra.Log())
        if (call.rfind("ra_change_speed_ontime", 0) == 0) sent.push_back(call);
    // A call is sent at each poll, even after the value has stopped at 5. Entry 79 is the 80th
    // poll, where 1 + 80 x 0.05 first gives 5.
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(kPolls));
    EXPECT_EQ(sent[0], "ra_change_speed_ontime(1.05)");
    EXPECT_EQ(sent[79], "ra_change_speed_ontime(5)");
    EXPECT_EQ(sent.back(), "ra_change_speed_ontime(5)");
    machine.Destroy();
}

// Every way a job is paused reaches the card through the machine's hold: the panel's Pause (the
// state word alone), the operate panel's pause, its start where it pauses a running job, and the
// lid. The lit laser output goes off with the pause, stays off while the job stands, and comes on
// again before the resume lets the card go on.
TEST_F(Step40LXCardTest, EveryWayOfPausingSwitchesTheLitLaserOutputOffUntilContinue) {
    orvane::WriteProfileString("MachineControl", "MachineMotionCardNumber", "1");
    orvane::WriteProfileString("MotionCard_0", "MotionCard_Name", Step40LXCard::kTypeName);
    // The laser's switch also drives output bit 4, the laser's own output.
    orvane::WriteProfileString("Step40LXCard_0", "ChangLaserIONumber", "1");
    orvane::WriteProfileString("MachineControl", "MachineOutputIONumber", "1");
    orvane::WriteProfileString("MotionOutputIO_0", "MotionCard_OutputIOOID", "15");
    orvane::WriteProfileString("MachineControl", "StartCmdDoPause", "1");
    orvane::WriteProfileString("MachineControl", "MachineInputIODelay", "1");
    Machine machine;
    machine.Create();
    ASSERT_EQ(machine.Hardware().InitAll(), 1);
    SimulatedRa ra(Library());
    // Finds the command the operate panel holds for an input, or null when it has none. The panel
    // keeps ownership, so the pointer is good only as long as the panel's entries are.
    const auto command = [&](std::int16_t input) {
        MachineCommand* found = nullptr;
        for (OperateEntry& entry : machine.Panel().entries)
            if (entry.inputId == input) found = entry.command.get();
        return found;
    };
    struct Way {
        const char* name;
        std::int16_t input;  // the operate panel's entry; 0: the state word alone
    };
    for (const Way way : {Way{"the panel's Pause", 0}, Way{"the operate panel's pause", kPauseInput},
                          Way{"its start, where it pauses", kStartInput}, Way{"the lid", kLidInput}}) {
        SCOPED_TRACE(way.name);
        ra.Reset();
        ASSERT_EQ(SwitchOutput(machine.Hardware(), kLaserOutputId, 0, 1), 1);
        // Lighting the output leaves calls of its own. Their number is kept so that the
        // comparisons below start just after them.
        const std::size_t lit = ra.Log().size();
        machine.SetState(MACHINE_RUNNING);
        const auto press = [&] {
            // Clearing the last trigger time lets the start act again at once. The way through the
            // start presses it twice, to pause and to continue, and the second press would
            // otherwise fall within its debounce time.
            command(kStartInput)->lastTrigger = 0;  // after the start's debounce time
            if (way.input != 0)
                command(way.input)->Execute();
            else
                machine.SetState(machine.GetState() == MACHINE_RUNNING ? MACHINE_PAUSED : MACHINE_RUNNING);
        };
        press();
        ASSERT_EQ(machine.GetState(), MACHINE_PAUSED);
        Calls whilePaused;
        // The hold lasts as long as the state is paused, so the continue has to come from inside
        // it, through the pump. The log is copied first, which shows what had been sent while the
        // job still stood.
        machine.SetMessagePump([&] {
            whilePaused = ra.Log();
            // Continue: the panel's Start, or the operate panel's start for the way that paused.
            if (way.input == kStartInput)
                press();
            else
                machine.SetState(MACHINE_RUNNING);
            return 0;
        });
        machine.HoldWhilePaused();
        EXPECT_EQ(machine.GetState(), MACHINE_RUNNING);
        const Calls pause{"ra_move_pause()", "ra_get_output()", "ra_set_batch_flag(0)", "ra_outport_bit(4,0)",
                          "ra_set_batch_flag(1)"};
        const Calls resume{"ra_set_batch_flag(0)", "ra_outport_bit(4,1)", "ra_set_batch_flag(1)", "ra_move_resume()"};
        // The size is checked first because the iterator below is moved forward by that many
        // entries.
        ASSERT_GE(whilePaused.size(), lit);
        EXPECT_EQ(Calls(whilePaused.begin() + static_cast<std::ptrdiff_t>(lit), whilePaused.end()), pause);
        const Calls log = ra.Log();
        // The full log must be the pause calls followed by the resume calls and nothing else, so
        // neither sequence may be sent twice in one hold.
        Calls expected = pause;
        expected.insert(expected.end(), resume.begin(), resume.end());
        EXPECT_EQ(Calls(log.begin() + static_cast<std::ptrdiff_t>(lit), log.end()), expected);
        // The state goes back to idle so that the next way again starts from a job newly set
        // running.
        machine.SetState(MACHINE_IDLE);
    }
    machine.Destroy();
}

}  // namespace
}  // namespace machine
