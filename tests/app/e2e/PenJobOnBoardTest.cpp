// The pen on the machine as it ships, read on the simulated board: the program on a fresh data
// folder with the shipped settings, a 40 × 30 mm rectangle and an r 10 circle on a pen layer whose
// circle speed table slows the circle, Calculate, Datum, Start. While the tool is down no line runs
// above the speed its cut was planned at, and the rectangle's sides along X and along Y run at
// the layer's speed, also on a table whose X pulse is twice its Y pulse. A pen job whose tool
// reaches no card output stops before any motion, with its message.
//
// The board's speed of a line is read from the vector profile it ran the line with: the board runs
// a trapezoid from the profile's start up to its maximum and down again over the line's length.
#include <gtest/gtest.h>

#include <QComboBox>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "app/machine/dialogs/MotionCardPage.h"
#include "app/technics/processes/TechnicsFactory.h"
#include "tests/app/e2e/ShippedMachineJob.h"

namespace {

using board_trace::Pulses;
using shipped_job::PlannedBlock;
using shipped_job::TableAxes;

constexpr OLE_COLOR kLayerColour = 5;
constexpr double kPenSpeed = 75.0;     // the shipped layer's
constexpr double kCircleSpeed = 40.0;  // the circle speed table's row for radii below 20
// The board's floats and the truncation to whole pulses per second.
constexpr double kSpeedSlack = 1.0001;

// A line the board ran while the tool was down, and the fastest it ran along it (mm/s).
struct ToolDownLine {
    Pulses from{}, to{};
    double speed = 0.0;
    bool AlongX() const { return from[1] == to[1]; }
    bool AlongY() const { return from[0] == to[0]; }
};

// A float word as the board reads it: the exponent as a signed byte in bits 31..24, the sign in
// bit 23, the fraction in bits 22..0 (complemented when negative); 0x80000000 is 0.
double BoardFloatValue(std::int32_t word) {
    const auto bits = static_cast<std::uint32_t>(word);
    if (bits == 0x80000000u) return 0.0;
    const std::uint32_t exponent = ((bits >> 24) + 127) & 0xFF;
    const bool negative = (bits & 0x800000u) != 0;
    const std::uint32_t fraction = (negative ? ~bits : bits) & 0x7FFFFFu;
    return std::bit_cast<float>(exponent << 23 | (negative ? 1u << 31 : 0u) | fraction);
}

// The peak pulse rate of a line `length` pulses long under the profile.
double PeakPulseRate(double start, double maximum, double acceleration, double length) {
    const double vs = std::min(start, maximum);
    if (acceleration <= 0.0 || (maximum * maximum - vs * vs) / acceleration <= length) return maximum;
    return std::sqrt(vs * vs + acceleration * length);
}

// Every line of the board while the pen's tool was down, cut by cut.
std::vector<std::vector<ToolDownLine>> ToolDownLines(const TableAxes& axes) {
    std::vector<std::vector<ToolDownLine>> cuts;
    bool down = false;
    Pulses here{};
    double start = 0.0, maximum = 0.0, acceleration = 0.0;
    for (const auto& record : drv::SimulatedBoard::Trace()) {
        if (record.kind == drv::TraceKind::Output) {
            const bool nowDown = record.arguments.at(0) != 0;
            if (nowDown && !down) cuts.emplace_back();
            down = nowDown;
        } else if (record.kind == drv::TraceKind::Executed &&
                   (record.opcode & ~kmx::kBatchBit) == kmx::kOpSetVectorProfile && record.arguments.size() >= 3) {
            start = BoardFloatValue(record.arguments[0]);
            maximum = BoardFloatValue(record.arguments[1]);
            acceleration = BoardFloatValue(record.arguments[2]);
        } else if (board_trace::IsMotion(record)) {
            const Pulses to{record.positions[shipped_job::Slot(axes.x)], record.positions[shipped_job::Slot(axes.y)]};
            const double dx = to[0] - here[0], dy = to[1] - here[1];
            const double pulses = std::hypot(dx, dy);
            if (down && pulses > 0.0) {
                const double mm = std::hypot(dx * axes.xPulse, dy * axes.yPulse);
                cuts.back().push_back({here, to, PeakPulseRate(start, maximum, acceleration, pulses) * mm / pulses});
            }
            here = to;
        }
    }
    return cuts;
}

// The speed of every cut of the plan: its path records' while the tool is down.
std::vector<double> PlannedCutSpeeds(const std::vector<PlannedBlock>& blocks) {
    std::vector<double> speeds;
    bool down = false;
    for (const PlannedBlock& block : blocks)
        for (const auto& record : block.records) {
            if (record.type == 102 && record.code == shipped_job::kPenToolOutput) {
                down = record.value != 0.0;
                if (down) speeds.push_back(0.0);
            } else if (record.type == 301 && down && record.value > 0.0) {
                speeds.back() = record.value;
            }
        }
    return speeds;
}

double Fastest(const std::vector<ToolDownLine>& lines, const std::function<bool(const ToolDownLine&)>& which) {
    double fastest = 0.0;
    for (const auto& line : lines)
        if (which(line)) fastest = std::max(fastest, line.speed);
    return fastest;
}

class PenJobOnBoardTest : public shipped_job::ShippedMachineTest {
protected:
    // The pen layer's circles below r 20 at the table's speed.
    static void SlowTheCircles() {
        orvane::WriteProfileString("TECHNICS_PENCUT", "PenCutCircleSpeedNum", "1");
        orvane::WriteProfileString("TECHNICS_PENCUT", "PenCutCircleSpeed0_MinR", "0");
        orvane::WriteProfileString("TECHNICS_PENCUT", "PenCutCircleSpeed0_MaxR", "20");
        orvane::WriteProfileString("TECHNICS_PENCUT", "PenCutCircleSpeed0_Speed", std::to_string(kCircleSpeed));
    }

