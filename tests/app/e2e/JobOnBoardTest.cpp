// A job from Start to its end on the controller library over the simulated board: the machine
// with its laser application, the table homed on the board's switches, the work's output data
// file streamed through the output module. The board's trace of executed commands is the oracle:
// what moved while the laser was on must be the planned path, in order, and nothing else.
// Labelled threads: the library's sender and the board's firmware run beside the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/machine/CutFrameOptions.h"
#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/machine/OperatePanel.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/technics/records/OutputDataFile.h"
#include "controller/BoardOpening.h"
#include "controller/CommandQueue.h"
#include "controller/LibraryLoad.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"
#include "shell/settings/IniFile.h"
#include "tests/app/e2e/BoardTrace.h"
#include "tests/app/machine/OutputModuleTestSupport.h"
#include "tests/app/technics/TechnicsTestSupport.h"
#include "tests/platform/drivers/PauseTrace.h"

namespace machine {
namespace {

using board_trace::Executed;
using board_trace::IsMotion;
using board_trace::kAfterStopClockRate;
using board_trace::Pulses;
using board_trace::Stretch;
using machine_test::CommandRecord;
using machine_test::ListBuilder;
using machine_test::PathRecord;

constexpr double kPulse = 0.0078125;  // mm, so that the job's points are whole pulses

// A 100 × 50 rectangle, a 16-sided "circle" of radius 20 and an open polyline, each a laser-on
// stretch of one list.
std::vector<std::vector<ge::Point2d>> Parts() {
    std::vector<ge::Point2d> circle;
    for (int n = 0; n <= 16; ++n) {
        const double a = n * 3.141592653589793 / 8;
        // Rounded to whole pulses, so that planned and executed points compare exactly.
        circle.push_back({std::round((160 + 20 * std::cos(a)) / kPulse) * kPulse,
                          std::round((35 + 20 * std::sin(a)) / kPulse) * kPulse});
    }
    return {{{10, 10}, {110, 10}, {110, 60}, {10, 60}, {10, 10}}, circle, {{200, 10}, {230, 40}, {260, 10}}};
}

// 0.01 mm in pulses.
constexpr double kTolerance = 0.01 / kPulse;

void ExpectOnPath(const Stretch& executed, const Stretch& planned) {
    board_trace::ExpectOnPath(executed, planned, kTolerance);
}
void ExpectCutAsPlanned(const Stretch& executed, const Stretch& planned) {
    board_trace::ExpectCutAsPlanned(executed, planned, kTolerance);
}

class JobOnBoardTest : public technics_test::TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        drv::SimulatedBoard::Reset();
        kmx::OnLibraryLoad();
        drv::BoardOptions options;
        options.bootDelay = std::chrono::milliseconds(0);
        options.homeSwitches = {300.0, 200.0, std::nullopt};
        options.positiveLimits = {positiveXLimit_, std::nullopt, std::nullopt};
        drv::SimulatedBoard::Configure(options);
        // Board motion on the clock, ten times as fast as the wall clock.
        win::SetClockRate(10.0);
        RegisterCoordSystemCreator(TwoAxisCoordSystem::kTypeName, TwoAxisCoordSystem::Make);
        Set("MachineControl", "MachineAXISNumber", "2");
        Set("MotionAxis_0", "MotionCard_axisOID", "2");
        Set("MotionAxis_1", "MotionCard_axisOID", "3");
        Set("MachineControl", "MachineOutputIONumber", "3");
        // Output 0 is the card's laser switch, 1 its power, 2 a plain output.
        const char* cardOutputs[] = {"15", "18", "2"};
        for (int n = 0; n < 3; ++n)
            Set("MotionOutputIO_" + std::to_string(n), "MotionCard_OutputIOOID", cardOutputs[n]);
        Set("MachineControl", "CoordSystemNumber", "1");
        Set("CoordSystem_0", "CoordSystem_Type", "TWOAXIS");
        for (const char* key : {"OneAxisOnePulseMoveLength", "TwoAxisOnePulseMoveLength"})
            Set("TWOAXIS_0", key, "0.0078125");
        Set("TWOAXIS_0", "NeedRevise", "0");
        Set("TWOAXIS_0", "ConstantSpeed", "50");
        WriteJob();
        machine_.Create();
        machine_.SetMessagePump([this] {
            if (onPump_) onPump_();
            return 0;
        });
        ASSERT_EQ(machine_.Hardware().InitAll(), 1);
        machine_.CoordSystems().StartAll();
        ASSERT_TRUE(drv::SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
        machine_.SetWorkName(Work());
    }
    void TearDown() override {
        machine_.Destroy();
        kmx::StopSenderThread();
        kmx::CloseBoard();
        win::SetClockRate(1.0);
        drv::SimulatedBoard::Reset();
        TechnicsTest::TearDown();
    }
    static void Set(std::string_view section, std::string_view key, std::string_view value) {
        orvane::WriteProfileString(section, key, value);
    }
    std::string Work() const { return (DataFolder() / "job.uxp").string(); }

