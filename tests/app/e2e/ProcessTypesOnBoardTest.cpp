// The five process types from the drawing to the board. The program starts headless on a fresh
// data folder that takes the program's shipped settings (the table, the PCI card and the simulated
// board they shape; only the clock runs faster), with one layer of each process type, each in a
// band of the table of its own. Datum, Calculate and Start as the operator runs them; the
// independent Python reader (tests/support/g00.py) dumps the output data, and the board's trace
// of executed commands is the oracle: what the board did in each layer's band is held against
// what that layer's block plans.
//
// The layers are a table: a layer whose output is held against the board names its check, and
// the others are drawn, calculated and run all the same, so that a layer's check joins the table
// as its output comes right.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iterator>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/shell/program/ProgramSettings.h"
#include "app/shell/services/ProjectServices.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/processes/LaserHitPointTechnics.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/records/OutputRecords.h"
#include "controller/BoardOpcodes.h"
#include "controller/kmx40ls.h"
#include "platform/drivers/SimulatedBoard.h"
#include "platform/win/Clock.h"
#include "platform/win/DataFolder.h"
#include "shell/settings/IniFile.h"
#include "shell/settings/MessagePump.h"
#include "tests/app/e2e/BoardTrace.h"
#include "tests/app/shell/frame/CutLayerDrawing.h"
#include "tests/app/shell/frame/FrameTestSupport.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using board_trace::Pulses;
using board_trace::Stretch;
using machine::MACHINE_IDLE;
using machine::MACHINE_RUNNING;

// The shipped table's pulse, and the tolerance of 0.01 mm in its pulses.
constexpr double kPulse = 0.00484375;
constexpr double kTolerance = 0.01 / kPulse;
// A short dwell: the board's delay ticks are 50 µs, so the board runs it as 20 ticks a millisecond.
constexpr double kDwellSeconds = 0.25;
constexpr std::int32_t kTicksPerMillisecond = 20;
// Shots 10 mm apart along the hole outlines.
constexpr double kShotGap = 10.0;

// ---- the output data as the independent reader dumps it

struct Point {
    double x = 0.0;
    double y = 0.0;
};

struct DumpRecord {
    int type = 0;
    int code = -1;
    double value = 0.0;
    std::vector<Point> points;
};

struct DumpBlock {
    std::int32_t colour = -1;
    std::vector<DumpRecord> records;
};

// The blocks of the reader's dump with what the checks read of them: the layer of each block and
// its records' codes, values and points.
std::vector<DumpBlock> ReadDump(const std::string& dump) {
    std::vector<DumpBlock> blocks;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "block") {
            blocks.emplace_back();
        } else if (blocks.empty()) {
            continue;
        } else if (word == "record") {
            blocks.back().records.emplace_back();
            words >> blocks.back().records.back().type;
        } else if (!word.empty() && word.front() == '"') {
            // A parameter: the block's own (before its first record) names its layer.
            std::istringstream triple(line);
            std::string group, key, value;
            triple >> std::quoted(group) >> std::quoted(key) >> std::quoted(value);
            if (blocks.back().records.empty() && key == "TECHPATH_LAYERCOLORKEY")
                blocks.back().colour = std::stoi(value);
        } else if (blocks.back().records.empty()) {
            continue;
        } else if (word == "code") {
            words >> blocks.back().records.back().code;
        } else if (word == "value") {
            words >> blocks.back().records.back().value;
        } else if (word == "points") {
            int count = 0;
            words >> count;
            for (int n = 0; n < count && std::getline(lines, line); ++n) {
                Point p;
                std::istringstream(line) >> p.x >> p.y;
                blocks.back().records.back().points.push_back(p);
            }
        }
    }
    return blocks;
}

// What a tracking block plans, in table pulses once placed: its laser-on stretches (where the
// laser goes on and every point it cuts to before it goes off) and its dwells (where the laser
// stands on and for how long).
// The laser's output code in the command records.
constexpr int kLaserCommand = 0;

struct Dwell {
    Pulses at{};
    std::int32_t ticks = 0;
};

struct TrackPlan {
    std::vector<Stretch> stretches;
    std::vector<Dwell> dwells;
};

// ---- what the board did

enum class Step { Move, On, Off, Delay };

