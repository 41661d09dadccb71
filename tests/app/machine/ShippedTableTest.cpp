// The machine the program ships (its default settings, as a fresh data folder takes them) on the
// PCI card over the controller library and the simulated board that those settings shape: the
// head starts in the middle of the 1000 x 600 mm table, the datum searches find the home switches
// at the datum corner (X 0, Y 600, 2 mm beyond the table) at the datum speed, and a jog past the
// table's end before the datum stops at the limit switch there, with its message.
// Labelled threads with the other board tests of its program.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/machine/SimulatedTable.h"
#include "app/machine/cards/Step40Family.h"
#include "app/machine/coords/TwoAxisCoordSystem.h"
#include "app/shell/program/ProgramSettings.h"
#include "platform/win/DataFolder.h"
#include "tests/app/machine/BoardTestSupport.h"

namespace machine {
namespace {

// The board numbers the axes 2..4: the table's X and Y are its axes 2 and 3.
constexpr int kShippedXAxis = 2, kShippedYAxis = 3;
// The shipped datum speed, mm/s.
constexpr double kDatumSpeed = 60.0;

bool IsHomeSearch(const drv::TraceRecord& record) { return ((record.opcode >> 8) & 0xBF) == 0x02; }

class ShippedTableTest : public machine_test::BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        RegisterCoordSystemCreator(TwoAxisCoordSystem::kTypeName, TwoAxisCoordSystem::Make);
        std::filesystem::remove(SettingsFile());
        ASSERT_TRUE(orvane::SeedSettingsFromDefaults(win::ProgramFolder()));
    }
    void Start() {
        StartMachineWith([&](drv::BoardOptions& options) {
            const auto shaped = WithTableSwitches(machine_, options);
            ASSERT_TRUE(shaped);
            options = *shaped;
        });
        machine_.CoordSystems().StartAll();
    }
    TwoAxisCoordSystem& Table() { return dynamic_cast<TwoAxisCoordSystem&>(*machine_.CoordSystems().At(0)); }
    // Millimetres of a board axis's travel between two of its positions.
    double Millimetres(int boardAxis, std::int32_t from, std::int32_t to) {
        const double pulse = boardAxis == kShippedXAxis ? Table().GetXPulseLength() : Table().GetYPulseLength();
        return (static_cast<double>(to) - from) * pulse;
    }
};

TEST_F(ShippedTableTest, TheDatumFindsTheSwitchesAtTheTableCornerAtTheDatumSpeed) {
    Start();
    EXPECT_EQ(Table().GoHome(0), 1);
    EXPECT_EQ(Table().IsHomed(), 1);
    AxisPoint head{};
    Table().GetPosition(head);
    EXPECT_NEAR(head[0], 0.0, 0.01);
    EXPECT_NEAR(head[1], 600.0, 0.01);

    // Y first, from the middle of the table up to 2 mm beyond its far end; then X down past 0.
    std::vector<drv::TraceRecord> searches;
    for (const auto& motion : Motions())
        if (IsHomeSearch(motion)) searches.push_back(motion);
    ASSERT_EQ(searches.size(), 2u);
    const struct {
        int boardAxis;
        double travel;  // mm
    } expected[] = {{kShippedYAxis, 302.0}, {kShippedXAxis, -502.0}};
    for (std::size_t n = 0; n < searches.size(); ++n) {
        SCOPED_TRACE(n);
        const auto& search = searches[n];
        ASSERT_FALSE(search.arguments.empty());
        EXPECT_EQ(search.arguments[0], expected[n].boardAxis);
        EXPECT_FALSE(search.cutShort);
        const int slot = expected[n].boardAxis - 2;
        EXPECT_NEAR(Millimetres(expected[n].boardAxis, step40::kHomeSearchStart, search.positions[slot]),
                    expected[n].travel, 0.01);
        // No faster than the datum speed allows; a busy board's thread may only be late.
        const double seconds = (search.endTime - search.boardTime) / 1000.0;
        const double planned = std::fabs(expected[n].travel) / kDatumSpeed;
        EXPECT_GE(seconds, planned * 0.99);
        EXPECT_LE(seconds, planned * 2.0);
    }
    EXPECT_TRUE(Messages().empty());
}

// Before the datum nothing clamps a jog to the table: the limit switch at the end stops it, which
// the operator is told, and the head comes back from there as far as it is sent.
TEST_F(ShippedTableTest, AJogPastTheTableEndStopsAtItsLimitSwitch) {
    Start();
    const std::int32_t before = Table().GetYPulses();
    ASSERT_EQ(Table().JogAxis2Plus(0, 400.0), 1);
    ASSERT_EQ(Table().JogAxis2Minus(0, 100.0), 1);
    const auto jogs = Motions();
    ASSERT_EQ(jogs.size(), 2u);
    const int y = kShippedYAxis - 2;
    // From the middle of the table to the switch 2 mm beyond its far end, and back.
    EXPECT_TRUE(jogs[0].cutShort);
    EXPECT_NEAR(Millimetres(kShippedYAxis, before, jogs[0].positions[y]), 302.0, 0.01);
    EXPECT_FALSE(jogs[1].cutShort);
    EXPECT_NEAR(Millimetres(kShippedYAxis, jogs[0].positions[y], jogs[1].positions[y]), -100.0, 0.01);
    EXPECT_EQ(Messages(), std::vector<std::string>{"A limit switch stopped the machine before a move was complete: the "
                                                   "work is stopped. Run Datum before the next work."});
}

// The program's board: while the head moves the library polls the board's status again and again,
// and a trace that kept every poll would grow for as long as the program runs. Only a run that
// asks for the trace (a test that reads what the board did) keeps anything.
struct TraceCase {
    const char* name;
    const char* variable;  // ORVANE_BOARD_TRACE, or unset
    bool kept;
};

class ProgramBoardTest : public ShippedTableTest, public testing::WithParamInterface<TraceCase> {
protected:
    void TearDown() override {
        unsetenv(kBoardTraceVariable);
        ShippedTableTest::TearDown();
    }
};

TEST_P(ProgramBoardTest, KeepsTheStatusPollsOnlyWhenAsked) {
    if (GetParam().variable)
        setenv(kBoardTraceVariable, GetParam().variable, 1);
    else
        unsetenv(kBoardTraceVariable);
    StartMachineWith([&](drv::BoardOptions& options) { options = ProgramBoardOptions(machine_, options); });
    machine_.CoordSystems().StartAll();
    drv::SimulatedBoard::ClearTrace();
    // Jogs up and down the table: the library polls the board's status while each runs.
    constexpr int kJogs = 10;
    for (int n = 0; n < kJogs; n += 2) {
        ASSERT_EQ(Table().JogAxis2Minus(0, 20.0), 1);
        ASSERT_EQ(Table().JogAxis2Plus(0, 20.0), 1);
    }
    const auto trace = drv::SimulatedBoard::Trace();
    const auto polls = std::count_if(trace.begin(), trace.end(), [](const drv::TraceRecord& record) {
        return record.kind == drv::TraceKind::Query;
    });
    if (GetParam().kept)
        EXPECT_GE(polls, kJogs);
    else
        EXPECT_EQ(trace.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Environment, ProgramBoardTest,
                         testing::Values(TraceCase{"Unset", nullptr, false}, TraceCase{"Empty", "", false},
                                         TraceCase{"Zero", "0", false}, TraceCase{"One", "1", true}),
                         [](const testing::TestParamInfo<TraceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace machine