    // One list per part: travel to its start, laser on, the path at 100 mm/s, laser off.
    void WriteJob() {
        technics::OutputDataWriter writer;
        ASSERT_TRUE(writer.Create((DataFolder() / "JOB.G00").string()));
        for (const auto& part : Parts()) {
            ListBuilder list(10);
            list.Add(PathRecord(kTravelSpeed, {part.front()}))
                .Add(CommandRecord(0, 1))
                .Add(PathRecord(100, part))
                .Add(CommandRecord(0, 0));
            ASSERT_TRUE(writer.WriteList(*list.Take()));
        }
        ASSERT_TRUE(writer.Close());
        const auto twin = DataFolder() / "JOB.ini";
        shell::WriteIniString(twin, "Technics_Laser_Data", "ArrayMinX", "10");
        shell::WriteIniString(twin, "Technics_Laser_Data", "ArrayMinY", "10");
        shell::WriteIniString(twin, "Technics_Laser_Data", "ArrayMaxX", "260");
        shell::WriteIniString(twin, "Technics_Laser_Data", "ArrayMaxY", "60");
        // The head goes back to (5, 5) after a job that ran to its end.
        shell::WriteIniString(twin, "CoordSystem_0", "LogicOrgPosition1", "5");
        shell::WriteIniString(twin, "CoordSystem_0", "LogicOrgPosition2", "5");
    }
    // The planned laser-on stretches in pulses, placed by the job's offset.
    static std::vector<Stretch> Planned(double offsetX, double offsetY) {
        std::vector<Stretch> planned;
        for (const auto& part : Parts()) {
            Stretch stretch;
            for (const auto& p : part)
                stretch.points.push_back({static_cast<std::int32_t>(std::lround((p.x + offsetX) / kPulse)),
                                          static_cast<std::int32_t>(std::lround((p.y + offsetY) / kPulse))});
            planned.push_back(stretch);
        }
        return planned;
    }
    LaserMachineApp& App() { return dynamic_cast<LaserMachineApp&>(*machine_.Application()); }
    void Home() {
        machine_.SetState(MACHINE_RUNNING);
        ASSERT_EQ(machine_.CoordSystems().At(0)->GoHome(1), 1);
        machine_.SetState(MACHINE_IDLE);
        ASSERT_EQ(machine_.CoordSystems().At(0)->IsHomed(), 1);
        drv::SimulatedBoard::ClearTrace();
    }
    // Pauses the job once, while the head runs along the first side of the first part; true on
    // the pump that paused it.
    bool PauseOnTheFirstSide(bool& paused) {
        if (paused || machine_.GetState() != MACHINE_RUNNING) return false;
        const auto executed = Executed();
        if (executed.size() != 1 || executed[0].points.size() < 2) return false;
        paused = true;
        machine_.SetState(MACHINE_PAUSED);
        return true;
    }

    Machine machine_;
    std::function<void()> onPump_;
    // The board's limit switch at the end of X, in pulses of travel: none unless a test sets one.
    std::optional<double> positiveXLimit_;
};

// A job whose travel passes X 1010 on the way to its first part, beyond the 1000 mm table: it is
// refused with where, before anything moves.
TEST_F(JobOnBoardTest, AJobWhoseTravelWouldLeaveTheTableIsRefusedBeforeAnythingMoves) {
    technics::OutputDataWriter writer;
    ASSERT_TRUE(writer.Create((DataFolder() / "JOB.G00").string()));
    ListBuilder list(10);
    list.Add(PathRecord(kTravelSpeed, {{5, 5}, {1010, 10}, {10, 10}}))
        .Add(CommandRecord(0, 1))
        .Add(PathRecord(100, Parts()[0]))
        .Add(CommandRecord(0, 0));
    ASSERT_TRUE(writer.WriteList(*list.Take()));
    ASSERT_TRUE(writer.Close());
    Home();
    EXPECT_EQ(App().StartJob(), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"A move of the work, travel included, would leave the table at "
                                                   "X 1010.000, Y 10.000: the work is not started."});
    EXPECT_TRUE(board_trace::MotionEnds().empty());
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_EQ(machine_.CoordSystems().At(0)->IsHomed(), 1);
}