struct BoardStep {
    Step step = Step::Move;
    Pulses at{};
    std::int32_t ticks = 0;  // a delay's
};

const char* NameOf(Step step) {
    switch (step) {
    case Step::Move:
        return "move";
    case Step::On:
        return "on";
    case Step::Off:
        return "off";
    case Step::Delay:
        return "delay";
    }
    return "?";
}

std::string Describe(const std::vector<BoardStep>& steps) {
    std::string text;
    for (const BoardStep& s : steps) {
        text += std::string("\n  ") + NameOf(s.step) + " " + std::to_string(s.at[0]) + "," + std::to_string(s.at[1]);
        if (s.step == Step::Delay) text += " ticks " + std::to_string(s.ticks);
    }
    return text;
}

// The board's steps in order: the laser going on and off, its delays, and its motion, the motions
// in a row taken as one move to where the last one ended (the planner splits a line where its
// ramps end).
std::vector<BoardStep> BoardSteps() {
    std::vector<BoardStep> steps;
    bool on = false;
    for (const auto& record : drv::SimulatedBoard::Trace()) {
        const Pulses at{record.positions[0], record.positions[1]};
        if (record.kind == drv::TraceKind::Laser) {
            const bool nowOn = record.arguments.at(0) != 0;
            if (nowOn != on) steps.push_back({nowOn ? Step::On : Step::Off, at, 0});
            on = nowOn;
        } else if (record.kind == drv::TraceKind::Executed && record.opcode == kmx::kOpDelayTime) {
            steps.push_back({Step::Delay, at, record.arguments.at(0)});
        } else if (board_trace::IsMotion(record)) {
            if (steps.empty() || steps.back().step != Step::Move) steps.push_back({Step::Move, at, 0});
            steps.back().at = at;
        }
    }
    return steps;
}

bool SameSteps(const std::vector<BoardStep>& a, const std::vector<BoardStep>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t n = 0; n < a.size(); ++n)
        if (a[n].step != b[n].step || a[n].ticks != b[n].ticks || board_trace::Distance(a[n].at, b[n].at) > kTolerance)
            return false;
    return true;
}

// The laser-on stretches the board ran with the tracking laser (mode 1). The scan laser (mode 2),
// whose bitmaps switch the beam, goes on where an engraving starts, wherever the head then stands:
// its stretches are the scanning layers' to check.
constexpr std::int32_t kTrackingLaser = 1;

std::vector<Stretch> TrackingStretches() {
    std::vector<Stretch> stretches;
    std::int32_t mode = 0;
    for (const auto& record : drv::SimulatedBoard::Trace()) {
        if (record.kind == drv::TraceKind::Laser) {
            const std::int32_t nowMode = record.arguments.at(0);
            if (nowMode == kTrackingLaser && mode != kTrackingLaser)
                stretches.push_back({{{record.positions[0], record.positions[1]}}});
            mode = nowMode;
        } else if (mode == kTrackingLaser && board_trace::IsMotion(record)) {
            stretches.back().points.push_back({record.positions[0], record.positions[1]});
        }
    }
    return stretches;
}

// ---- the layers

// A band of the drawing along X that holds one layer's shapes and nothing of another's.
struct Band {
    double from = 0.0;
    double to = 0.0;
};

class ProcessTypesOnBoardTest;

struct Layer {
    const char* name;
    std::string_view mode;  // the process type's code
    OLE_COLOR colour;
    Band band;
    // Holds what the board did in the layer's band against the layer's blocks, in file order (a
    // scanning layer writes several); none while the layer's output is not yet right on the board.
    void (ProcessTypesOnBoardTest::*check)(const Layer&, const std::vector<DumpBlock>&);
};

