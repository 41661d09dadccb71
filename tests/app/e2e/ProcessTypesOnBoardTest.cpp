// The five process types from the drawing to the board. The program starts headless on a fresh
// data folder that takes the program's shipped settings (the table, the PCI card and the simulated
// board they shape; only the clock runs faster), with one layer of each process type, each in a
// band of the table of its own. Datum, Calculate and Start as the operator runs them; the
// independent Python reader (tests/support/g00.py) dumps the output data, and the board's trace
// of executed commands is the oracle: what the board did in each layer's band is held against
// what that layer's block plans, in the first job after Datum and in the next.
//
// The layers are a table, each naming the check of its process type: the cut's and the pen's
// paths, the hole's shots with their dwells, the engravings' scan lines decoded pixel by pixel.
// Over all of them the tracking laser goes on only in a layer's band and a scan line runs only in
// a scanning layer's, so that no motion runs with the laser on but along a planned line.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <numbers>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
#include "app/machine/OperatePanel.h"
#include "app/shell/frame/WorkControl.h"
#include "app/technics/LaserDataApp.h"
#include "app/technics/processes/LaserHitPointTechnics.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "app/technics/records/OutputRecords.h"
#include "controller/BoardOpcodes.h"
#include "platform/drivers/SimulatedBoard.h"
#include "shell/settings/IniFile.h"
#include "tests/app/e2e/BoardTrace.h"
#include "tests/app/e2e/ShippedMachineJob.h"
#include "tests/app/shell/frame/CutLayerDrawing.h"
#include "tests/platform/drivers/PauseTrace.h"