// A board whose X limit switch stands at X 190 mm, inside the table the settings give: the job's
// rectangle and circle lie short of it, the travel to the open polyline at X 200 meets it.
class JobOnBoardLimitTest : public JobOnBoardTest {
protected:
    void SetUp() override {
        // The home switch at travel 300 is the datum's X -2 mm: X 190 mm lies 192 mm further.
        positiveXLimit_ = 300.0 + 192.0 / kPulse;
        JobOnBoardTest::SetUp();
    }
};

TEST_F(JobOnBoardLimitTest, AMoveTheBoardCannotCompleteStopsTheJobAndLosesTheDatum) {
    Home();
    ASSERT_EQ(App().StartJob(), 1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"A limit switch stopped the machine before a move was complete: the "
                                                   "work is stopped. Run Datum before the next work."});
    // The rectangle and the circle as planned; the open polyline never lit, nothing moved after
    // the travel the switch cut short, and the beam is dark.
    const auto executed = Executed();
    const auto planned = Planned(0.0, 0.0);
    ASSERT_EQ(executed.size(), 2u);
    for (std::size_t n = 0; n < executed.size(); ++n) ExpectCutAsPlanned(executed[n], planned[n]);
    const auto trace = drv::SimulatedBoard::Trace();
    const auto cut = std::find_if(trace.begin(), trace.end(),
                                  [](const drv::TraceRecord& record) { return IsMotion(record) && record.cutShort; });
    ASSERT_NE(cut, trace.end());
    EXPECT_NEAR(cut->positions[0] * kPulse, 190.0, 0.01);
    EXPECT_EQ(std::count_if(std::next(cut), trace.end(), IsMotion), 0);
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
    EXPECT_EQ(machine_.CoordSystems().At(0)->IsHomed(), 0);
    // The machine's idea of the head is where the board stopped it, so that what runs next
    // starts from there.
    AxisPoint head{};
    machine_.CoordSystems().At(0)->GetPosition(head);
    EXPECT_NEAR(head[0], 190.0, 0.01);
}