class ProcessTypesOnBoardTest : public frame_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Start-up makes the program's own manager, data side and machine.
        delete g_ResourceManager;
        g_ResourceManager = nullptr;
        delete g_DataApp;
        g_DataApp = nullptr;
        delete g_Machine;
        g_Machine = nullptr;
        // The data folder starts as the program starts one: from the defaults beside the program.
        fs::remove(SettingsFile());
        ASSERT_TRUE(orvane::SeedSettingsFromDefaults(win::ProgramFolder()));
        orvane::WriteProfileString("ApplicationSetting", "FlashDelayTime", "0");
        // The board as it is when the machine is switched on; the program shapes it.
        drv::SimulatedBoard::Reset();
        win::SetClockRate(20.0);
    }
    void TearDown() override {
        if (app_) {
            Machine().SetMessagePump(shell::PumpWaitingMessages);
            app_->ExitInstance();
            app_.reset();
        }
        FrameTest::TearDown();
        win::SetClockRate(1.0);
    }

    machine::Machine& Machine() { return dynamic_cast<machine::Machine&>(*g_Machine); }
    machine::LaserMachineApp& App() { return dynamic_cast<machine::LaserMachineApp&>(*Machine().Application()); }
    technics::LaserDataApp& Data() { return dynamic_cast<technics::LaserDataApp&>(*g_DataApp); }

    // The program started; the view's timer starts the machine once the splash has gone.
    void StartTheProgram() {
        app_ = std::make_unique<orvane::CTarvelApp>();
        ASSERT_EQ(app_->InitInstance(), 1);
        for (int n = 0; n < 200 && Machine().Panel().enabled == 0; ++n) QTest::qWait(20);
        ASSERT_EQ(Machine().Panel().enabled, 1);
        ASSERT_TRUE(drv::SimulatedBoard::WaitIdle(std::chrono::seconds(5)));
        Machine().SetMessagePump(shell::PumpWaitingMessages);
        startUpMessages_ = Asked().size();
    }

    // The layer takes its process type with that type's default settings, as a choice in the
    // panel's Mode list gives it; a hole layer then takes a short dwell and its shots' gap.
    void GiveTheLayerItsMode(const Layer& layer) {
        technics::Technics* technics = Data().Technics().FindTechnics(layer.mode);
        ASSERT_NE(technics, nullptr) << layer.mode;
        technics->BindLayer(Data().GetSettingsFileName(), static_cast<std::int32_t>(layer.colour));
        technics->InitLayerSettings();
        if (auto* hole = dynamic_cast<technics::LaserHitPointTechnics*>(technics)) {
            hole->ReadLayerSettings();
            hole->delayTime = kDwellSeconds;
            hole->gapLength = kShotGap;
            hole->WriteLayerSettings();
        }
        shell::WriteIniString(Data().GetSettingsFileName(),
                              technics::LayerSectionOf(static_cast<std::int32_t>(layer.colour)),
                              technics::kTechnicsModeKey, technics->code);
    }

    // Calculate, then the reader's dump of the output data.
    std::vector<DumpBlock> Calculate() {
        app_->MainFrame()->OnCommand(6120);
        const std::string output = Data().GetOutputFileName();
        const auto dump = testing_support::RunCommand(
            "/usr/bin/python3 " +
            testing_support::Quoted(testing_support::SourceTestData().parent_path() / "support" / "g00.py") + " dump " +
            testing_support::Quoted(output));
        EXPECT_TRUE(dump) << output;
        return dump ? ReadDump(*dump) : std::vector<DumpBlock>{};
    }

    // Datum, as the go-home command runs it.
    void Datum() {
        ASSERT_EQ(Machine().CoordSystems().At(0)->GoHome(0), 1);
        ASSERT_EQ(Machine().GetState(), MACHINE_IDLE);
        ASSERT_EQ(Machine().CoordSystems().At(0)->IsHomed(), 1);
    }

    // Start as the start command runs it: the work and its output data saved, the job run.
    int Start() {
        drv::SimulatedBoard::ClearTrace();
        if (orvane::SaveProject(orvane::kSaveForOutput) == 0) return -1;
        Machine().SetState(MACHINE_RUNNING);
        return App().StartJob();
    }

    // Where the card sends a point of the work: placed where the job goes, in pulses truncated
    // toward zero.
    Pulses Placed(const Point& p) const {
        return {static_cast<std::int32_t>(std::trunc((p.x + originX_) / kPulse)),
                static_cast<std::int32_t>(std::trunc((p.y + originY_) / kPulse))};
    }

    // The laser-on stretches and dwells of the layer's blocks, placed on the table.
    TrackPlan PlanOf(const std::vector<DumpBlock>& blocks) const {
        TrackPlan plan;
        std::optional<Pulses> head;
        bool on = false;
        for (const DumpBlock& block : blocks) {
            for (const DumpRecord& record : block.records) {
                if (record.type == technics::kCommandRecord && record.code == kLaserCommand) {
                    const bool nowOn = record.value != 0;
                    if (nowOn && !on && head) plan.stretches.push_back({{*head}});
                    on = nowOn && head.has_value();
                } else if (record.type == technics::kValueRecord && on) {
                    plan.dwells.push_back(
                        {*head, static_cast<std::int32_t>(std::trunc(record.value * 1000)) * kTicksPerMillisecond});
                } else if (record.type == technics::kPolylineRecord) {
                    for (const Point& p : record.points) {
                        head = Placed(p);
                        if (on && board_trace::Distance(plan.stretches.back().points.back(), *head) > 0)
                            plan.stretches.back().points.push_back(*head);
                    }
                }
            }
        }
        return plan;
    }

    // The board's point lies in the band of the work as placed.
    bool InBand(const Band& band, const Pulses& p) const {
        const double x = p[0] * kPulse - originX_;
        return x >= band.from && x <= band.to;
    }

    // The tracking laser's stretches that began in the band.
    std::vector<Stretch> ExecutedIn(const Band& band) const {
        std::vector<Stretch> stretches;
        for (const Stretch& stretch : TrackingStretches())
            if (InBand(band, stretch.points.front())) stretches.push_back(stretch);
        return stretches;
    }

