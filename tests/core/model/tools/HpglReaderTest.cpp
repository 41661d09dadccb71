// HPGL plotter files read into straight outlines; the drawn segments are checked against hp2xx.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <sstream>

#include "core/model/tools/HpglReader.h"
#include "tests/core/model/tools/ImportTestSupport.h"
#include "tests/support/Hp2xx.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace import_test;
using namespace std::string_literals;

// Holds plotter texts with the pen runs they must give, and runs them through two suites. The
// first compares the reader's runs with the expected points; the second feeds the same texts to
// hp2xx, where that is installed, and compares segment by segment after moving ours to the origin.
// The flag marks cases left out of the second suite. Further tests compare the overall extent with
// hp2xx and check the reasons given for damaged or missing files.
struct HpglCase {
    const char* name;
    std::string text;
    std::vector<Points> runs;  // millimetres
    bool oracle = true;        // hp2xx draws the same segments
};

std::string PrintCaseName(const testing::TestParamInfo<HpglCase>& info) { return info.param.name; }
void PrintTo(const HpglCase& c, std::ostream* out) { *out << c.name; }

// Coordinates are divided by 40 to get millimetres. In RelativePairs the pen starts at 100,100, or
// 2.5 mm, and the steps 40,0 and 0,40 lead to 3.5,2.5 and 3.5,3.5. A sign also starts a new
// number, so PD40-40 80 0 holds the pairs 40,-40 and 80,0. IN ends a run but keeps the position:
// the next run starts at (1, 0), where the last one stopped.
const std::vector<HpglCase>& HpglCases() {
    // Built once and handed out by reference, so both suites draw on the same vector.
    static const std::vector<HpglCase> cases = {
        {"EveryPairOfOneCommand", "IN;SP1;PU0,0;PD4000,0,4000,4000;PU;", {{{0, 0}, {100, 0}, {100, 100}}}},
        {"OnePairACommand", "IN;SP1;PU0,0;PD4000,0;PD4000,4000;PU;", {{{0, 0}, {100, 0}, {100, 100}}}},
        {"AbsolutePairsWithThePenDown", "PU0,0;PD;PA40,0,40,40,0,40;PU;", {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}},
        {"LowerCaseCommands", "in;sp1;pu0,0;pd40,0,40,40;pu;", {{{0, 0}, {1, 0}, {1, 1}}}},
        {"RelativePairs", "PU100,100;PR;PD40,0,0,40;PA;PU;", {{{2.5, 2.5}, {3.5, 2.5}, {3.5, 3.5}}}},
        {"RelativeMoveWithThePenUp", "PU40,40;PR40,0;PD40,40;PU;", {{{2, 1}, {3, 2}}}},
        {"OneCommandALine", "PU0,0\nPD10,10\nPD20,20\n", {{{0, 0}, {0.25, 0.25}, {0.5, 0.5}}}},
        {"SeveralCommandsOnALine", "PU0,0;\r\nPD10,10;PD20,20;\r\n", {{{0, 0}, {0.25, 0.25}, {0.5, 0.5}}}},
        {"CommandsWithoutSemicolons", "PU0,0PD40,0,40,40PU", {{{0, 0}, {1, 0}, {1, 1}}}},
        {"CoordinatesWrappedOverLines", "PU0,0;PD40,0,\n40,40;PU;", {{{0, 0}, {1, 0}, {1, 1}}}},
        {"BlankAndSignSeparators", "PU0 0;PD40-40 80 0;PU;", {{{0, 0}, {1, -1}, {2, 0}}}},
        {"TwoRuns", "PU0,0;PD40,0;PU80,40;PD120,0;PU;", {{{0, 0}, {1, 0}}, {{2, 1}, {3, 0}}}},
        {"FinalRunWithoutPenUp", "PU0,0;PD40,0,40,40", {{{0, 0}, {1, 0}, {1, 1}}}},
        {"SinglePointRunsAreDropped", "PU0,0;PD;PU;PU40,40;PD40,40;PU;PD;", {}, false},
        {"LabelsArePassedOver", "PU0,0;LBPD99;PU\x03;PD40,0,40,40;PU;", {{{0, 0}, {1, 0}, {1, 1}}}, false},
        {"QuotedCommentsArePassedOver", "PU0,0;CO\"PD4000,4000;\";PD40,0;PU;", {{{0, 0}, {1, 0}}}, false},
        {"InitialiseLiftsThePen", "PU0,0;PD40,0;IN;PD80,40;PU;", {{{0, 0}, {1, 0}}, {{1, 0}, {2, 1}}}, false},
        // DT followed by a break chooses no terminator of its own: the label ends at ETX.
        {"LabelTerminatorIsNoLineBreak", "DT\nLBPD99\n;PU\x03;PU0,0;PD40,40;PU;", {{{0, 0}, {1, 1}}}, false},
        {"EscapeSequencesArePassedOver", "\x1b%-1BIN;PU0,0;PD40,40;PU;\x1b.(", {{{0, 0}, {1, 1}}}, false},
        {"OtherCommandsAreIgnored", "IN;SP1;VS10;PU0,0;CI100;PD40,40;PU;SP0;", {{{0, 0}, {1, 1}}}, false},
        {"EmptyFile", "", {}, false},
    };
    return cases;
}

