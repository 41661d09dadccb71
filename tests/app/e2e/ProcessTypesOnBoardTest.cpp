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

#include <QString>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "app/machine/LaserMachineApp.h"
#include "app/machine/Machine.h"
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

namespace {

using board_trace::Pulses;
using board_trace::Stretch;
using machine::MACHINE_IDLE;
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

// The laser-on stretches the board ran with the tracking laser (see shipped_job::kTrackingLaser:
// the scan laser's work is read from the scan lines).
std::vector<Stretch> TrackingStretches() {
    std::vector<Stretch> stretches;
    std::int32_t mode = 0;
    for (const auto& record : drv::SimulatedBoard::Trace()) {
        if (const auto nowMode = shipped_job::LaserModeSet(record)) {
            if (*nowMode == shipped_job::kTrackingLaser && mode != shipped_job::kTrackingLaser)
                stretches.push_back({{{record.positions[0], record.positions[1]}}});
            mode = *nowMode;
        } else if (mode == shipped_job::kTrackingLaser && board_trace::IsMotion(record)) {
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
    // scanning layer writes several).
    void (ProcessTypesOnBoardTest::*check)(const Layer&, const std::vector<PlannedBlock>&);
};

class ProcessTypesOnBoardTest : public shipped_job::ShippedMachineTest {
protected:
    technics::LaserDataApp& Data() { return dynamic_cast<technics::LaserDataApp&>(*g_DataApp); }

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
        for (const Stretch& stretch : TrackingStretches())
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
        for (const Stretch& stretch : TrackingStretches()) {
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
    std::vector<shipped_job::BoardScanLine> scanLines_;
};

TEST_F(ProcessTypesOnBoardTest, EveryProcessTypeRunsOnTheBoardAsPlanned) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsOrvane));
    using T = ProcessTypesOnBoardTest;
    const double pi = std::numbers::pi;
    // Small shapes near the datum corner (X 0, Y 600), each layer in a band of its own, the bands
    // well apart; a scanning layer's shapes are wider than its run-ins.
    const std::vector<Layer> layers = {
        {"cut", technics::kTechnicsOrvane, 0x0000FF, {0, 70}, &T::ExpectCutAsPlanned},
        {"hole", technics::kTechnicsLaserHitPoint, 0x00FF00, {80, 140}, &T::ExpectShotsAsPlanned},
        {"engrave", technics::kTechnicsLaserEngrave, 0xFF0000, {180, 280}, &T::ExpectScannedAsPlanned},
        {"grade engrave", technics::kTechnicsLaserGradeEngrave, 0x00FFFF, {300, 400}, &T::ExpectScannedAsPlanned},
        {"pen", technics::kTechnicsPenCut, 0xFF00FF, {440, 500}, &T::ExpectPenAsPlanned},
    };
    // The engravings are a square with a round hole: two stretches on the lines through it.
    const std::vector<std::vector<kestrix_test::Curve>> shapes = {
        {kestrix_test::RectangleCurve(10, 540, 30, 560), kestrix_test::Arc({50, 550}, 8, 0, 2 * pi)},
        {kestrix_test::RectangleCurve(90, 540, 104, 554), kestrix_test::Arc({125, 548}, 6, 0, 2 * pi)},
        {kestrix_test::RectangleCurve(225, 545, 235, 555), kestrix_test::Arc({230, 550}, 3, 0, 2 * pi)},
        {kestrix_test::RectangleCurve(345, 545, 355, 555), kestrix_test::Arc({350, 550}, 3, 0, 2 * pi)},
        {kestrix_test::Polyline({{460, 545}, {475, 555}, {480, 545}}), kestrix_test::Arc({490, 550}, 5, 0, 2 * pi)},
    };
    for (std::size_t n = 0; n < layers.size(); ++n) {
        frame_test::DrawOnCutLayer(layers[n].colour, shapes[n]);
        ASSERT_NO_FATAL_FAILURE(GiveTheLayerItsMode(layers[n]));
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
        scanLines_ = shipped_job::BoardScanLines(axes_.x, axes_.y);

        for (const Layer& layer : layers) {
            SCOPED_TRACE(layer.name);
            std::vector<PlannedBlock> own;
            std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(own), [&](const PlannedBlock& b) {
                return shipped_job::LayerOf(b) == static_cast<std::int32_t>(layer.colour);
            });
            ASSERT_FALSE(own.empty());
            (this->*layer.check)(layer, own);
        }
        ExpectTheLaserOnlyInTheLayersBands(layers);
        if (HasFailure()) return;
    }
}

// A hole job's status pane, as the job ends and in the next: the hole count is the number of
// shots the board played (it stayed 0 through a whole job), and the shipped machine, which has no
// spindle wired, says so (its device read 0, "On").
TEST_F(ProcessTypesOnBoardTest, AHoleJobsPaneCountsTheShotsTheBoardPlayed) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsLaserHitPoint));
    const Layer hole{"hole", technics::kTechnicsLaserHitPoint, 0x00FF00, {80, 140}, nullptr};
    frame_test::DrawOnCutLayer(hole.colour, {kestrix_test::RectangleCurve(90, 540, 104, 554),
                                             kestrix_test::Arc({125, 548}, 6, 0, 2 * std::numbers::pi)});
    ASSERT_NO_FATAL_FAILURE(GiveTheLayerItsMode(hole));
    ASSERT_FALSE(Calculate().empty());
    ASSERT_NO_FATAL_FAILURE(Datum());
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

}  // namespace