public:
    // The layers' checks.

    // The laser-on path is the planned one, every stretch once and in order.
    void ExpectCutAsPlanned(const Layer& layer, const std::vector<DumpBlock>& blocks) {
        const TrackPlan plan = PlanOf(blocks);
        ASSERT_FALSE(plan.stretches.empty());
        const auto executed = ExecutedIn(layer.band);
        ASSERT_EQ(executed.size(), plan.stretches.size());
        for (std::size_t n = 0; n < executed.size(); ++n) {
            SCOPED_TRACE(n);
            board_trace::ExpectCutAsPlanned(executed[n], plan.stretches[n], kTolerance, kTolerance);
        }
    }

    // Each shot in order: a move with the laser off, the laser on, the dwell where the head
    // stands, the laser off; the laser-on points are the shots, and no motion runs while it is on.
    void ExpectShotsAsPlanned(const Layer& layer, const std::vector<DumpBlock>& blocks) {
        const TrackPlan plan = PlanOf(blocks);
        ASSERT_FALSE(plan.dwells.empty());
        ASSERT_EQ(plan.dwells.size(), plan.stretches.size());
        const auto executed = ExecutedIn(layer.band);
        ASSERT_EQ(executed.size(), plan.stretches.size()) << Describe(BoardSteps());
        for (std::size_t n = 0; n < executed.size(); ++n) {
            SCOPED_TRACE(n);
            ASSERT_EQ(plan.stretches[n].points.size(), 1U);
            ASSERT_EQ(executed[n].points.size(), 1U) << "the head moved with the laser on";
            EXPECT_LE(board_trace::Distance(executed[n].points[0], plan.stretches[n].points[0]), kTolerance);
        }
        std::vector<BoardStep> planned;
        for (const Dwell& dwell : plan.dwells) {
            EXPECT_EQ(dwell.ticks, kDwellSeconds * 1000 * kTicksPerMillisecond);
            planned.insert(planned.end(), {{Step::Move, dwell.at, 0},
                                           {Step::On, dwell.at, 0},
                                           {Step::Delay, dwell.at, dwell.ticks},
                                           {Step::Off, dwell.at, 0}});
        }
        // From the move to the first shot to the laser-off after the last.
        const std::vector<BoardStep> steps = BoardSteps();
        const auto first = std::find_if(steps.begin(), steps.end(), [&](const BoardStep& s) {
            return s.step == Step::On && board_trace::Distance(s.at, plan.dwells.front().at) <= kTolerance;
        });
        ASSERT_NE(first, steps.end()) << Describe(steps);
        ASSERT_NE(first, steps.begin());
        const auto from = first - 1;
        const auto to =
            from + std::min<std::ptrdiff_t>(steps.end() - from, static_cast<std::ptrdiff_t>(planned.size()));
        const std::vector<BoardStep> ran(from, to);
        EXPECT_TRUE(SameSteps(ran, planned)) << "planned:" << Describe(planned) << "\nran:" << Describe(ran);
        // The board's dwells are the shots': none ran anywhere else.
        std::vector<BoardStep> dwells, plannedDwells;
        for (const BoardStep& s : steps)
            if (s.step == Step::Delay && s.ticks == plan.dwells.front().ticks) dwells.push_back(s);
        for (const BoardStep& s : planned)
            if (s.step == Step::Delay) plannedDwells.push_back(s);
        EXPECT_TRUE(SameSteps(dwells, plannedDwells))
            << "planned:" << Describe(plannedDwells) << "\nran:" << Describe(dwells);
    }