namespace {

using board_trace::Pulses;
using board_trace::Stretch;
using machine::MACHINE_IDLE;
using machine::MACHINE_PAUSED;
using machine::MACHINE_RUNNING;
using machine::MachineCommand;
using shipped_job::PlannedBlock;
using shipped_job::PlannedRecord;

// The shipped table's pulse, and the tolerance of 0.01 mm in its pulses.
constexpr double kPulse = 0.00484375;
constexpr double kTolerance = 0.01 / kPulse;
// A short dwell: the board's delay ticks are 50 µs, so the board runs it as 20 ticks a millisecond.
constexpr double kDwellSeconds = 0.25;
constexpr std::int32_t kTicksPerMillisecond = 20;
// Shots 10 mm apart along the hole outlines.
constexpr double kShotGap = 10.0;

// What a tracking block plans, in table pulses once placed: its laser-on stretches (where the
// laser goes on and every point it cuts to before it goes off) and its dwells (where the laser
// stands on and for how long).
// The laser's output code in the command records, and the power's.
constexpr int kLaserCommand = 0;
constexpr int kPowerCommand = 1;
// The board's powers are hundredths of a percent.
constexpr std::int32_t kHundredths = 100;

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
std::vector<BoardStep> BoardSteps(const std::vector<drv::TraceRecord>& trace) {
    std::vector<BoardStep> steps;
    bool on = false;
    for (const auto& record : trace) {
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

// The power in force (hundredths of a percent) during every dwell the board ran with the tracking
// laser on, with the dwell's ticks. The head stands still in a dwell: a power that follows the
// path speed (a speed-power record whose last word is 0) is then its low end, the corner power; a
// fixed one is the last power the board was given.
struct DwellPower {
    std::int32_t ticks = 0;
    std::int32_t power = 0;
    std::int32_t workEnd = 0;  // the speed-power record's high end, the layer's work power
};

std::vector<DwellPower> DwellPowers(const std::vector<drv::TraceRecord>& trace) {
    std::vector<DwellPower> dwells;
    std::int32_t mode = 0, low = 0, high = 0, fixed = 0;
    bool followsSpeed = false;
    for (const auto& record : trace) {
        if (const auto nowMode = shipped_job::LaserModeSet(record)) mode = *nowMode;
        if (record.kind != drv::TraceKind::Executed) continue;
        const auto& words = record.arguments;
        if (record.opcode == kmx::kOpCSetPower && words.size() >= 5) {
            low = words[0];
            high = words[1];
            followsSpeed = words[4] == 0;
        } else if (record.opcode == kmx::kOpChangeVoltage && !words.empty()) {
            fixed = words[0];
        } else if (record.opcode == kmx::kOpDelayTime && !words.empty() && mode == shipped_job::kTrackingLaser) {
            dwells.push_back({words[0], followsSpeed ? low : fixed, high});
        }
    }
    return dwells;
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
    std::vector<kestrix_test::Curve> shapes;
    // Holds what the board did in the layer's band against the layer's blocks, in file order (a
    // scanning layer writes several).
    void (ProcessTypesOnBoardTest::*check)(const Layer&, const std::vector<PlannedBlock>&);
};

class ProcessTypesOnBoardTest : public shipped_job::ShippedMachineTest {
protected:
    technics::LaserDataApp& Data() { return dynamic_cast<technics::LaserDataApp&>(*g_DataApp); }
    void ReadyAHoleJob();

    // The layer takes its process type with that type's default settings, as a choice in the
    // panel's Mode list gives it; a hole layer then takes a short dwell and its shots' gap.
    void GiveTheLayerItsMode(const Layer& layer) {
        technics::Technics* technics = Data().Technics().FindTechnics(layer.mode);
        ASSERT_NE(technics, nullptr) << layer.mode;
        technics->BindLayer(Data().GetSettingsFileName(), static_cast<std::int32_t>(layer.colour));
        technics->InitLayerSettings();
        if (auto* hole = dynamic_cast<technics::LaserHitPointTechnics*>(technics)) {
            hole->ReadLayerSettings();
            hole->delayTime = dwellSeconds_;
            hole->gapLength = kShotGap;
            hole->WriteLayerSettings();
        }
        shell::WriteIniString(Data().GetSettingsFileName(),
                              technics::LayerSectionOf(static_cast<std::int32_t>(layer.colour)),
                              technics::kTechnicsModeKey, technics->code);
    }

    // The laser-on stretches and dwells of the layer's blocks, placed on the table.
    TrackPlan PlanOf(const std::vector<PlannedBlock>& blocks) const {
        TrackPlan plan;
        std::optional<Pulses> head;
        bool on = false;
        for (const PlannedBlock& block : blocks) {
            for (const PlannedRecord& record : block.records) {
                if (record.type == technics::kCommandRecord && record.code == kLaserCommand) {
                    const bool nowOn = record.value != 0;
                    if (nowOn && !on && head) plan.stretches.push_back({{*head}});
                    on = nowOn && head.has_value();
                } else if (record.type == technics::kValueRecord && on) {
                    plan.dwells.push_back(
                        {*head, static_cast<std::int32_t>(std::trunc(record.value * 1000)) * kTicksPerMillisecond});
                } else if (record.type == technics::kPolylineRecord) {
                    for (const auto& p : record.points) {
                        head = shipped_job::Placed(p[0], p[1], axes_, offset_);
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
        const double x = p[0] * axes_.xPulse - offset_[0];
        return x >= band.from && x <= band.to;
    }

    // The tracking laser's stretches that began in the band.
    std::vector<Stretch> ExecutedIn(const Band& band) const {
        std::vector<Stretch> stretches;
        for (const Stretch& stretch : shipped_job::TrackingStretches(trace_))
            if (InBand(band, stretch.points.front())) stretches.push_back(stretch);
        return stretches;
    }

public:
    // The layers' checks.

    // The laser-on path is the planned one, every stretch once and in order.
    void ExpectCutAsPlanned(const Layer& layer, const std::vector<PlannedBlock>& blocks) {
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
    void ExpectShotsAsPlanned(const Layer& layer, const std::vector<PlannedBlock>& blocks) {
        const TrackPlan plan = PlanOf(blocks);
        ASSERT_FALSE(plan.dwells.empty());
        ASSERT_EQ(plan.dwells.size(), plan.stretches.size());
        const auto executed = ExecutedIn(layer.band);
        ASSERT_EQ(executed.size(), plan.stretches.size()) << Describe(BoardSteps(trace_));
        for (std::size_t n = 0; n < executed.size(); ++n) {
            SCOPED_TRACE(n);
            ASSERT_EQ(plan.stretches[n].points.size(), 1U);
            ASSERT_EQ(executed[n].points.size(), 1U) << "the head moved with the laser on";
            EXPECT_LE(board_trace::Distance(executed[n].points[0], plan.stretches[n].points[0]), kTolerance);
        }
        std::vector<BoardStep> planned;
        for (const Dwell& dwell : plan.dwells) {
            EXPECT_EQ(dwell.ticks, std::lround(dwellSeconds_ * 1000) * kTicksPerMillisecond);
            planned.insert(planned.end(), {{Step::Move, dwell.at, 0},
                                           {Step::On, dwell.at, 0},
                                           {Step::Delay, dwell.at, dwell.ticks},
                                           {Step::Off, dwell.at, 0}});
        }
        // From the move to the first shot to the laser-off after the last.
        const std::vector<BoardStep> steps = BoardSteps(trace_);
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
        // Every shot at the layer's work power: the power record's value is its whole percent.
        std::optional<std::int32_t> work;
        for (const PlannedRecord& record : blocks.front().records)
            if (record.type == technics::kCommandRecord && record.code == kPowerCommand && !work)
                work = static_cast<std::int32_t>(record.value) * kHundredths;
        ASSERT_TRUE(work.has_value());
        int shots = 0;
        for (const DwellPower& dwell : DwellPowers(trace_)) {
            if (dwell.ticks != plan.dwells.front().ticks) continue;
            SCOPED_TRACE("shot " + std::to_string(shots++));
            EXPECT_EQ(dwell.workEnd, *work);
            EXPECT_EQ(dwell.power, *work) << "the corner power " << dwell.power << " instead of the work power";
        }
        EXPECT_EQ(shots, static_cast<int>(plan.dwells.size()));
    }

    // Every planned scan line reached the board, its pixels decoded from where the line really
    // began within one pixel of the plan (a grade line's power bytes as planned), and the layer's
    // scan motions ended where the plan puts them.
    void ExpectScannedAsPlanned(const Layer& layer, const std::vector<PlannedBlock>& blocks) {
        const shipped_job::ScanPlan plan = shipped_job::ScanPlanOf(blocks, axes_, offset_);
        ASSERT_GT(plan.lines.size(), kScanLines);
        std::vector<shipped_job::BoardScanLine> own;
        for (const auto& line : scanLines_)
            if (InBand(layer.band, line.start)) own.push_back(line);
        const auto ends = shipped_job::MotionEnds(axes_.x, axes_.y);
        const auto first = std::find_if(ends.begin(), ends.end(), [&](const Pulses& end) {
            return board_trace::Distance(end, plan.targets.front()) <= kTolerance;
        });
        ASSERT_NE(first, ends.end()) << "no motion to the first line";
        const bool grade = layer.mode == technics::kTechnicsLaserGradeEngrave;
        EXPECT_GT(shipped_job::ExpectEngravedAsPlanned(plan, own, static_cast<std::size_t>(first - ends.begin()), axes_,
                                                       offset_, grade),
                  kScanLines);
    }

    // The tool down before each cut and up after it, the head between along the planned path, and
    // the tracking laser never on in the layer.
    void ExpectPenAsPlanned(const Layer& layer, const std::vector<PlannedBlock>& blocks) {
        const auto planned = shipped_job::PlannedPenCuts(blocks, axes_, offset_);
        ASSERT_FALSE(planned.empty());
        const shipped_job::BoardPen pen = shipped_job::BoardPenCuts(axes_);
        ASSERT_EQ(pen.cuts.size(), planned.size());
        EXPECT_EQ(pen.switches, static_cast<int>(2 * planned.size()));
        EXPECT_EQ(pen.laserOnDown, 0);
        EXPECT_TRUE(ExecutedIn(layer.band).empty()) << "the laser went on in the pen's layer";
        for (std::size_t n = 0; n < pen.cuts.size(); ++n) {
            SCOPED_TRACE("cut " + std::to_string(n));
            board_trace::ExpectCutAsPlanned(pen.cuts[n], planned[n], kTolerance, kTolerance);
        }
    }

protected:
    // The tracking laser goes on only in the layers' bands and a scan line only in a scanning
    // layer's: what either does there, the motion while the tracking laser is on among it, is each
    // layer's check.
    void ExpectTheLaserOnlyInTheLayersBands(const std::vector<Layer>& layers) const {
        for (const Stretch& stretch : shipped_job::TrackingStretches(trace_)) {
            const Pulses& at = stretch.points.front();
            EXPECT_TRUE(std::any_of(layers.begin(), layers.end(), [&](const Layer& l) { return InBand(l.band, at); }))
                << "the laser went on outside every layer at " << at[0] << "," << at[1];
        }
        for (const auto& line : scanLines_) {
            EXPECT_TRUE(std::any_of(layers.begin(), layers.end(),
                                    [&](const Layer& l) {
                                        return l.check == &ProcessTypesOnBoardTest::ExpectScannedAsPlanned &&
                                               InBand(l.band, line.start) && InBand(l.band, line.end);
                                    }))
                << "a scan line outside every scanning layer at " << line.start[0] << "," << line.start[1];
        }
    }

    // Each scanning layer has more lines with stretches than this.
    static constexpr std::size_t kScanLines = 90;

    TableAxes axes_;
    std::array<double, 2> offset_{};
    // The board's trace of the job the checks read.
    std::vector<drv::TraceRecord> trace_;
    // A hole layer's dwell.
    double dwellSeconds_ = kDwellSeconds;
    std::vector<shipped_job::BoardScanLine> scanLines_;
};

// One layer of each process type, with small shapes near the datum corner (X 0, Y 600), each
// layer in a band of its own, the bands well apart; a scanning layer's shapes are wider than its
// run-ins, and are a square with a round hole: two stretches on the lines through it.
std::vector<Layer> TheLayers() {
    using T = ProcessTypesOnBoardTest;
    const double pi = std::numbers::pi;
    return {
        {"cut",
         technics::kTechnicsOrvane,
         0x0000FF,
         {0, 70},
         {kestrix_test::RectangleCurve(10, 540, 30, 560), kestrix_test::Arc({50, 550}, 8, 0, 2 * pi)},
         &T::ExpectCutAsPlanned},
        {"hole",
         technics::kTechnicsLaserHitPoint,
         0x00FF00,
         {80, 140},
         {kestrix_test::RectangleCurve(90, 540, 104, 554), kestrix_test::Arc({125, 548}, 6, 0, 2 * pi)},
         &T::ExpectShotsAsPlanned},
        {"engrave",
         technics::kTechnicsLaserEngrave,
         0xFF0000,
         {180, 280},
         {kestrix_test::RectangleCurve(225, 545, 235, 555), kestrix_test::Arc({230, 550}, 3, 0, 2 * pi)},
         &T::ExpectScannedAsPlanned},
        {"grade engrave",
         technics::kTechnicsLaserGradeEngrave,
         0x00FFFF,
         {300, 400},
         {kestrix_test::RectangleCurve(345, 545, 355, 555), kestrix_test::Arc({350, 550}, 3, 0, 2 * pi)},
         &T::ExpectScannedAsPlanned},
        {"pen",
         technics::kTechnicsPenCut,
         0xFF00FF,
         {440, 500},
         {kestrix_test::Polyline({{460, 545}, {475, 555}, {480, 545}}), kestrix_test::Arc({490, 550}, 5, 0, 2 * pi)},
         &T::ExpectPenAsPlanned},
    };
}

// The blocks of the layer.
std::vector<PlannedBlock> OwnBlocks(const std::vector<PlannedBlock>& blocks, const Layer& layer) {
    std::vector<PlannedBlock> own;
    std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(own), [&](const PlannedBlock& b) {
        return shipped_job::LayerOf(b) == static_cast<std::int32_t>(layer.colour);
    });
    return own;
}

TEST_F(ProcessTypesOnBoardTest, EveryProcessTypeRunsOnTheBoardAsPlanned) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsOrvane));
    const std::vector<Layer> layers = TheLayers();
    for (const Layer& layer : layers) {
        frame_test::DrawOnCutLayer(layer.colour, layer.shapes);
        ASSERT_NO_FATAL_FAILURE(GiveTheLayerItsMode(layer));
    }

    const std::vector<PlannedBlock> blocks = Calculate();
    axes_ = Axes();
    ASSERT_NO_FATAL_FAILURE(Datum());
    offset_ = WorkOffset();
    // The first job after Datum, and the next from where the first left the head.
    for (const char* job : {"first job after Datum", "second job"}) {
        SCOPED_TRACE(job);
        ASSERT_EQ(Start(), 1);
        EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);
        EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
        EXPECT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
        trace_ = drv::SimulatedBoard::Trace();
        scanLines_ = shipped_job::BoardScanLines(axes_.x, axes_.y, trace_);

        for (const Layer& layer : layers) {
            SCOPED_TRACE(layer.name);
            const std::vector<PlannedBlock> own = OwnBlocks(blocks, layer);
            ASSERT_FALSE(own.empty());
            (this->*layer.check)(layer, own);
        }
        ExpectTheLaserOnlyInTheLayersBands(layers);
        if (HasFailure()) return;
    }
}

// ---- paused in the midst of a layer's work

// Where a pause catches the head: cutting, scanning a line, or standing in a shot's dwell.
enum class Midst { Cut, ScanLine, Dwell };
// The ways a job is paused: the control panel's Pause, the operate panel's pause, its start where
// it pauses a running job, and the lid.
enum class Way { Panel, OperatePause, OperateStart, Lid };

struct PauseCase {
    const char* name;
    const char* layer;  // of TheLayers()
    Midst midst;
    Way way;
    // False: the board answers 0 for the laser-mode register, as a board without one does.
    bool modeRegister = true;
};

// The engraving's laser mode.
constexpr std::int32_t kScanLaser = 2;
// A dwell long enough that a pause catches the head in one, however loaded the machine.
constexpr double kLongDwellSeconds = 1.0;
// Pumps the job stays paused for, and the board time it then has stood at the least.
constexpr int kPausedPumps = 30;
constexpr std::uint32_t kPausedBoardMilliseconds = 300;
// How far the laser-on time of the shot paused in its dwell may lie from the dwell: the board
// milliseconds from the pause to the laser-off after it and from the laser-on to the resume.
constexpr std::int32_t kShotToleranceMilliseconds = 50;

class PauseOnBoardTest : public ProcessTypesOnBoardTest, public testing::WithParamInterface<PauseCase> {
protected:
    // The board shows the head in the midst of that work now.
    bool InTheMidst(Midst midst) const {
        const std::int32_t mode = drv::SimulatedBoard::Laser().mode;
        const bool x = drv::SimulatedBoard::Moving(axes_.x), y = drv::SimulatedBoard::Moving(axes_.y);
        switch (midst) {
        case Midst::Cut:
            return mode == shipped_job::kTrackingLaser && (x || y);
        case Midst::ScanLine:
            return mode == kScanLaser && x && !y && !shipped_job::BoardScanLines(axes_.x, axes_.y).empty();
        case Midst::Dwell:
            return mode == shipped_job::kTrackingLaser && !x && !y && drv::SimulatedBoard::Busy();
        }
        return false;
    }

    MachineCommand* OperateCommand(std::int16_t input) {
        for (auto& entry : Machine().Panel().entries)
            if (entry.inputId == input) return entry.command.get();
        return nullptr;
    }

    // Pauses the running job the case's way; a second call continues it (the panel's Start, or the
    // operate panel's start for the way that paused with it).
    void Press(Way way) {
        const bool continuing = Machine().GetState() == MACHINE_PAUSED;
        MachineCommand* start = OperateCommand(machine::kStartInput);
        if (start) start->lastTrigger = 0;  // the press comes after its debounce time
        switch (continuing && way != Way::OperateStart ? Way::Panel : way) {
        case Way::Panel:
            continuing ? g_WorkControl->Start() : g_WorkControl->Pause();
            return;
        case Way::OperatePause:
            OperateCommand(machine::kPauseInput)->Execute();
            return;
        case Way::OperateStart:
            start->Execute();
            return;
        case Way::Lid:
            OperateCommand(machine::kLidInput)->Execute();
            return;
        }
    }

    // The executed motion (a dwell among them) under way when the pause came: it began before the
    // pause and ended after the resume.
    static std::optional<drv::TraceRecord> SpanningThePause(const std::vector<drv::TraceRecord>& trace) {
        const auto pause = std::find_if(trace.begin(), trace.end(), [](const drv::TraceRecord& record) {
            return pause_trace::IsExecuted(record, kmx::kOpMovePause);
        });
        if (pause == trace.end()) return std::nullopt;
        for (auto record = pause; record != trace.end(); ++record) {
            const bool motion = board_trace::IsMotion(*record) || pause_trace::IsExecuted(*record, kmx::kOpDelayTime);
            if (motion && static_cast<std::int32_t>(pause->boardTime - record->boardTime) >= 0) return *record;
        }
        return std::nullopt;
    }

    // The board milliseconds the laser was on at the shot whose dwell spans the pause.
    static std::uint32_t LitAtTheShot(const std::vector<drv::TraceRecord>& trace, const drv::TraceRecord& dwell) {
        std::uint32_t lit = 0, since = 0;
        bool on = false;
        for (const auto& record : trace) {
            if (record.kind != drv::TraceKind::Laser) continue;
            const bool in = static_cast<std::int32_t>(record.boardTime - dwell.boardTime) >= 0 &&
                            static_cast<std::int32_t>(dwell.endTime - record.boardTime) >= 0;
            const bool nowOn = record.arguments.at(0) != 0;
            if (in && nowOn && !on) since = record.boardTime;
            if (in && !nowOn && on) lit += record.boardTime - since;
            on = nowOn;
        }
        return lit;
    }
};

TEST_P(PauseOnBoardTest, PausedTheLaserIsOffAndTheJobEndsAsPlanned) {
    const PauseCase& c = GetParam();
    if (c.way == Way::OperateStart) {
        orvane::WriteProfileString("MachineControl", "StartCmdDoPause", "1");
        orvane::WriteProfileString("MachineControl", "MachineInputIODelay", "1");
    }
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsOrvane));
    std::vector<Layer> layers = TheLayers();
    const auto layer =
        std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.name == std::string_view(c.layer); });
    ASSERT_NE(layer, layers.end());
    dwellSeconds_ = kLongDwellSeconds;
    frame_test::DrawOnCutLayer(layer->colour, layer->shapes);
    ASSERT_NO_FATAL_FAILURE(GiveTheLayerItsMode(*layer));
    const std::vector<PlannedBlock> blocks = Calculate();
    axes_ = Axes();
    ASSERT_NO_FATAL_FAILURE(Datum());
    offset_ = WorkOffset();
    // The motion on the clock, so that a pause catches it under way.
    drv::BoardOptions options = drv::SimulatedBoard::Options();
    options.instantMotion = false;
    options.laserModeRegister = c.modeRegister;
    drv::SimulatedBoard::Configure(options);

    bool paused = false, continued = false;
    int pausedPumps = 0;
    std::uint32_t pausedAt = 0;
    std::vector<std::int32_t> laserWhilePaused;
    Machine().SetMessagePump([&] {
        if (!paused && Machine().GetState() == MACHINE_RUNNING && InTheMidst(c.midst)) {
            paused = true;
            Press(c.way);
            EXPECT_EQ(Machine().GetState(), MACHINE_PAUSED);
        } else if (paused && !continued && Machine().GetState() == MACHINE_PAUSED && !pause_trace::Pauses().empty()) {
            // Once the pause is on the board, the laser as it stands.
            laserWhilePaused.push_back(drv::SimulatedBoard::Laser().mode);
            if (pausedAt == 0) pausedAt = win::GetTickCount();
            if (++pausedPumps >= kPausedPumps && win::GetTickCount() - pausedAt >= kPausedBoardMilliseconds) {
                continued = true;
                Press(c.way);
            }
        }
        return shell::PumpWaitingMessages();
    });
    ASSERT_EQ(Start(), 1);
    Machine().SetMessagePump(shell::PumpWaitingMessages);
    ASSERT_TRUE(paused) << "the job never showed the head in the midst of its work";
    ASSERT_TRUE(continued);
    EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
    EXPECT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);

    // Dark while the head stood, within one board command of the pause, lit again as before.
    const std::vector<drv::TraceRecord> trace = drv::SimulatedBoard::Trace();
    EXPECT_EQ(std::count(laserWhilePaused.begin(), laserWhilePaused.end(), 0),
              static_cast<std::ptrdiff_t>(laserWhilePaused.size()));
    const auto pauses = pause_trace::Pauses(trace);
    ASSERT_EQ(pauses.size(), 1U);
    EXPECT_EQ(pauses[0].modeAtPause, c.midst == Midst::ScanLine ? kScanLaser : shipped_job::kTrackingLaser);
    pause_trace::ExpectDarkWhilePaused(pauses[0]);
    ASSERT_TRUE(pauses[0].modeAtResume.has_value());
    std::cout << "[ figures  ] " << c.name << ": paused " << pauses[0].pausedMilliseconds << " ms of board time, "
              << "the laser on " << pauses[0].litMilliseconds << " ms of it\n";

    // Paused in the midst: the motion (or dwell) under way then went on after the resume.
    const auto spanning = SpanningThePause(trace);
    ASSERT_TRUE(spanning.has_value()) << "nothing was under way when the pause came";
    if (c.midst == Midst::Dwell) {
        ASSERT_EQ(spanning->opcode, kmx::kOpDelayTime);
        // The shot had its dwell's time lit: what ran before the pause and what was left after it.
        const std::int32_t lit = static_cast<std::int32_t>(LitAtTheShot(trace, *spanning));
        std::cout << "[ figures  ] " << c.name << ": the paused shot lit " << lit << " ms for a dwell of "
                  << std::lround(kLongDwellSeconds * 1000) << " ms\n";
        EXPECT_NEAR(lit, std::lround(kLongDwellSeconds * 1000), kShotToleranceMilliseconds);
    } else if (c.midst == Midst::ScanLine) {
        EXPECT_TRUE(shipped_job::IsSingleAxisMove(spanning->opcode) && spanning->arguments.at(0) == axes_.x)
            << std::hex << spanning->opcode;
    } else {
        EXPECT_TRUE(board_trace::IsMotion(*spanning));
    }

    // The job as planned: the pause's own switches aside, the layer's check of the whole job.
    trace_ = pause_trace::WithoutPauses(trace);
    scanLines_ = shipped_job::BoardScanLines(axes_.x, axes_.y, trace_);
    const std::vector<PlannedBlock> own = OwnBlocks(blocks, *layer);
    ASSERT_FALSE(own.empty());
    (this->*layer->check)(*layer, own);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, PauseOnBoardTest,
    testing::Values(PauseCase{"CutPausedFromTheControlPanel", "cut", Midst::Cut, Way::Panel},
                    PauseCase{"CutPausedByTheOperatePanelsStart", "cut", Midst::Cut, Way::OperateStart},
                    PauseCase{"ScanLinePausedByTheOperatePanel", "engrave", Midst::ScanLine, Way::OperatePause},
                    PauseCase{"DwellPausedByTheLid", "hole", Midst::Dwell, Way::Lid},
                    PauseCase{"CutPausedOnABoardWithoutTheModeRegister", "cut", Midst::Cut, Way::Panel, false},
                    PauseCase{"ScanLinePausedOnABoardWithoutTheModeRegister", "engrave", Midst::ScanLine,
                              Way::OperatePause, false},
                    PauseCase{"DwellPausedOnABoardWithoutTheModeRegister", "hole", Midst::Dwell, Way::Lid, false}),
    [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// Paused in the midst of its work, held, then stopped: the head stands where the pause left it
// and nothing moves from the stop on, the laser dark throughout. The stop comes through the
// control panel's Stop, as the operator gives it.
class StopWhilePausedTest : public PauseOnBoardTest {};

TEST_P(StopWhilePausedTest, TheHeadStaysWhereThePauseLeftIt) {
    const PauseCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsOrvane));
    std::vector<Layer> layers = TheLayers();
    const auto layer =
        std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.name == std::string_view(c.layer); });
    ASSERT_NE(layer, layers.end());
    frame_test::DrawOnCutLayer(layer->colour, layer->shapes);
    ASSERT_NO_FATAL_FAILURE(GiveTheLayerItsMode(*layer));
    ASSERT_FALSE(Calculate().empty());
    axes_ = Axes();
    ASSERT_NO_FATAL_FAILURE(Datum());
    drv::BoardOptions options = drv::SimulatedBoard::Options();
    options.instantMotion = false;
    drv::SimulatedBoard::Configure(options);

    bool paused = false, stopped = false;
    int pausedPumps = 0;
    std::uint32_t pausedAt = 0;
    Machine().SetMessagePump([&] {
        if (!paused && Machine().GetState() == MACHINE_RUNNING && InTheMidst(c.midst)) {
            paused = true;
            Press(c.way);
        } else if (paused && !stopped && Machine().GetState() == MACHINE_PAUSED && !pause_trace::Pauses().empty()) {
            if (pausedAt == 0) pausedAt = win::GetTickCount();
            if (++pausedPumps >= kPausedPumps && win::GetTickCount() - pausedAt >= kPausedBoardMilliseconds) {
                stopped = true;
                g_WorkControl->Stop();
            }
        }
        return shell::PumpWaitingMessages();
    });
    Start();
    Machine().SetMessagePump(shell::PumpWaitingMessages);
    ASSERT_TRUE(paused) << "the job never showed the head in the midst of its work";
    ASSERT_TRUE(stopped);
    EXPECT_EQ(Machine().GetState(), MACHINE_IDLE);

    const std::vector<drv::TraceRecord> trace = drv::SimulatedBoard::Trace();
    const auto pauses = pause_trace::Pauses(trace);
    ASSERT_EQ(pauses.size(), 1U);
    EXPECT_FALSE(pauses[0].modeAtResume.has_value()) << "the stop came as a resume";
    pause_trace::ExpectDarkWhilePaused(pauses[0]);
    const auto pause = std::find_if(trace.begin(), trace.end(), [](const drv::TraceRecord& record) {
        return pause_trace::IsExecuted(record, kmx::kOpMovePause);
    });
    const auto stop = std::find_if(pause, trace.end(), pause_trace::IsStopRecord);
    ASSERT_NE(stop, trace.end());
    for (auto record = stop; record != trace.end(); ++record) {
        EXPECT_FALSE(pause_trace::IsMotionRecord(*record))
            << "a motion ran after the stop: " << std::hex << record->opcode << std::dec << " ending at "
            << record->positions[0] << "," << record->positions[1];
        EXPECT_EQ(pause_trace::ModeSet(*record).value_or(0), 0);
    }
    const std::array<std::int32_t, 3> end = drv::SimulatedBoard::Positions();
    const double travel = std::hypot(end[0] - pauses[0].at[0], end[1] - pauses[0].at[1]) * kPulse;
    std::cout << "[ figures  ] " << c.name << ": the head ran " << travel << " mm after the stop\n";
    EXPECT_EQ(end, pauses[0].at);
    EXPECT_EQ(drv::SimulatedBoard::Laser().mode, 0);
}