class HpglReaderTest : public testing::TestWithParam<HpglCase> {
protected:
    testing_support::TempFolder folder_;
};

TEST_P(HpglReaderTest, DrawsThePenRuns) {
    const auto file = folder_ / "drawing.plt";
    WriteText(file, GetParam().text);
    const ux::DrawingRead read = ux::ReadPltFile(file);
    ASSERT_TRUE(read.Succeeded()) << *read.failure;
    // Compares the number of runs as well as their points: a case with an empty list demands that
    // nothing is drawn.
    ExpectRunsNear(StraightRuns(read), GetParam().runs);
}

// Takes in the cases not meant for hp2xx too, since the expected points hold for the reader in any
// event.
INSTANTIATE_TEST_SUITE_P(Files, HpglReaderTest, testing::ValuesIn(HpglCases()), PrintCaseName);

// --- hp2xx as an independent reader

using testing_support::HasHp2xx;
using testing_support::Hp2xxSegments;
using testing_support::RunCommand;
using Segment = testing_support::Hp2xxSegment;

// Our segments moved so that the lower left corner of all of them is the origin.
std::vector<Segment> SegmentsFromOrigin(const std::vector<Points>& runs) {
    // Both minima have to be known over all runs before a segment is built, or the runs would
    // shift against each other. Without points they stay infinite, but then no segment uses them.
    double xMin = INFINITY;
    double yMin = INFINITY;
    for (const Points& run : runs)
        for (const ux::MapPoint& point : run) {
            xMin = std::min(xMin, point.x);
            yMin = std::min(yMin, point.y);
        }
    std::vector<Segment> segments;
    // A run of n points gives n - 1 segments. Writing i + 1 < size() instead of subtracting keeps
    // an empty run from wrapping. In BlankAndSignSeparators the lowest y is -1, so the first
    // segment becomes (0, 1) to (1, 0).
    for (const Points& run : runs)
        for (std::size_t i = 0; i + 1 < run.size(); ++i)
            segments.push_back({{run[i].x - xMin, run[i].y - yMin}, {run[i + 1].x - xMin, run[i + 1].y - yMin}});
    return segments;
}

// Takes over the folder and the parameter type but is a suite of its own, because it runs on fewer
// cases.
class HpglOracleTest : public HpglReaderTest {};

TEST_P(HpglOracleTest, DrawsTheSegmentsHp2xxDraws) {
    // Skips instead of failing, so the suite also runs on machines without the program.
    if (!HasHp2xx()) GTEST_SKIP() << "hp2xx is not installed";
    const auto file = folder_ / "drawing.plt";
    WriteText(file, GetParam().text);
    const ux::DrawingRead read = ux::ReadPltFile(file);
    ASSERT_TRUE(read.Succeeded()) << *read.failure;
    const auto expected = Hp2xxSegments(file);
    ASSERT_TRUE(expected.has_value()) << "hp2xx failed";
    // hp2xx places the drawing's lower left corner at the origin, so ours is moved there before
    // comparing.
    const auto actual = SegmentsFromOrigin(StraightRuns(read));
    // Equal counts are required before the loop, which indexes both lists with the same i. Order
    // and direction of the segments have to agree as well.
    ASSERT_EQ(actual.size(), expected->size());
    // hp2xx prints coordinates to about three places.
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].from.x, (*expected)[i].from.x, 1e-3) << "segment " << i;
        EXPECT_NEAR(actual[i].from.y, (*expected)[i].from.y, 1e-3) << "segment " << i;
        EXPECT_NEAR(actual[i].to.x, (*expected)[i].to.x, 1e-3) << "segment " << i;
        EXPECT_NEAR(actual[i].to.y, (*expected)[i].to.y, 1e-3) << "segment " << i;
    }
}

std::vector<HpglCase> OracleCases() {
    std::vector<HpglCase> cases;
    // The two calls give iterators into one and the same vector only because HpglCases returns a
    // reference to a static.
    std::copy_if(HpglCases().begin(), HpglCases().end(), std::back_inserter(cases),
                 [](const HpglCase& c) { return c.oracle; });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, HpglOracleTest, testing::ValuesIn(OracleCases()), PrintCaseName);