    void DrawTheFigures() {
        Draw(kLayerColour, {kestrix_test::RectangleCurve(480, 285, 520, 315),
                            kestrix_test::Arc({560, 300}, 10, 0, 2 * std::numbers::pi)});
    }
};

struct PulseCase {
    const char* name;
    const char* xPulse;  // the table's X pulse length; Y keeps the shipped 0.00484375
};

class PenSpeedOnBoardTest : public PenJobOnBoardTest, public testing::WithParamInterface<PulseCase> {};

TEST_P(PenSpeedOnBoardTest, TheToolDownRunsAtItsCutsSpeedAlongXAndY) {
    orvane::WriteProfileString("TWOAXIS_0", "OneAxisOnePulseMoveLength", GetParam().xPulse);
    SlowTheCircles();
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsPenCut));
    DrawTheFigures();
    const auto blocks = Calculate();
    ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const TableAxes axes = Axes();
    ASSERT_NE(axes.xPulse, 0.0);
    ASSERT_NO_FATAL_FAILURE(Datum());
    const auto planned = PlannedCutSpeeds(blocks);
    ASSERT_EQ(planned.size(), 2U);
    EXPECT_EQ(std::count(planned.begin(), planned.end(), kPenSpeed), 1);
    EXPECT_EQ(std::count(planned.begin(), planned.end(), kCircleSpeed), 1);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    const auto cuts = ToolDownLines(axes);
    ASSERT_EQ(cuts.size(), planned.size());
    for (std::size_t n = 0; n < cuts.size(); ++n) {
        SCOPED_TRACE("cut at " + std::to_string(planned[n]) + " mm/s");
        ASSERT_FALSE(cuts[n].empty());
        for (const auto& line : cuts[n])
            EXPECT_LE(line.speed, planned[n] * kSpeedSlack)
                << "line " << line.from[0] << "," << line.from[1] << " to " << line.to[0] << "," << line.to[1];
        // Not slower than asked where the cut runs straight along an axis either.
        EXPECT_NEAR(Fastest(cuts[n], [](const ToolDownLine&) { return true; }), planned[n], planned[n] * 0.01);
        if (planned[n] != kPenSpeed) continue;
        EXPECT_NEAR(Fastest(cuts[n], [](const ToolDownLine& l) { return l.AlongX(); }), kPenSpeed, kPenSpeed * 0.01);
        EXPECT_NEAR(Fastest(cuts[n], [](const ToolDownLine& l) { return l.AlongY(); }), kPenSpeed, kPenSpeed * 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, PenSpeedOnBoardTest,
                         testing::Values(PulseCase{"ShippedPulses", "0.00484375"},
                                         PulseCase{"XPulseTwiceY", "0.0096875"}),
                         [](const testing::TestParamInfo<PulseCase>& info) { return std::string(info.param.name); });

struct UnwiringCase {
    const char* name;
    void (*unwire)();
};

class UnwiredToolOnBoardTest : public PenJobOnBoardTest, public testing::WithParamInterface<UnwiringCase> {};

TEST_P(UnwiredToolOnBoardTest, TheJobStopsBeforeAnyMotionWithItsMessage) {
    GetParam().unwire();
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsPenCut));
    DrawTheFigures();
    Calculate();
    ASSERT_EQ(Asked().size(), startUpMessages_) << AskedText(startUpMessages_);
    ASSERT_NO_FATAL_FAILURE(Datum());
    ASSERT_EQ(Start(), 1);
    ASSERT_EQ(Asked().size(), startUpMessages_ + 1) << AskedText(startUpMessages_);
    const std::string text = Asked().back().text.toStdString();
    EXPECT_NE(text.find("Layer " + std::to_string(kLayerColour) + " "), std::string::npos) << text;
    EXPECT_NE(text.find("output 8"), std::string::npos) << text;
    const auto trace = drv::SimulatedBoard::Trace();
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), board_trace::IsMotion), 0);
    EXPECT_EQ(Machine().GetState(), machine::MACHINE_IDLE);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, UnwiredToolOnBoardTest,
    testing::Values(
        // Machine Options: the first card variant, which has no extended outputs.
        UnwiringCase{"FirstCardVariant", [] { orvane::WriteProfileString("Step40Card_0", "CardVer", "LV"); }},
        // Machine Options: another card model and back, which writes the standard output table.
        UnwiringCase{"StandardOutputTable", [] { machine::AssignIoTable(machine::IoTable::kStandard); }}),
    [](const testing::TestParamInfo<UnwiringCase>& info) { return std::string(info.param.name); });