INSTANTIATE_TEST_SUITE_P(Shipped, StopWhilePausedTest,
                         testing::Values(PauseCase{"ScanLinePausedThenStopped", "engrave", Midst::ScanLine, Way::Panel},
                                         PauseCase{"CutPausedThenStopped", "cut", Midst::Cut, Way::Panel}),
                         [](const testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// A hole job's status pane, as the job ends and in the next: the hole count is the number of
// shots the board played (it stayed 0 through a whole job), and the shipped machine, which has no
// spindle wired, says so (its device read 0, "On").
// A hole layer of a square and a circle, calculated, with the table homed.
void ProcessTypesOnBoardTest::ReadyAHoleJob() {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsLaserHitPoint));
    const Layer hole{"hole", technics::kTechnicsLaserHitPoint, 0x00FF00, {80, 140}, {}, nullptr};
    frame_test::DrawOnCutLayer(hole.colour, {kestrix_test::RectangleCurve(90, 540, 104, 554),
                                             kestrix_test::Arc({125, 548}, 6, 0, 2 * std::numbers::pi)});
    ASSERT_NO_FATAL_FAILURE(GiveTheLayerItsMode(hole));
    ASSERT_FALSE(Calculate().empty());
    ASSERT_NO_FATAL_FAILURE(Datum());
}