// The drawing of the plain example spans 100 mm both ways, for hp2xx as for the reader.
TEST(HpglExtentTest, Hp2xxGivesTheSameHundredMillimetreExtent) {
    if (!HasHp2xx()) GTEST_SKIP() << "hp2xx is not installed";
    testing_support::TempFolder folder;
    const auto file = folder / "square.plt";
    WriteText(file, "IN;SP1;PU0,0;PD4000,0,4000,4000;PU;");
    // The drawing arrives on standard output. Error output is thrown away so that it cannot mix
    // with the text parsed below.
    const auto dxf = RunCommand("hp2xx -q -t -m dxf -f - '" + file.string() + "' </dev/null 2>/dev/null");
    ASSERT_TRUE(dxf.has_value());
    // "$EXTMAX" is followed by the group codes 10 and 20 and their values, a line each.
    std::istringstream lines(*dxf);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    const auto at = std::find(all.begin(), all.end(), "$EXTMAX");
    // Makes sure that the four lines after the marker exist before at + 2 and at + 4 are read.
    ASSERT_TRUE(at != all.end() && all.end() - at > 4);
    // The drawing starts at 0,0, so its upper corner is also its width and height.
    const double width = std::stod(*(at + 2));
    const double height = std::stod(*(at + 4));
    EXPECT_DOUBLE_EQ(width, 100.0);
    EXPECT_DOUBLE_EQ(height, 100.0);

    const ux::DrawingRead read = ux::ReadPltFile(file);
    ASSERT_TRUE(read.Succeeded());
    const auto runs = StraightRuns(read);
    ASSERT_EQ(runs.size(), 1u);
    // The results are iterators into runs[0], so runs must stay alive and unchanged until the last
    // comparison. x and y are searched separately, as their extremes can lie at different points.
    const auto [xMin, xMax] =
        std::minmax_element(runs[0].begin(), runs[0].end(), [](auto a, auto b) { return a.x < b.x; });
    const auto [yMin, yMax] =
        std::minmax_element(runs[0].begin(), runs[0].end(), [](auto a, auto b) { return a.y < b.y; });
    EXPECT_DOUBLE_EQ(xMax->x - xMin->x, width);
    EXPECT_DOUBLE_EQ(yMax->y - yMin->y, height);
}

// --- files that are no readable plotter text

struct DamagedCase {
    const char* name;
    std::string text;
    // A part of the expected message, not the whole of it.
    std::string reason;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class HpglDamagedTest : public testing::TestWithParam<DamagedCase> {};

TEST_P(HpglDamagedTest, FailsWithAReason) {
    testing_support::TempFolder folder;
    const auto file = folder / "damaged.plt";
    WriteText(file, GetParam().text);
    const ux::DrawingRead read = ux::ReadPltFile(file);
    ASSERT_FALSE(read.Succeeded());
    EXPECT_NE(read.failure->find(GetParam().reason), std::string::npos) << *read.failure;
    // Besides the reason, the message has to name the file.
    EXPECT_NE(read.failure->find(file.string()), std::string::npos) << *read.failure;
}

// The s suffix keeps the zero byte in the text. Without it the string would stop there and leave
// PU0,0;PD40,40; which reads without failure. In the case with a break, CR and LF turn into one
// blank each, hence two blanks in the expected message.
INSTANTIATE_TEST_SUITE_P(
    Files, HpglDamagedTest,
    testing::Values(DamagedCase{"CoordinateThatIsNoNumber", "PU0,0;PD40,#0;PU;", "not numbers"},
                    DamagedCase{"NumberCutOffAtADot", "PU0,0;PD40,..5;PU;", "not numbers"},
                    DamagedCase{"UnpairedCoordinate", "PU0,0;PD40,0,40;PU;", "unpaired"},
                    // The message shows a line break inside the coordinates as a blank.
                    DamagedCase{"NoNumberAfterABreak", "PU0,0;PD40,\r\n#0;PU;", "not numbers: \"40,  #0\""},
                    DamagedCase{"BinaryBytes", "PU0,0;PD40,40;\0\x01\x02\x05PU;"s, "control characters"}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// Only the folder exists, so this is the failure to open and not one of content.
TEST(HpglReaderFileTest, AFileThatCannotBeReadFails) {
    testing_support::TempFolder folder;
    const ux::DrawingRead read = ux::ReadPltFile(folder / "missing.plt");
    ASSERT_FALSE(read.Succeeded());
    EXPECT_NE(read.failure->find("cannot be opened or read"), std::string::npos);
}

}  // namespace