protected:
    // The tracking laser goes on only in the layers' bands: what it does there, the motion while
    // it is on among it, is each layer's check.
    void ExpectTheLaserOnlyInTheLayersBands(const std::vector<Layer>& layers) const {
        for (const Stretch& stretch : TrackingStretches()) {
            const Pulses& at = stretch.points.front();
            EXPECT_TRUE(std::any_of(layers.begin(), layers.end(), [&](const Layer& l) { return InBand(l.band, at); }))
                << "the laser went on outside every layer at " << at[0] << "," << at[1];
        }
    }

    board_trace::ProgramKeepsTheTrace keepsTheTrace_;
    std::unique_ptr<orvane::CTarvelApp> app_;
    std::size_t startUpMessages_ = 0;
    double originX_ = 0.0;
    double originY_ = 0.0;
    double originZ_ = 0.0;
};

TEST_F(ProcessTypesOnBoardTest, EveryProcessTypeRunsOnTheBoardAsPlanned) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram());
    using T = ProcessTypesOnBoardTest;
    const double pi = std::numbers::pi;
    // Small shapes near the datum corner (X 0, Y 600), each layer in a band of its own, the bands
    // well apart.
    const std::vector<Layer> layers = {
        {"cut", technics::kTechnicsOrvane, 0x0000FF, {0, 70}, &T::ExpectCutAsPlanned},
        {"hole", technics::kTechnicsLaserHitPoint, 0x00FF00, {80, 140}, &T::ExpectShotsAsPlanned},
        {"engrave", technics::kTechnicsLaserEngrave, 0xFF0000, {200, 260}, nullptr},
        {"grade engrave", technics::kTechnicsLaserGradeEngrave, 0x00FFFF, {320, 380}, nullptr},
        {"pen", technics::kTechnicsPenCut, 0xFF00FF, {440, 500}, nullptr},
    };
    const std::vector<std::vector<kestrix_test::Curve>> shapes = {
        {kestrix_test::RectangleCurve(10, 540, 30, 560), kestrix_test::Arc({50, 550}, 8, 0, 2 * pi)},
        {kestrix_test::RectangleCurve(90, 540, 104, 554), kestrix_test::Arc({125, 548}, 6, 0, 2 * pi)},
        {kestrix_test::RectangleCurve(225, 545, 235, 555)},
        {kestrix_test::RectangleCurve(345, 545, 355, 555)},
        {kestrix_test::Polyline({{460, 545}, {475, 555}, {480, 545}})},
    };
    for (std::size_t n = 0; n < layers.size(); ++n) {
        frame_test::DrawOnCutLayer(layers[n].colour, shapes[n]);
        ASSERT_NO_FATAL_FAILURE(GiveTheLayerItsMode(layers[n]));
    }

    const std::vector<DumpBlock> blocks = Calculate();
    ASSERT_NO_FATAL_FAILURE(Datum());
    EXPECT_EQ(App().PrepareWorkOrigin(originX_, originY_, originZ_), 1);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    EXPECT_EQ(Asked().size(), startUpMessages_);

    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        std::vector<DumpBlock> own;
        std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(own),
                     [&](const DumpBlock& b) { return b.colour == static_cast<std::int32_t>(layer.colour); });
        ASSERT_FALSE(own.empty());
        if (layer.check) (this->*layer.check)(layer, own);
    }
    ExpectTheLaserOnlyInTheLayersBands(layers);
}

}  // namespace
