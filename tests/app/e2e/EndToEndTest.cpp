// The first cut from the drawing to the board. The program starts headless on a fresh data
// folder with the committed two-axis table (tests/data/machine/two_axis_step40.ini) on the PCI
// card, over the real libkmx40ls.so and the simulated board with its home switches, motion on
// the clock at ten times the wall clock. A rectangle, a circle and an open polyline are drawn on a
// cut layer; Calculate (6120) writes the output data, which the independent Python reader
// (tests/support/g00.py) turns into the planned laser-on path. Then the job runs from Start as
// the start command runs it: to its end, through a pause, and the frame is walked and cut; last, a
// stop while the circle runs. The board's trace of executed commands is the oracle.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/machine/CutFrameOptions.h"
#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "controller/kmx40ls.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"
#include "shell/settings/MessagePump.h"
#include "tests/app/e2e/BoardTrace.h"
#include "tests/app/shell/frame/CutLayerDrawing.h"
#include "tests/app/shell/frame/FrameTestSupport.h"
#include "tests/platform/drivers/PauseTrace.h"
#include "tests/support/OutputDataReader.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using board_trace::Executed;
using board_trace::kAfterStopClockRate;
using board_trace::Pulses;
using board_trace::Stretch;
using machine::MACHINE_IDLE;
using machine::MACHINE_PAUSED;
using machine::MACHINE_RUNNING;

constexpr double kPulse = 0.0078125;  // mm: the settings file's 1/128 mm
constexpr double kTolerance = 0.01 / kPulse;
// The card's extended output, to which the settings bind the work outputs 3 and 9.
constexpr const char* kExtendedOutput = "150";

struct Point {
    double x = 0.0;
    double y = 0.0;
};
using Path = std::vector<Point>;

// The laser-on paths of the reader's dump: the points of every 301 with a speed above 0 between a
// 102 that switches output 0 on and the next that switches it off.
std::vector<Path> PlannedPaths(const std::string& dump) {
    std::vector<Path> paths;
    std::istringstream lines(dump);
    std::string line;
    int type = 0, code = -1;
    bool on = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "record") {
            words >> type;
            code = -1;
        } else if (word == "code") {
            words >> code;
        } else if (word == "value" && type == 102 && code == 0) {
            int value = 0;
            words >> value;
            if (value != 0 && !on) paths.emplace_back();
            on = value != 0;
        } else if (word == "value" && type == 301) {
            double speed = 0.0;
            words >> speed;
            int count = 0;
            std::getline(lines, line);
            std::istringstream(line) >> word >> count;  // "points n"
            for (int n = 0; n < count && std::getline(lines, line); ++n) {
                Point p;
                std::istringstream(line) >> p.x >> p.y;
                if (!on || speed <= 0.0) continue;
                if (paths.back().empty() || std::hypot(paths.back().back().x - p.x, paths.back().back().y - p.y) > 1e-9)
                    paths.back().push_back(p);
            }
        }
    }
    return paths;
}

// Where the card sends a point of the table: its pulses truncated toward zero.
Pulses ToPulses(double x, double y) {
    return {static_cast<std::int32_t>(std::trunc(x / kPulse)), static_cast<std::int32_t>(std::trunc(y / kPulse))};
}

// Answers the cut-frame dialog with Cut and keeps the offset it showed.
class CutAnswer : public machine::CutFrameOptionsDialog {
public:
    machine::CutFrameAnswer Run(machine::CutFrameFields& fields) override {
        offset = std::stod(fields.offsetLength);
        return machine::CutFrameAnswer::Cut;
    }
    double offset = -1.0;
};