// The shots the board has played to their end: the laser on, and off again.
std::size_t ShotsPlayed(const std::vector<drv::TraceRecord>& trace) {
    std::size_t played = 0;
    bool on = false;
    for (const auto& record : trace) {
        if (record.kind != drv::TraceKind::Laser) continue;
        const bool nowOn = record.arguments.at(0) != 0;
        if (on && !nowOn) ++played;
        on = nowOn;
    }
    return played;
}

// The count of the Holes pane, as the operator reads it.
std::optional<int> HolesShown(const QString& pane) {
    const qsizetype at = pane.lastIndexOf(':');
    bool number = false;
    const int holes = at < 0 ? 0 : pane.mid(at + 1).toInt(&number);
    return number ? std::optional<int>(holes) : std::nullopt;
}

TEST_F(ProcessTypesOnBoardTest, AHoleJobsPaneCountsTheShotsTheBoardPlayed) {
    ASSERT_NO_FATAL_FAILURE(ReadyAHoleJob());
    for (const char* job : {"first job", "second job"}) {
        SCOPED_TRACE(job);
        ASSERT_EQ(Start(), 1);
        const std::size_t shots = board_trace::Executed().size();
        ASSERT_GT(shots, 4U);
        // The view's ticks after the job.
        QTest::qWait(350);
        EXPECT_EQ(app_->MainFrame()->PaneText(3), QString("Spindle:None,Length:0,Holes:%1").arg(shots));
    }
}

