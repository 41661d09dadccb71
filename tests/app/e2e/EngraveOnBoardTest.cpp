// Engraving and the pen on the machine as it ships, read on the simulated board: the program on a
// fresh data folder with the shipped settings, a 40 × 30 mm rectangle and an r 10 circle on one
// layer, Calculate, Datum, Start. The oracle is the output data as the independent reader dumps it:
// every scan line's bitmap (and a grade line's power bytes), read from where the head really stood
// when the line began, covers the line's planned stretches within one pixel; every motion of the
// scan lists ends where the plan puts it, in the first job after Datum and in the next; a pen layer
// lowers its tool before each cut and lifts it after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "app/technics/processes/TechnicsFactory.h"
#include "tests/app/e2e/ShippedMachineJob.h"

namespace {

using shipped_job::BoardScanLine;
using shipped_job::PlannedBlock;
using shipped_job::PlannedRecord;
using shipped_job::Span;

constexpr OLE_COLOR kLayerColour = 5;
constexpr double kTableY = 300.0;

// A power byte of the grade table for a grey level, as the output data's levels mean it.
int PowerByte(double grey) { return grey >= 255.0 ? 15 : static_cast<int>(grey / 17.0); }

struct EngraveCase {
    const char* name;
    std::string_view processType;
    double centreX;  // mm, on the 1000 mm table
};

class EngraveOnBoardTest : public shipped_job::ShippedMachineTest, public testing::WithParamInterface<EngraveCase> {
protected:
    // The scan lines of the plan and the target of every motion of its scan lists, on the table.
    struct ScanPlan {
        std::vector<PlannedRecord> lines;
        std::vector<board_trace::Pulses> targets;
    };
    ScanPlan PlanOf(const std::vector<PlannedBlock>& blocks, const TableAxes& axes, std::array<double, 2> offset) {
        ScanPlan plan;
        const auto pulses = [&](double x, double y) {
            return board_trace::Pulses{static_cast<std::int32_t>(std::trunc((x + offset[0]) / axes.xPulse)),
                                       static_cast<std::int32_t>(std::trunc((y + offset[1]) / axes.yPulse))};
        };
        // A target where the head already stands moves nothing: the closing line of a layer,
        // which repeats the line before it without stretches, has no motion of its own.
        double y = 0.0;
        const auto moveTo = [&](board_trace::Pulses target) {
            if (!plan.targets.empty() && plan.targets.back() == target) return false;
            plan.targets.push_back(target);
            return true;
        };
        for (const PlannedBlock& block : blocks) {
            if (!shipped_job::IsScanBlock(block)) continue;
            for (const PlannedRecord& record : block.records) {
                if (record.type == 301) {
                    for (const auto& point : record.points) {
                        moveTo(pulses(point[0], point[1]));
                        y = point[1];
                    }
                } else if (record.type == 501) {
                    if (moveTo(pulses(record.d4, y)))
                        plan.lines.push_back(record);
                    else
                        EXPECT_TRUE(record.pairs.empty());
                }
            }
        }
        return plan;
    }

    // The stretches a plain line switches the laser on for: its points two by two.
    static std::vector<Span> PlannedSpans(const std::vector<double>& xs) {
        std::vector<Span> spans;
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
            spans.push_back({std::min(xs[k], xs[k + 1]), std::max(xs[k], xs[k + 1])});
        return spans;
    }