class EndToEndTest : public frame_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        LeaveTheSidesToTheProgram();
        fs::copy_file(fs::path(ORVANE_SOURCE_DIR) / "tests/data/machine/two_axis_step40.ini", SettingsFile(),
                      fs::copy_options::overwrite_existing);
        Set("Technics", "CreateTechnicsCodeDefaultMode", std::string(technics::kTechnicsOrvane));
        Set("ApplicationSetting", "FlashDelayTime", "0");
        // The work outputs 3 and 9 on the card's extended output, so that the board shows them.
        Set("MachineControl", "MachineOutputIONumber", "10");
        Set("Step40Card_0", "CardVer", "HV");
        for (const char* output : {"MotionOutputIO_3", "MotionOutputIO_9"})
            Set(output, "MotionCard_OutputIOOID", kExtendedOutput);
        drv::SimulatedBoard::Reset();
        drv::BoardOptions options;
        options.bootDelay = std::chrono::milliseconds(0);
        options.homeSwitches = {-300.0, 400.0, std::nullopt};  // X toward -X, Y toward +Y
        drv::SimulatedBoard::Configure(options);
        win::SetClockRate(10.0);
    }
    void TearDown() override {
        machine::SetCutFrameOptionsDialog(nullptr);
        set_senddata_flag(2);
        FrameTest::TearDown();
        win::SetClockRate(1.0);
    }
    static void Set(std::string_view section, std::string_view key, std::string_view value) {
        orvane::WriteProfileString(section, key, value);
    }
    machine::Machine& Machine() { return dynamic_cast<machine::Machine&>(*g_Machine); }
    machine::LaserMachineApp& App() { return dynamic_cast<machine::LaserMachineApp&>(*Machine().Application()); }

    // The view's timer starts the machine once the splash has gone: the cards open, the
    // coordinate systems start and the panel polls.
    void WaitForTheMachine() {
        for (int n = 0; n < 200 && Machine().Panel().enabled == 0; ++n) QTest::qWait(20);
        ASSERT_EQ(Machine().Panel().enabled, 1);
        ASSERT_TRUE(drv::SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
        Machine().SetMessagePump([this] {
            if (onPump_) onPump_();
            return shell::PumpWaitingMessages();
        });
    }

    // Calculate, then the reader's laser-on paths.
    std::vector<Path> Calculate(orvane::CTarvelApp& app) {
        app.MainFrame()->OnCommand(6120);
        const std::string output = g_DataApp->GetOutputFileName();
        const auto dump = testing_support::DumpOutputData(output);
        EXPECT_TRUE(dump) << output;
        return dump ? PlannedPaths(*dump) : std::vector<Path>{};
    }

    // Homes the table, as the go-home command does, and clears the trace.
    void Home() {
        ASSERT_EQ(Machine().CoordSystems().At(0)->GoHome(0), 1);
        ASSERT_EQ(Machine().GetState(), MACHINE_IDLE);
        ASSERT_EQ(Machine().CoordSystems().At(0)->IsHomed(), 1);
        drv::SimulatedBoard::ClearTrace();
    }

    // Start as the start command runs it: the work and its output data saved, the job run.
    int Start() {
        drv::SimulatedBoard::ClearTrace();
        if (orvane::SaveProject(orvane::kSaveForOutput) == 0) return -1;
        Machine().SetState(MACHINE_RUNNING);
        return App().StartJob();
    }

    // The planned paths in pulses on the table, placed where the job goes.
    std::vector<Stretch> Placed(const std::vector<Path>& paths) {
        double x = 0.0, y = 0.0, z = 0.0;
        EXPECT_EQ(App().PrepareWorkOrigin(x, y, z), 1);
        offsetX_ = x, offsetY_ = y;
        std::vector<Stretch> placed;
        for (const Path& path : paths) {
            Stretch stretch;
            for (const Point& p : path) stretch.points.push_back(ToPulses(p.x + x, p.y + y));
            placed.push_back(stretch);
        }
        return placed;
    }

    // The laser's switches over a pause aside: a path paused midway is one stretch.
    static void ExpectEveryPathOnceInOrder(const std::vector<Stretch>& planned) {
        const auto executed = Executed(pause_trace::WithoutPauses());
        ASSERT_EQ(executed.size(), planned.size());
        for (std::size_t n = 0; n < planned.size(); ++n) {
            SCOPED_TRACE(n);
            board_trace::ExpectCutAsPlanned(executed[n], planned[n], kTolerance, kTolerance);
        }
    }

    // The last two writes of the card's extended output (the work outputs 3 and 9) switched it on.
    // The library may still be sending them when the job returns.
    static bool WorkOutputsOn() {
        for (int n = 0; n < 500; ++n) {
            std::vector<std::int32_t> values;
            for (const auto& record : drv::SimulatedBoard::Trace())
                if (record.kind == drv::TraceKind::Output) values.push_back(record.arguments.at(0));
            if (values.size() >= 2 && values[values.size() - 2] != 0 && values.back() != 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The corners of the frame, counter-clockwise from P1, e outside the extents of the paths.
    std::vector<Pulses> FrameCorners(const std::vector<Path>& paths, double e) const {
        double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
        for (const Path& path : paths)
            for (const Point& p : path) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            }
        minX += offsetX_ - e, maxX += offsetX_ + e, minY += offsetY_ - e, maxY += offsetY_ + e;
        return {ToPulses(minX, minY), ToPulses(maxX, minY), ToPulses(maxX, maxY), ToPulses(minX, maxY)};
    }

    // The corners one after the other, from whichever comes first, and back to it.
    static void ExpectAroundTheFrame(const std::vector<Pulses>& points, const std::vector<Pulses>& corners) {
        const auto first = std::find_if(points.begin(), points.end(), [&](const Pulses& p) {
            return std::any_of(corners.begin(), corners.end(),
                               [&](const Pulses& c) { return board_trace::Distance(p, c) <= kTolerance; });
        });
        ASSERT_NE(first, points.end());
        std::size_t start = 0;
        while (board_trace::Distance(*first, corners[start]) > kTolerance) ++start;
        std::size_t next = 0;
        for (auto p = first; p != points.end() && next < 5; ++p)
            if (board_trace::Distance(*p, corners[(start + next) % 4]) <= kTolerance) ++next;
        EXPECT_EQ(next, 5U);
    }

    board_trace::ProgramKeepsTheTrace keepsTheTrace_;
    std::function<void()> onPump_;
    double offsetX_ = 0.0;
    double offsetY_ = 0.0;
};

TEST_F(EndToEndTest, ADrawingIsCalculatedAndCutOnTheBoardFromStart) {
    ui::ModalScript::Instance().Answer(IDOK);  // the stand-alone library that is not there
    orvane::CTarvelApp app;
    ASSERT_EQ(app.InitInstance(), 1);
    ASSERT_NO_FATAL_FAILURE(WaitForTheMachine());
    const std::size_t startUpMessages = Asked().size();

    // 1. The drawing and its planned path.
    const double pi = std::numbers::pi;
    frame_test::DrawOnCutLayer(
        5, {kestrix_test::Polyline({{10, 10}, {110, 10}, {110, 60}, {10, 60}, {10, 10}}),
            kestrix_test::Arc({160, 35}, 20, 0, 2 * pi), kestrix_test::Polyline({{200, 10}, {230, 40}, {260, 10}})});
    const std::vector<Path> paths = Calculate(app);
    ASSERT_EQ(paths.size(), 3U);
    const auto isRectangle = [](const Path& path) { return path.size() == 5; };
    const auto isCircle = [](const Path& path) { return path.size() > 5; };
    const auto rectangle =
        static_cast<std::size_t>(std::find_if(paths.begin(), paths.end(), isRectangle) - paths.begin());
    const auto circle = static_cast<std::size_t>(std::find_if(paths.begin(), paths.end(), isCircle) - paths.begin());
    ASSERT_LT(rectangle, paths.size());
    ASSERT_LT(circle, paths.size());

    // 2. Home, Start: the laser-on motion is the planned path; the job ends idle, outputs 3 and 9 on.
    Home();
    const std::vector<Stretch> planned = Placed(paths);
    ASSERT_EQ(Start(), 1);
    ExpectEveryPathOnceInOrder(planned);
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);
    EXPECT_TRUE(WorkOutputsOn());
    EXPECT_EQ(Asked().size(), startUpMessages);

    // 4. A pause while the rectangle runs, held, then continued: nothing moves while paused, the
    // laser is off meanwhile, and every path is cut once, in order.
    bool paused = false;
    int heldPumps = 0;
    std::size_t motionsWhilePaused = 0;
    onPump_ = [&] {
        const auto executed = Executed();
        if (!paused && Machine().GetState() == MACHINE_RUNNING && executed.size() == rectangle + 1 &&
            executed[rectangle].points.size() >= 2) {
            paused = true;
            Machine().SetState(MACHINE_PAUSED);
            return;
        }
        if (Machine().GetState() != MACHINE_PAUSED) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // The motion under way when the pause came may still end; after that nothing executes.
        const std::size_t motions = board_trace::MotionEnds().size();
        if (heldPumps == 10) motionsWhilePaused = motions;
        if (heldPumps > 10) {
            EXPECT_EQ(motions, motionsWhilePaused);
        }
        if (++heldPumps == 40) Machine().SetState(MACHINE_RUNNING);
    };
    // The rectangle takes seconds of the wall clock, so that a pump comes while it runs.
    win::SetClockRate(2.0);
    ASSERT_EQ(Start(), 1);
    win::SetClockRate(10.0);
    onPump_ = nullptr;
    EXPECT_TRUE(paused);
    EXPECT_EQ(heldPumps, 40);
    const auto pauses = pause_trace::Pauses();
    ASSERT_EQ(pauses.size(), 1U);
    EXPECT_NE(pauses[0].modeAtPause, 0);
    pause_trace::ExpectDarkWhilePaused(pauses[0]);
    ExpectEveryPathOnceInOrder(planned);

    // 5. The frame walked with the laser off, then cut 2 mm outside with the laser on the sides only.
    drv::SimulatedBoard::ClearTrace();
    ASSERT_EQ(App().WalkFrame(0), 1);
    EXPECT_TRUE(Executed().empty());
    ExpectAroundTheFrame(board_trace::MotionEnds(), FrameCorners(paths, 0.0));
    drv::SimulatedBoard::ClearTrace();
    CutAnswer cut;
    machine::SetCutFrameOptionsDialog(&cut);
    ASSERT_EQ(App().WalkFrame(1), 1);
    const auto frame = Executed();
    ASSERT_EQ(frame.size(), 1U);
    const auto cutCorners = FrameCorners(paths, cut.offset);
    ExpectAroundTheFrame(frame[0].points, cutCorners);
    board_trace::ExpectOnPath(
        frame[0], Stretch{{cutCorners[0], cutCorners[1], cutCorners[2], cutCorners[3], cutCorners[0]}}, kTolerance);
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);

    // 3. A stop while the circle runs: the laser off with the stop, no motion started after it but
    // the one under way, no return to the logic origin; StartJob back within 2 s of the clock.
    Home();
    board_trace::HoldInStretch(circle, 3);
    std::uint32_t stopTime = 0;
    onPump_ = [&] {
        if (Machine().GetState() != MACHINE_RUNNING) return;
        const auto executed = Executed();
        if (executed.size() < circle + 1 || executed[circle].points.size() < 3) return;
        win::SetClockRate(kAfterStopClockRate);
        stopTime = win::GetTickCount();
        Machine().SetState(MACHINE_IDLE);
    };
    ASSERT_EQ(Start(), 1);
    onPump_ = nullptr;
    ASSERT_GT(stopTime, 0U);
    EXPECT_LE(win::GetTickCount() - stopTime, 2000U);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto stopped = Executed();
    ASSERT_EQ(stopped.size(), circle + 1);
    board_trace::ExpectOnPath(stopped[circle], planned[circle], kTolerance);
    board_trace::ExpectNothingStartedAfterTheStop(stopTime);
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    // The head stands on the circle, where the stop caught it: no return to the logic origin.
    const auto ends = board_trace::MotionEnds();
    ASSERT_FALSE(ends.empty());
    board_trace::ExpectOnPath(Stretch{{ends.back()}}, planned[circle], kTolerance);
    EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);
    EXPECT_EQ(Asked().size(), startUpMessages);
    EXPECT_EQ(app.ExitInstance(), 0);
}

}  // namespace