// While a hole job runs, its pane counts the shots up as the board plays them, never past what the
// board has played: the card tells no shot apart inside its list, and the pane stood at 0 until
// the list's end.
TEST_F(ProcessTypesOnBoardTest, AHoleJobsPaneCountsUpAsTheBoardPlaysItsShots) {
    // Dwells long enough that the view's ticks fall between shots, however loaded the machine.
    dwellSeconds_ = kLongDwellSeconds;
    ASSERT_NO_FATAL_FAILURE(ReadyAHoleJob());
    // The motion and the dwells on the clock, as a real board plays them.
    drv::BoardOptions options = drv::SimulatedBoard::Options();
    options.instantMotion = false;
    drv::SimulatedBoard::Configure(options);
    struct Look {
        int shown;
        std::size_t played;
    };
    std::vector<Look> looks;
    std::vector<std::string> ahead;
    QElapsedTimer sinceLook;
    sinceLook.start();
    Machine().SetMessagePump([&] {
        // The pane first, then the board's trace, which only grows: a pane ahead of it is ahead.
        if (sinceLook.elapsed() >= 20) {
            sinceLook.restart();
            const QString pane = app_->MainFrame()->PaneText(3);
            if (const auto shown = HolesShown(pane)) {
                const std::size_t played = ShotsPlayed(drv::SimulatedBoard::Trace());
                looks.push_back({*shown, played});
                if (static_cast<std::size_t>(*shown) > played)
                    ahead.push_back(pane.toStdString() + " with " + std::to_string(played) + " played");
            }
        }
        return shell::PumpWaitingMessages();
    });
    const int started = Start();
    Machine().SetMessagePump(shell::PumpWaitingMessages);
    ASSERT_EQ(started, 1);
    const std::size_t shots = ShotsPlayed(drv::SimulatedBoard::Trace());
    ASSERT_GT(shots, 4U);
    EXPECT_TRUE(ahead.empty()) << ahead.size() << " looks ahead of the board, the first: " << ahead.front();
    std::set<int> counts;
    for (const Look& look : looks)
        if (look.shown > 0 && static_cast<std::size_t>(look.shown) < shots) counts.insert(look.shown);
    std::cout << "[ figures  ] " << shots << " shots; the pane showed " << counts.size()
              << " counts between 0 and them in " << looks.size() << " looks\n";
    EXPECT_GE(counts.size(), 2U) << "the pane gave no progress while the job ran";
    QTest::qWait(350);
    EXPECT_EQ(HolesShown(app_->MainFrame()->PaneText(3)), static_cast<int>(shots));
}

}  // namespace
