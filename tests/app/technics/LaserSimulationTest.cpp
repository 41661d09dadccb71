// The replay of output data files that the independent Python writer made (tests/support/g00.py:
// read_replay, read_estimate) on a recording display, and the work-time estimate worked by hand.
#include "app/technics/LaserSimulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "app/shell/program/ProgramSettings.h"
#include "app/technics/hooks/MachineCoordSystems.h"
#include "app/technics/processes/Technics.h"
#include "app/technics/records/OutputDataFile.h"
#include "shell/settings/IniFile.h"
#include "tests/app/technics/RecordingDisplay.h"
#include "tests/app/technics/TechnicsTestSupport.h"
#include "tests/support/TempFolder.h"

namespace technics {
namespace {

namespace fs = std::filesystem;
using technics_test::DrawnLine;
using technics_test::DrawnPoint;
using technics_test::RecordingDisplay;

[[maybe_unused]] testing::Environment* const kQt =
    testing::AddGlobalTestEnvironment(new shell_test::QtApplicationEnvironment);

// The laser-on strokes in magenta, never in the red (0x0000FF) that the selection is drawn in.
constexpr unsigned kOn = 0xFF00FF, kMove = 0xFFFF00, kSwitchedMove = 0xFF8080;

// A machine whose main (and first) system is a two-axis table with a second head.
class TwoHeadMachine : public MachineCoordSystems, public CoordSystemView {
public:
    TwoHeadMachine(double overlap, std::int16_t direction, double handSpeed) : overlap_(overlap) {
        fields_.oneAxisOriginDirector = direction;
        fields_.handFastMoveSpeed = handSpeed;
        SetMachineCoordSystems(this);
    }
    ~TwoHeadMachine() override { SetMachineCoordSystems(nullptr); }
    const CoordSystemView* FindById(std::int32_t id) const override { return id == 0 ? this : nullptr; }
    const CoordSystemView* GetMain() const override { return this; }
    const CoordSystemView* GetAt(std::int32_t index) const override { return index == 0 ? this : nullptr; }
    std::int32_t GetId() const override { return 0; }
    std::int32_t GetType() const override { return kTwoAxisSystem; }
    double GetXPulseLength() const override { return 0.01; }
    double GetYPulseLength() const override { return 0.01; }
    double GetOverlapLength() const override { return overlap_; }
    TwoAxisFields GetTwoAxisFields() const override { return fields_; }

private:
    double overlap_;
    TwoAxisFields fields_;
};

class LaserSimulationTest : public technics_test::TechnicsTest {
protected:
    void SetUp() override {
        TechnicsTest::SetUp();
        simulation_.LoadSettings();
        simulation_.SetStepDelay(0);
        display_ = com::MakeObject<RecordingDisplay>();
        simulation_.SetDisplay(display_.Get());
    }
    // The fixture as the work's output data file, with its settings twin beside it.
    void Use(const char* fixture) {
        fs::copy_file(testing_support::SourceTestData() / "technics" / (std::string(fixture) + ".g00"), Work(),
                      fs::copy_options::overwrite_existing);
        simulation_.SetFileName(Work().string());
    }
    fs::path Work() const { return DataFolder() / "WORK.G00"; }
    fs::path Twin() const { return DataFolder() / "WORK.ini"; }
    // Only these layers of the replay fixture are to be output.
    void ShowLayers(std::set<int> shown) {
        for (int layer : {1, 2, 3, 4}) {
            shell::WriteIniString(Twin(), LayerSectionOf(layer), kTechnicsNeedOutputKey,
                                  shown.count(layer) ? "1" : "0");
        }
    }