// The same two changes made in Machine Options while the program runs hold from the save: the pen
// job of the same session stops before any motion. The card models chosen on the way, one after
// another, are saved in turn; only another model than the program's card says it waits for the
// next start.
struct SavedModels {
    const char* name;
    std::vector<int> entries;  // Motion-Card entries, each saved
    std::size_t restartNotes;  // messages the saves gave
};

class UnwiredInMachineOptionsTest : public PenJobOnBoardTest, public testing::WithParamInterface<SavedModels> {};

TEST_P(UnwiredInMachineOptionsTest, ThePenJobOfTheSameSessionIsRefused) {
    ASSERT_NO_FATAL_FAILURE(StartTheProgram(technics::kTechnicsPenCut));
    {
        machine::CMotionCardPage page(&Machine(), nullptr, nullptr);
        ASSERT_TRUE(page.Create());
        auto* model = qobject_cast<QComboBox*>(page.GetDlgItem(machine::CMotionCardPage::kMotionCard));
        ASSERT_NE(model, nullptr);
        for (const int entry : GetParam().entries) {
            model->setCurrentIndex(entry);
            page.SavePage();
        }
    }
    ASSERT_EQ(Asked().size(), startUpMessages_ + GetParam().restartNotes) << AskedText(startUpMessages_);
    const std::size_t before = Asked().size();
    DrawTheFigures();
    Calculate();
    ASSERT_NO_FATAL_FAILURE(Datum());
    ASSERT_EQ(Start(), 1);
    ASSERT_EQ(Asked().size(), before + 1) << AskedText(before);
    const std::string text = Asked().back().text.toStdString();
    EXPECT_NE(text.find("output 8"), std::string::npos) << text;
    const auto trace = drv::SimulatedBoard::Trace();
    EXPECT_EQ(std::count_if(trace.begin(), trace.end(), board_trace::IsMotion), 0);
    EXPECT_EQ(Machine().GetState(), machine::MACHINE_IDLE);
}

INSTANTIATE_TEST_SUITE_P(Shipped, UnwiredInMachineOptionsTest,
                         testing::Values(
                             // The first card variant, which has no extended outputs.
                             SavedModels{"FirstCardVariant", {0}, 0},
                             // Another card model and back, which writes the standard output table.
                             SavedModels{"StandardOutputTable", {machine::CMotionCardPage::kLxEntry, 1}, 1}),
                         [](const testing::TestParamInfo<SavedModels>& info) { return std::string(info.param.name); });

}  // namespace