    // Every pixel of the board's power line carries the byte of the planned stretch its middle lies
    // in (each stretch carries the level of the point it ends at, in the order of travel), away from
    // the stretches' ends by more than the tolerance; pixels beyond every stretch carry 0.
    static int PowerMismatches(const BoardScanLine& board, const PlannedRecord& line, const std::vector<double>& xs,
                               double tolerance, std::string& first) {
        struct Stretch {
            double low, high;
            int byte;
        };
        std::vector<Stretch> stretches;
        for (std::size_t k = 0; k + 1 < xs.size(); ++k)
            stretches.push_back(
                {std::min(xs[k], xs[k + 1]), std::max(xs[k], xs[k + 1]), PowerByte(std::fabs(line.pairs[k + 1][1]))});
        std::sort(stretches.begin(), stretches.end(), [](const Stretch& a, const Stretch& b) { return a.low < b.low; });
        std::vector<double> ends(xs);
        std::sort(ends.begin(), ends.end());
        int mismatches = 0;
        for (std::size_t i = 0; i < board.powers->size(); ++i) {
            const auto span = board.PixelSpan(i);
            const double middle = (span[0] + span[1]) / 2.0;
            const auto end = std::lower_bound(ends.begin(), ends.end(), middle);
            if ((end != ends.end() && *end - middle <= tolerance) ||
                (end != ends.begin() && middle - end[-1] <= tolerance))
                continue;
            const auto after = std::upper_bound(stretches.begin(), stretches.end(), middle,
                                                [](double x, const Stretch& s) { return x < s.low; });
            const int expected = after != stretches.begin() && middle < after[-1].high ? after[-1].byte : 0;
            if ((*board.powers)[i] == expected) continue;
            if (mismatches++ == 0)
                first = "pixel " + std::to_string(i) + " at " + std::to_string(middle) + ": board " +
                        std::to_string((*board.powers)[i]) + ", planned " + std::to_string(expected);
        }
        return mismatches;
    }