    LaserSimulation simulation_;
    com::ComPtr<RecordingDisplay> display_;
};

// Each case replays some layers of the fixture from a pen at the copy offset; the lines are the
// path's pieces between step points (every 5 of travel, counted on across strokes) and vertices.
TEST_F(LaserSimulationTest, ReplayDrawsThePathsPiecesAndPoints) {
    struct Case {
        const char* name;
        std::set<int> layers;
        double dx, dy, penX, penY;
        std::vector<DrawnLine> lines;
        std::vector<DrawnPoint> points;
    } cases[] = {
        {"paths plus the copy offset; the move in the move colour",
         {1},
         100,
         200,
         100,
         200,
         {{100, 200, 103, 204, kMove},
          {103, 204, 103, 209, kOn},
          {103, 209, 103, 212, kOn},
          {103, 212, 105, 212, kOn},
          {105, 212, 110, 212, kOn}},
         {}},
        // After the colour command the move colour is switched; a gap for the value 0, grey for a
        // negative value; the scan move draws nothing; a 3-D path keeps an unset coordinate and
        // marks the point whose x was kept.
        {"scan line, scan move, point and 3-D path",
         {2},
         0,
         0,
         0,
         0,
         {{30, 20, 80, 20, kOn},
          {80, 20, 90, 20, kOn},
          {90, 20, 110, 20, 0x373737},
          {50, 30, 50, 35, kOn},
          {50, 35, 50, 40, kOn},
          {50, 40, 50, 45, kOn},
          {50, 45, 50, 50, kOn},
          {50, 50, 55, 50, kSwitchedMove},
          {55, 50, 60, 50, kSwitchedMove},
          {60, 50, 60, 55, kSwitchedMove},
          {60, 55, 60, 60, kSwitchedMove}},
         {{50, 50, kOn}, {60, 60, kOn}}},
        {"a vertex list less its pen offset", {4}, 0, 0, 0, 300, {{0, 300, 0, 305, kOn}, {0, 305, 0, 310, kOn}}, {}},
    };
    Use("read_replay");
    for (const Case& c : cases) {
        display_->lines.clear(), display_->points.clear();
        ShowLayers(c.layers);
        simulation_.SetRunOrigin(c.dx, c.dy, c.penX, c.penY);
        EXPECT_EQ(simulation_.Run(), 1) << c.name;
        EXPECT_EQ(display_->lines, c.lines) << c.name;
        EXPECT_EQ(display_->points, c.points) << c.name;
        EXPECT_TRUE(display_->Settled()) << c.name;
        EXPECT_EQ(simulation_.RunFlag(), 0);
    }
    EXPECT_TRUE(Asked().empty());
}

// The layers (0: the list without one) whose own path has a piece among the lines.
std::set<int> LayersDrawn(const std::vector<DrawnLine>& lines) {
    struct Path {
        int layer;
        double xMin, yMin, xMax, yMax;
    } const paths[] = {
        {1, 3, 4, 3, 12}, {2, 30, 20, 110, 20}, {3, 0, 100, 10, 100}, {0, 0, 200, 10, 200}, {4, 0, 300, 0, 310}};
    std::set<int> layers;
    for (const DrawnLine& line : lines) {
        for (const Path& path : paths) {
            const auto on = [&](double x, double y) {
                return x >= path.xMin && x <= path.xMax && y >= path.yMin && y <= path.yMax;
            };
            if (on(line.x0, line.y0) && on(line.x1, line.y1)) layers.insert(path.layer);
        }
    }
    return layers;
}

// Which lists a run replays: those of each split block in turn whose layer is to be output; a
// list without a layer never.
TEST_F(LaserSimulationTest, BlocksAndLayerSettingsChooseTheLists) {
    struct Case {
        const char* splitBlocks;
        std::set<int> shown;
        std::set<int> drawn;
    } cases[] = {
        {"0", {1, 2, 3, 4}, {1, 2, 4}},
        {"3", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"3", {1, 3}, {1, 3}},
        // A damaged twin's count: the blocks the file holds, replayed at once (the count was once
        // read boundary by boundary, two billion reads of the twin).
        {"2147483647", {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"1", {1, 2, 3, 4}, {}},
        {"-7", {1, 2, 3, 4}, {}},
    };
    Use("read_replay");
    for (const Case& c : cases) {
        display_->lines.clear();
        shell::WriteIniString(Twin(), "Technics_Laser_Data", "SPLITBLOCK_NUMBER", c.splitBlocks);
        for (int i = 0; i < 3; ++i) {
            shell::WriteIniDouble(Twin(), "Technics_Laser_Data", "SPLITBLOCK_NUMBER_" + std::to_string(i), 50.0 * i);
        }
        ShowLayers(c.shown);
        simulation_.SetRunOrigin(0, 0, 0, 0);
        EXPECT_EQ(simulation_.Run(), 1);
        EXPECT_EQ(LayersDrawn(display_->lines), c.drawn) << c.splitBlocks;
    }
}

TEST_F(LaserSimulationTest, AStopMidStrokeLeavesThePenAtTheLastStepPoint) {
    Use("read_replay");
    ShowLayers({1});
    display_->onLine = [this] {
        if (display_->lines.size() == 2) simulation_.RequestStop();
    };
    simulation_.SetRunOrigin(0, 0, 0, 0);
    EXPECT_EQ(simulation_.Run(), 0);
    EXPECT_EQ(display_->lines.size(), 2u);
    double x = 0, y = 0;
    simulation_.GetPosition(x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(3.0, 9.0));
    EXPECT_EQ(simulation_.RunFlag(), 0);
    EXPECT_TRUE(display_->Settled());
}

// A stroke to a damaged file's or twin's far coordinate stepped on for ever (no finite length) or
// for hours; it takes at most the most steps, or one piece, and ends where it was going.
TEST_F(LaserSimulationTest, AStrokeOfNoTableEndsInBoundedSteps) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x1, y1;
        std::size_t mostLines;
    } cases[] = {{0.0, -4e6, 100001}, {1e300, 0.0, 100001}, {inf, 1.0, 1}, {std::nan(""), 1.0, 1}, {12.0, 0.0, 3}};
    for (const Case& c : cases) {
        display_->lines.clear();
        simulation_.SetRunOrigin(0, 0, 0, 0);
        simulation_.DrawSegment(0, 0, c.x1, c.y1, kOn, kPathStep, 0.0);
        ASSERT_LE(display_->lines.size(), c.mostLines) << c.x1 << " " << c.y1;
        ASSERT_FALSE(display_->lines.empty());
        double x = 0, y = 0;
        simulation_.GetPosition(x, y);
        EXPECT_TRUE(x == c.x1 || (std::isnan(x) && std::isnan(c.x1))) << c.x1;
        EXPECT_EQ(y, c.y1);
        EXPECT_TRUE(display_->Settled());
    }
}

// The second head's shadow: every piece a second time, shifted along X against the direction.
TEST_F(LaserSimulationTest, ASecondHeadDrawsEveryPieceTwice) {
    Use("read_replay");
    ShowLayers({4});
    for (std::int16_t direction : {1, -1}) {
        const TwoHeadMachine machine(100.0, direction, 0.0);
        display_->lines.clear();
        simulation_.SetRunOrigin(0, 0, 0, 300);
        EXPECT_EQ(simulation_.Run(), 1);
        const double shift = direction == 1 ? -100 : 100;
        EXPECT_EQ(display_->lines, (std::vector<DrawnLine>{{0, 300, 0, 305, kOn},
                                                           {shift, 300, shift, 305, kOn},
                                                           {0, 305, 0, 310, kOn},
                                                           {shift, 305, shift, 310, kOn}}))
            << direction;
        EXPECT_EQ(simulation_.ShadowOffset(), -shift);
    }
}

TEST_F(LaserSimulationTest, FilesThatCannotBeReplayed) {
    // Another application's file: one message, nothing drawn.
    OutputDataWriter engrave("Engrave");
    ASSERT_TRUE(engrave.Create(Work().string()));
    ASSERT_TRUE(engrave.Close());
    simulation_.SetFileName(Work().string());
    EXPECT_EQ(simulation_.Run(), 0);
    EXPECT_EQ(simulation_.EstimateWorkTime(), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Invalid file type.", "Invalid file type."}));
    // A missing file: no message.
    simulation_.SetFileName((DataFolder() / "NONE.G00").string());
    EXPECT_EQ(simulation_.Run(), 0);
    EXPECT_EQ(simulation_.EstimateWorkTime(), 0);
    EXPECT_EQ(Messages().size(), 2u);
    EXPECT_TRUE(display_->lines.empty());
    EXPECT_EQ(simulation_.RunFlag(), 0);
    // No display: nothing to draw, nothing refused.
    simulation_.SetDisplay(nullptr);
    EXPECT_EQ(simulation_.Run(), 1);
}

// read_estimate from the pen (0, 0): a cut of 50 at 10, a move of 60 at the hand speed, a scan of
// 200 at 100, 1.5 s of points, and a cut of 10 at speed 0 (its time cannot be known). The time of
// all copies is rounded to the nearest second once: a copy's half second is not lost per copy.
TEST_F(LaserSimulationTest, EstimateSumsLengthsOverSpeedTimesScale) {
    struct Case {
        const char* name;
        double handSpeed;
        std::vector<SpeedScaleRow> rows;
        std::int32_t copies;
        std::int32_t seconds;
        const char* box;
    } cases[] = {
        {"no machine: the move has no speed",
         -1,
         {},
         1,
         9,
         "Estimate work time:00:00:09\r\nSpace-Move Lengths:60.00\r\nCut-Move Lengths:60.00\r\n"
         "Engrave Scan-Move Lengths:200.00"},
        {"no row matches: factor 1", 30, {{500, 600, 9}}, 1, 11, nullptr},
        // 8.5 s a copy: 17 s for two, where two copies of 8 whole seconds made 16.
        {"copies multiply the time before it is rounded",
         -1,
         {},
         2,
         17,
         "Estimate work time:00:00:17\r\nSpace-Move Lengths:120.00\r\nCut-Move Lengths:120.00\r\n"
         "Engrave Scan-Move Lengths:400.00"},
        // 10 and 30 in the first row (x2), 100 in the last two (the last wins, x0.5).
        {"rows, the last match winning; copies multiply the box only",
         30,
         {{0, 50, 2}, {90, 200, 4}, {100, 150, 0.5}},
         3,
         27,
         "Estimate work time:00:00:27\r\nSpace-Move Lengths:180.00\r\nCut-Move Lengths:180.00\r\n"
         "Engrave Scan-Move Lengths:600.00"},
    };
    Use("read_estimate");
    for (const Case& c : cases) {
        std::unique_ptr<TwoHeadMachine> machine;
        if (c.handSpeed >= 0) machine = std::make_unique<TwoHeadMachine>(0.0, 1, c.handSpeed);
        orvane::WriteProfileInt("LaserSimulateSpeedScale", "SimulateSpeedScaleNumber",
                                static_cast<std::int32_t>(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const std::string row = "SimulateSpeed" + std::to_string(i);
            orvane::WriteProfileDouble("LaserSimulateSpeedScale", row + "_Min", c.rows[i].min);
            orvane::WriteProfileDouble("LaserSimulateSpeedScale", row + "_Max", c.rows[i].max);
            orvane::WriteProfileDouble("LaserSimulateSpeedScale", row + "_Scale", c.rows[i].scale);
        }
        simulation_.LoadSettings();
        simulation_.SetArrayCopies(c.copies);
        simulation_.SetRunOrigin(0, 0, 0, 0);
        const size_t before = Asked().size();
        EXPECT_EQ(simulation_.EstimateWorkTime(), c.seconds) << c.name;
        ASSERT_EQ(Asked().size(), before + 1) << c.name;
        EXPECT_EQ(Asked().back().caption.toStdString(), "Laser output");
        if (c.box) {
            EXPECT_EQ(Asked().back().text.toStdString(), c.box) << c.name;
        }
    }
    EXPECT_TRUE(display_->lines.empty());
}

}  // namespace
}  // namespace technics