TEST_F(JobOnBoardTest, TheJobCutsThePlannedPathWithTheLaserOnAndTravelsWithItOff) {
    Home();
    ASSERT_EQ(App().StartJob(), 1);
    EXPECT_TRUE(Messages().empty());
    const auto executed = Executed();
    const auto planned = Planned(0.0, 0.0);
    ASSERT_EQ(executed.size(), planned.size());
    for (std::size_t n = 0; n < planned.size(); ++n) {
        SCOPED_TRACE(n);
        ExpectCutAsPlanned(executed[n], planned[n]);
    }
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

TEST_F(JobOnBoardTest, AStopWhileTheCircleRunsEndsTheJobWithinOneCommand) {
    Home();
    board_trace::HoldInStretch(1, 3);
    std::uint32_t stopTime = 0;
    onPump_ = [&] {
        if (machine_.GetState() != MACHINE_RUNNING) return;
        const auto executed = Executed();
        // The rectangle done and the circle begun.
        if (executed.size() < 2 || executed[1].points.size() < 3) return;
        win::SetClockRate(kAfterStopClockRate);
        stopTime = win::GetTickCount();
        machine_.SetState(MACHINE_IDLE);
    };
    ASSERT_EQ(App().StartJob(), 1);
    ASSERT_GT(stopTime, 0U);
    EXPECT_LE(win::GetTickCount() - stopTime, 2000U);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Once the stop is on the board the circle goes no further and the open polyline never starts.
    const auto executed = Executed();
    ASSERT_EQ(executed.size(), 2U);
    board_trace::ExpectNothingStartedAfterTheStop(stopTime);
    EXPECT_TRUE(Messages().empty());
    ExpectOnPath(executed[1], Planned(0.0, 0.0)[1]);
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    // No return to the logic origin (5, 5).
    const auto ends = board_trace::MotionEnds();
    ASSERT_FALSE(ends.empty());
    EXPECT_GT(std::abs(ends.back()[0] - 640), 2);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

TEST_F(JobOnBoardTest, PauseAndContinueLoseAndRepeatNothing) {
    Home();
    bool paused = false;
    int heldPumps = 0;
    std::size_t motionsWhilePaused = 0;
    onPump_ = [&] {
        if (PauseOnTheFirstSide(paused)) return;
        if (machine_.GetState() != MACHINE_PAUSED) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto trace = drv::SimulatedBoard::Trace();
        const auto motions = static_cast<std::size_t>(std::count_if(trace.begin(), trace.end(), IsMotion));
        // The motion under way when the pause came may still end; after that nothing executes.
        if (heldPumps == 10) motionsWhilePaused = motions;
        if (heldPumps > 10) {
            EXPECT_EQ(motions, motionsWhilePaused);
        }
        if (++heldPumps == 40) machine_.SetState(MACHINE_RUNNING);
    };
    ASSERT_EQ(App().StartJob(), 1);
    EXPECT_TRUE(paused);
    EXPECT_EQ(heldPumps, 40);
    // The laser's switches over the pause aside, the stretches are the planned ones.
    const auto executed = Executed(pause_trace::WithoutPauses());
    const auto planned = Planned(0.0, 0.0);
    ASSERT_EQ(executed.size(), planned.size());
    for (std::size_t n = 0; n < planned.size(); ++n) ExpectCutAsPlanned(executed[n], planned[n]);
}

// The card has the whole rectangle's list before the head is far along it, so the kept position is
// already the list's end; paused on the way, the head stands where the pause caught it, partway
// along a side, and the shown position must be that one.
TEST_F(JobOnBoardTest, PausedTheShownPositionIsWhereTheHeadStands) {
    Home();
    bool paused = false;
    int heldPumps = 0, stillPumps = 0;
    std::array<std::int32_t, 3> stood{};
    bool compared = false;
    onPump_ = [&] {
        if (PauseOnTheFirstSide(paused)) return;
        if (machine_.GetState() != MACHINE_PAUSED || compared) return;
        // A board that never stands still ends the pause all the same; the check below fails then.
        if (++heldPumps == 1000) {
            machine_.SetState(MACHINE_RUNNING);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto axes = drv::SimulatedBoard::Positions();
        stillPumps = axes == stood ? stillPumps + 1 : 0;
        stood = axes;
        if (stillPumps < 5) return;
        // The library reads the board's registers a while after the head stops: the shown position
        // may lag behind for some pumps, but must come to where the head stands within the bound.
        const orvane::LaserPositionState shown = machine_.LaserPosition();
        if ((shown.x != stood[0] * kPulse || shown.y != stood[1] * kPulse) && heldPumps < 900) return;
        // Short of the rectangle's last corner, which is where its list ends.
        EXPECT_LT(Executed()[0].points.size(), Parts()[0].size());
        EXPECT_DOUBLE_EQ(shown.x, stood[0] * kPulse);
        EXPECT_DOUBLE_EQ(shown.y, stood[1] * kPulse);
        compared = true;
        machine_.SetState(MACHINE_RUNNING);
    };
    ASSERT_EQ(App().StartJob(), 1);
    EXPECT_TRUE(compared);
    EXPECT_EQ(Executed(pause_trace::WithoutPauses()).size(), Parts().size());
}

// The laser over a pause, paused each way a job is paused: the panel's Pause (a change of the state
// word alone), the operate panel's pause, its start where it pauses a running job, and the lid.
// Paused while the head cuts the rectangle's first side, the laser goes dark with the pause and
// stays dark while the head stands; Continue lights it again, where the head stands, before the
// side goes on; the job then cuts every stretch as planned.
TEST_F(JobOnBoardTest, EveryWayOfPausingDarkensTheLaserUntilContinue) {
    struct Way {
        const char* name;
        std::optional<std::int16_t> input;  // the operate panel's entry; none: the state word alone
        // False: the board answers 0 for the laser-mode register, as a board without one does.
        bool modeRegister = true;
    };
    const Way ways[] = {{"the panel's Pause", std::nullopt},
                        {"the operate panel's pause", kPauseInput},
                        {"its start, where it pauses", kStartInput},
                        {"the lid", kLidInput},
                        {"the panel's Pause, no mode register", std::nullopt, false},
                        {"the lid, no mode register", kLidInput, false}};
    // The start pauses a running job when the settings ask it to, and no earlier than its debounce
    // time after its last press; the panel's commands read that as they are made.
    Set("MachineControl", "StartCmdDoPause", "1");
    Set("MachineControl", "MachineInputIODelay", "1");
    machine_.Panel().DeleteAll();
    machine_.Panel().Create(&machine_);
    const auto command = [this](std::int16_t input) {
        MachineCommand* found = nullptr;
        for (OperateEntry& entry : machine_.Panel().entries)
            if (entry.inputId == input) found = entry.command.get();
        return found;
    };
    MachineCommand* start = command(kStartInput);
    ASSERT_NE(start, nullptr);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        drv::BoardOptions options = drv::SimulatedBoard::Options();
        options.laserModeRegister = way.modeRegister;
        drv::SimulatedBoard::Configure(options);
        Home();
        bool paused = false;
        int heldPumps = 0;
        std::vector<int> laserWhilePaused;
        const auto press = [&] {
            start->lastTrigger = 0;
            if (way.input)
                command(*way.input)->Execute();
            else
                machine_.SetState(machine_.GetState() == MACHINE_RUNNING ? MACHINE_PAUSED : MACHINE_RUNNING);
        };
        onPump_ = [&] {
            if (!paused) {
                if (machine_.GetState() != MACHINE_RUNNING) return;
                const auto executed = Executed();
                if (executed.size() != 1 || executed[0].points.size() < 2) return;
                paused = true;
                press();
                EXPECT_EQ(machine_.GetState(), MACHINE_PAUSED);
                return;
            }
            if (machine_.GetState() != MACHINE_PAUSED) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            laserWhilePaused.push_back(drv::SimulatedBoard::Laser().mode);
            if (++heldPumps < 40) return;
            // Continue: the panel's Start, or the operate panel's start.
            if (way.input == kStartInput)
                press();
            else
                machine_.SetState(MACHINE_RUNNING);
        };
        ASSERT_EQ(App().StartJob(), 1);
        onPump_ = nullptr;
        ASSERT_TRUE(paused);
        EXPECT_EQ(heldPumps, 40);
        // The pumps see the board once the pause has reached it: dark on every one of them.
        EXPECT_EQ(std::count(laserWhilePaused.begin(), laserWhilePaused.end(), 0), heldPumps);
        const auto pauses = pause_trace::Pauses();
        ASSERT_EQ(pauses.size(), 1U);
        EXPECT_EQ(pauses[0].modeAtPause, 1);
        pause_trace::ExpectDarkWhilePaused(pauses[0]);
        ASSERT_TRUE(pauses[0].modeAtResume.has_value());
        const auto executed = Executed(pause_trace::WithoutPauses());
        const auto planned = Planned(0.0, 0.0);
        ASSERT_EQ(executed.size(), planned.size());
        for (std::size_t n = 0; n < planned.size(); ++n) ExpectCutAsPlanned(executed[n], planned[n]);
        EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
        EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
        if (HasFailure()) return;
    }
}

class CutAnswer : public CutFrameOptionsDialog {
public:
    CutFrameAnswer Run(CutFrameFields&) override { return CutFrameAnswer::Cut; }
};

TEST_F(JobOnBoardTest, TheFrameIsWalkedWithTheLaserOffAndCutWithItOnAlongTheSidesOnly) {
    Home();
    // The walk: from the corner nearest the logic origin (5, 5), counter-clockwise, laser off.
    ASSERT_EQ(App().WalkFrame(0), 1);
    EXPECT_TRUE(Executed().empty());
    const Stretch walked{board_trace::MotionEnds()};
    const auto at = [](double x, double y) {
        return Pulses{static_cast<std::int32_t>(std::lround(x / kPulse)),
                      static_cast<std::int32_t>(std::lround(y / kPulse))};
    };
    std::size_t next = 0;
    const std::vector<Pulses> corners = {at(10, 10), at(260, 10), at(260, 60), at(10, 60), at(10, 10)};
    for (const Pulses& point : walked.points)
        if (next < corners.size() && point == corners[next]) ++next;
    EXPECT_EQ(next, corners.size());
    // Then back to the logic origin (the stored origin comes back a hair short of 5 mm).
    ASSERT_FALSE(walked.points.empty());
    EXPECT_LE(std::abs(walked.points.back()[0] - 640), 1);
    EXPECT_LE(std::abs(walked.points.back()[1] - 640), 1);

    // The cut: 2 mm outside the extents, the laser on for the four sides.
    drv::SimulatedBoard::ClearTrace();
    CutAnswer cut;
    SetCutFrameOptionsDialog(&cut);
    EXPECT_EQ(App().WalkFrame(1), 1);
    SetCutFrameOptionsDialog(nullptr);
    const auto executed = Executed();
    ASSERT_EQ(executed.size(), 1U);
    ExpectCutAsPlanned(executed[0], Stretch{{at(8, 8), at(262, 8), at(262, 62), at(8, 62), at(8, 8)}});
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    EXPECT_EQ(machine_.GetState(), MACHINE_IDLE);
}

}  // namespace
}  // namespace machine