    // One job from Start: every planned line reached the board with its stretches where the plan
    // has them, and every scan motion ended on its planned target.
    void ExpectEngravedAsPlanned(const ScanPlan& plan, const TableAxes& axes, std::array<double, 2> offset,
                                 bool grade) {
        const auto board = shipped_job::BoardScanLines(axes.x, axes.y);
        ASSERT_EQ(board.size(), plan.lines.size());
        int linesWithStretches = 0;
        for (std::size_t n = 0; n < board.size(); ++n) {
            SCOPED_TRACE("line " + std::to_string(n));
            const PlannedRecord& line = plan.lines[n];
            std::vector<double> xs;
            for (const auto& pair : line.pairs) xs.push_back(std::trunc((pair[0] + offset[0]) / axes.xPulse));
            // One pixel, and the pulse each end loses to truncation.
            const double tolerance = board[n].step + 2.0;
            if (grade) {
                if (xs.size() < 2) continue;
                ++linesWithStretches;
                ASSERT_TRUE(board[n].powers.has_value());
                std::string first;
                EXPECT_EQ(PowerMismatches(board[n], line, xs, tolerance, first), 0) << first;
            } else {
                linesWithStretches += xs.size() >= 2 ? 1 : 0;
                shipped_job::ExpectSameSpans(shipped_job::OnSpans(board[n]), PlannedSpans(xs), tolerance);
            }
            if (HasFailure()) return;
        }
        EXPECT_GT(linesWithStretches, 250);

        const auto ends = shipped_job::MotionEnds(axes.x, axes.y);
        ASSERT_GE(ends.size(), plan.targets.size());
        const double tolerance = 0.01 / axes.xPulse;
        for (std::size_t n = 0; n < plan.targets.size(); ++n) {
            EXPECT_LE(board_trace::Distance(ends[n], plan.targets[n]), tolerance)
                << "motion " << n << ": board " << ends[n][0] << "," << ends[n][1] << ", planned " << plan.targets[n][0]
                << "," << plan.targets[n][1];
            if (HasFailure()) return;
        }
    }
};

TEST_P(EngraveOnBoardTest, EveryLineReachesTheBoardWhereThePlanPutsIt) {
    const EngraveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(c.processType));
    Draw(kLayerColour, {kestrix_test::RectangleCurve(c.centreX - 20, kTableY - 15, c.centreX + 20, kTableY + 15),
                        kestrix_test::Arc({c.centreX, kTableY}, 10, 0, 2 * std::numbers::pi)});
    const auto blocks = Calculate();
    ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const TableAxes axes = Axes();
    ASSERT_NO_FATAL_FAILURE(Datum());
    const auto offset = WorkOffset();
    const ScanPlan plan = PlanOf(blocks, axes, offset);
    ASSERT_GT(plan.lines.size(), 250U);
    const bool grade = c.processType == technics::kTechnicsLaserGradeEngrave;
    for (const char* job : {"first job after Datum", "second job"}) {
        SCOPED_TRACE(job);
        ASSERT_EQ(Start(), 1);
        EXPECT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
        ExpectEngravedAsPlanned(plan, axes, offset, grade);
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EngraveOnBoardTest,
                         testing::Values(EngraveCase{"EngraveNearXZero", technics::kTechnicsLaserEngrave, 25.0},
                                         EngraveCase{"EngraveInTheMiddle", technics::kTechnicsLaserEngrave, 500.0},
                                         EngraveCase{"EngraveNearTheFarSide", technics::kTechnicsLaserEngrave, 975.0},
                                         EngraveCase{"GradeNearXZero", technics::kTechnicsLaserGradeEngrave, 25.0},
                                         EngraveCase{"GradeNearTheFarSide", technics::kTechnicsLaserGradeEngrave,
                                                     975.0}),
                         [](const testing::TestParamInfo<EngraveCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The pen's cuts of the plan: the points of every path between the tool going down (output 8 on)
// and up, on the table in pulses.
std::vector<board_trace::Stretch> PlannedCuts(const std::vector<PlannedBlock>& blocks, double xPulse, double yPulse,
                                              std::array<double, 2> offset) {
    constexpr int kToolOutput = 8;
    std::vector<board_trace::Stretch> cuts;
    bool down = false;
    for (const PlannedBlock& block : blocks) {
        for (const PlannedRecord& record : block.records) {
            if (record.type == 102 && record.code == kToolOutput) {
                down = record.value != 0.0;
                if (down) cuts.emplace_back();
            } else if (record.type == 301 && down && record.value > 0.0) {
                for (const auto& p : record.points)
                    cuts.back().points.push_back({static_cast<std::int32_t>(std::trunc((p[0] + offset[0]) / xPulse)),
                                                  static_cast<std::int32_t>(std::trunc((p[1] + offset[1]) / yPulse))});
            }
        }
    }
    return cuts;
}

// The board's cuts: from each output switched on to the next switched off, where the head stood
// and the end of every motion meanwhile; a motion that ends while the tool is down and started
// before it went down counts as a fault.
std::vector<board_trace::Stretch> BoardCuts(int xAxis, int yAxis, int& switches) {
    std::vector<board_trace::Stretch> cuts;
    bool down = false;
    board_trace::Pulses here{};
    switches = 0;
    for (const auto& record : drv::SimulatedBoard::Trace()) {
        if (record.kind == drv::TraceKind::Output) {
            const bool nowDown = record.arguments.at(0) != 0;
            if (nowDown != down) ++switches;
            if (nowDown && !down) cuts.push_back({{here}});
            down = nowDown;
        } else if (board_trace::IsMotion(record)) {
            here = {record.positions[shipped_job::Slot(xAxis)], record.positions[shipped_job::Slot(yAxis)]};
            if (down) cuts.back().points.push_back(here);
        }
    }
    return cuts;
}

using PenOnBoardTest = shipped_job::ShippedMachineTest;

TEST_F(PenOnBoardTest, TheToolGoesDownBeforeEachCutAndUpAfterIt) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsPenCut));
    Draw(kLayerColour, {kestrix_test::RectangleCurve(480, 285, 520, 315),
                        kestrix_test::Arc({560, 300}, 10, 0, 2 * std::numbers::pi)});
    const auto blocks = Calculate();
    ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const TableAxes axes = Axes();
    ASSERT_NO_FATAL_FAILURE(Datum());
    const auto planned = PlannedCuts(blocks, axes.xPulse, axes.yPulse, WorkOffset());
    ASSERT_EQ(planned.size(), 2U);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    int switches = 0;
    const auto cuts = BoardCuts(axes.x, axes.y, switches);
    ASSERT_EQ(cuts.size(), planned.size());
    EXPECT_EQ(switches, 4);
    const double tolerance = 0.01 / axes.xPulse;
    for (std::size_t n = 0; n < cuts.size(); ++n) {
        SCOPED_TRACE("cut " + std::to_string(n));
        board_trace::ExpectCutAsPlanned(cuts[n], planned[n], tolerance, tolerance);
    }
}

}  // namespace
