// The data check on core curves, with small hand-worked drawings; each case runs in a fresh data
// folder, so the settings file starts empty.
#include "commands/base/DataChecker.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/LibrarySettings.h"
#include "platform/win/Profile.h"
#include "shell/progress/CProcessingDlg.h"
#include "tests/commands/base/DrawingFixture.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// Reads the file itself, not through a DataChecker, so the test sees what is really stored. The
// default "?" marks a key that nobody has written.
std::string Setting(const char* key) {
    return win::GetPrivateProfileString("DataCheck", key, "?", LibrarySettings().SettingsFilePath());
}

// "overlap" stands for 3, "selfinter" for 12, and "close" with "intersection" for 48, so all of
// them on give 63. The values "2" and "7" show that a number other than 0 just switches its check
// on.
TEST(DataCheckerSettings, ChooseTheChecksAndAreWrittenBackWithTheirDefaults) {
    const struct {
        std::vector<std::pair<const char*, const char*>> settings;
        LONG flags;
    } cases[] = {
        {{}, 0},
        {{{"close", "1"}, {"intersection", "1"}}, 48},
        {{{"overlap", "2"}}, 3},
        {{{"selfinter", "1"}, {"close", "0"}}, 12},
        {{{"overlap", "1"}, {"selfinter", "1"}, {"close", "1"}, {"intersection", "7"}}, 63},
    };
    for (const auto& c : cases) {
        // The cases share one settings file, so the keys go back to "0" first. Without this the
        // third case would still have "close" and "intersection" from the second and give 51, not
        // 3.
        for (const char* key : {"overlap", "selfinter", "close", "intersection"})
            LibrarySettings().WriteProfileString("DataCheck", key, "0");
        for (const auto& [key, value] : c.settings) LibrarySettings().WriteProfileString("DataCheck", key, value);
        EXPECT_EQ(DataChecker().CheckFlags(), c.flags) << testing::PrintToString(c.settings);
    }
    // The loop never writes the tolerances, so a value other than "?" here must have come from the
    // checkers made in it.
    EXPECT_EQ(Setting("overlaptol"), "0.000001");
    EXPECT_EQ(Setting("lineinterTol"), "0");
    DataChecker checker;
    EXPECT_EQ(checker.OverlapTolerance(), 1e-6);
    EXPECT_EQ(checker.IntersectionTolerance(), 0.0);
    EXPECT_EQ(checker.ProgressText(), *KestrixResources().FindString(kCheckingDataText, 1033));
}

// Holds an application and a checker tied to it, because Run reports nothing without one. The
// checker is declared last and so is destroyed before the application pointer is released.
class Checking : public testing::Test {
protected:
    void SetUp() override { checker_.SetApplication(app_.Get()); }
    void TearDown() override {
        VARIANT_BOOL done = VARIANT_FALSE;
        app_->ExitInstance(&done);
    }

    // Replaces the checker's flags for this run. What was added stays in the checker, so a test
    // can run again with other flags until it calls Clear.
    IdList Run(LONG flags) {
        checker_.SetCheckFlags(flags);
        return checker_.Run();
    }

    // Reduces each marker to its two end points, in the checker's order, so that the tests can
    // compare them with plain coordinates.
    std::vector<std::pair<XY, XY>> Markers() {
        std::vector<std::pair<XY, XY>> ends;
        for (const auto& marker : checker_.MarkerSegments()) {
            XY a{}, b{};
            marker.As<IUxGeLineSeg2d>()->get(&a.x, &a.y, &b.x, &b.y);
            ends.emplace_back(a, b);
        }
        return ends;
    }

    com::ComPtr<IZvApplication> app_ = Make<IZvApplication>(CLSID_ZvApplication);
    DataChecker checker_;
};

// One drawing and what a single Run must give for it. The order of `reported` counts, and
// `markers` is checked even where it is 0.
struct DataCheckCase {
    const char* name;
    LONG flags;
    std::vector<Curve> curves;
    IdList reported;  // ids are 1, 2, ... in the order the curves are added
    size_t markers;
};

// Many cases add a second curve that must stay unreported. In the figure eight, the segments from
// (0, 0) to (10, 10) and from (10, 0) to (0, 10) meet at (5, 5), and each gets a marker. The path
// that turns away follows the rectangle's lower edge from (2, 0) to (6, 0) but then leaves it, so
// it does not count as lying along. In the last case curve 1 also runs back over itself, yet no
// marker is expected, because the check for open curves has already claimed it.
std::vector<DataCheckCase> Cases() {
    return {
        {"AnOpenLineIsNotClosed", kCheckNotClosed, {Line({0, 0}, {10, 0}), Arc({0, 0}, 5, 0, 0)}, {1}, 0},
        {"RunningBackOverItself",
         kCheckSelfOverlap,
         {Polyline({{0, 0}, {10, 0}, {5, 0}}), RectangleCurve(0, 0, 1, 1)},
         {1},
         1},
        {"AFigureEightCrossesItself",
         kCheckSelfCrossing,
         {RectangleCurve(0, 0, 1, 1), Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}})},
         {2},
         2},
        {"OfTwoIdenticalRectanglesTheSecondLiesAlong",
         kCheckCurvesAlong,
         {RectangleCurve(0, 0, 10, 5), RectangleCurve(0, 0, 10, 5)},
         {2},
         0},
        {"ATurnAwayFromTheLongerCurveIsNotAlongIt",
         kCheckCurvesAlong,
         {Polyline({{2, 0}, {6, 0}, {6, 3}}), RectangleCurve(0, 0, 10, 5)},
         {},
         0},
        {"APieceOfAnEdgeLiesAlongIt", kCheckCurvesAlong, {Line({2, 0}, {6, 0}), RectangleCurve(0, 0, 10, 5)}, {1}, 0},
        {"APathAroundACornerLiesAlong",
         kCheckCurvesAlong,
         {RectangleCurve(0, 0, 10, 5), Polyline({{5, 0}, {10, 0}, {10, 5}, {4, 5}})},
         {2},
         0},
        {"BackwardsAroundACornerLiesAlong",
         kCheckCurvesAlong,
         {Polyline({{4, 5}, {10, 5}, {10, 0}, {5, 0}}), RectangleCurve(0, 0, 10, 5)},
         {1},
         0},
        {"AcrossTheJointOfAClosedCurve",
         kCheckCurvesAlong,
         {RectangleCurve(0, 0, 10, 5), Polyline({{0, 2}, {0, 0}, {10, 0}, {10, 3}})},
         {2},
         0},
        {"TwoCrossingLinesFirstThenSecond",
         kCheckTouchingCurves,
         {Line({0, 0}, {10, 10}), Line({0, 10}, {10, 0})},
         {1, 2},
         0},
        {"TouchingCountsApartDoesNot",
         kCheckTouchingCurves,
         {Line({0, 0}, {10, 0}), Line({10, 0}, {10, 10}), Line({20, 0}, {30, 0})},
         {1, 2},
         0},
        {"EachCurveOnceByTheFirstCheckThatFindsIt",
         kCheckNotClosed | kCheckSelfOverlap | kCheckTouchingCurves,
         {Polyline({{0, 0}, {10, 0}, {5, 0}}), Line({5, -5}, {5, 5})},
         {1, 2},
         0},
    };
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from Checking.
class EachCheck : public Checking, public testing::WithParamInterface<DataCheckCase> {};

TEST_P(EachCheck, ReportsTheFaultyCurves) {
    const DataCheckCase& c = GetParam();
    LONG id = 0;
    for (const Curve& curve : c.curves) checker_.AddEntity(++id, 10, curve.Get());
    EXPECT_EQ(Run(c.flags), c.reported);
    EXPECT_EQ(checker_.MarkerSegments().size(), c.markers);
}

// GoogleTest needs the names to be unique and made of letters, digits and underscores, so a new
// case's name must keep to that.
INSTANTIATE_TEST_SUITE_P(DataChecker, EachCheck, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The overlap leaves one marker, on the longer segment from (0, 0) to (10, 0), and none on the
// piece that runs back. The crossing at (25, 5) leaves one for each of its two segments.
TEST_F(Checking, MarkersShowWhereACurveOverlapsOrCrossesItself) {
    checker_.AddEntity(1, 10, Polyline({{0, 0}, {10, 0}, {5, 0}}).Get());
    checker_.AddEntity(2, 10, Polyline({{20, 0}, {30, 10}, {30, 0}, {20, 10}}).Get());
    EXPECT_EQ(Run(kCheckSelfOverlap | kCheckSelfCrossing), (IdList{1, 2}));
    using Ends = std::pair<XY, XY>;
    EXPECT_EQ(Markers(), (std::vector<Ends>{{{0, 0}, {10, 0}}, {{20, 0}, {30, 10}}, {{30, 0}, {20, 10}}}));
}

// The result follows the checks: 3 is open, 5 lies along 4, 2 runs back, 1 crosses itself, 6 and 7
// cross each other, and 8 shares its point with 9. Curve 4 stays out although 5 coincides with it.
// The groups of curves are kept apart so that no other pair meets.
TEST_F(Checking, RunsTheChecksInTheirOrderNotTheCurves) {
    checker_.AddEntity(1, 10, Polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}).Get());  // crosses itself
    checker_.AddEntity(2, 10, Polyline({{20, 0}, {30, 0}, {25, 0}, {20, 0}}).Get());          // runs back
    checker_.AddEntity(3, 10, Line({60, 0}, {70, 0}).Get());                                  // open
    checker_.AddEntity(4, 10, RectangleCurve(40, 0, 50, 5).Get());
    checker_.AddEntity(5, 10, RectangleCurve(40, 0, 50, 5).Get());  // along 4
    checker_.AddEntity(6, 10, RectangleCurve(100, 0, 110, 10).Get());
    checker_.AddEntity(7, 10, RectangleCurve(105, 5, 115, 15).Get());  // crosses 6
    checker_.AddGroupedItem(8, 10, 1, 1);
    checker_.AddGroupedItem(9, 10, 1, 1);
    EXPECT_EQ(Run(63), (IdList{3, 5, 2, 1, 6, 7, 8}));
}

// Items 7, 8 and 9 share a point, 8 being off by only 0.0000005. The pairs are 7-8, 7-9 and 8-9,
// and the first of each is reported, which gives 7, 7, 8. The codes 10 and 20 differ, so pairs are
// also found across them.
TEST_F(Checking, ThreeCoincidentPointsReportTheFirstTwiceAndTheSecondOnce) {
    checker_.AddGroupedItem(7, 10, 5, 5);
    checker_.AddGroupedItem(3, 20, 1, 9);
    checker_.AddGroupedItem(8, 10, 5, 5.0000005);
    checker_.AddGroupedItem(9, 20, 5, 5);
    checker_.AddGroupedItem(4, 20, 5, 6);
    EXPECT_EQ(Run(kCheckCoincidentPoints), (IdList{7, 7, 8}));
    EXPECT_EQ(Run(kCheckCurvesAlong), (IdList{7, 7, 8})) << "the lying-along check needs two curves";
    EXPECT_TRUE(Run(kCheckNotClosed).empty());
}

// Curve 3 coincides with 2 and items 4 and 5 coincide, but their code is 10, so only 2 is left.
// Without the layer, code 10 comes first because it was added first, which puts 3 ahead of 2.
TEST_F(Checking, WithALayerOtherCodesAreNeverReported) {
    auto layer = Make<IUxLayer>(CLSID_UxLayer);
    layer->put_LayerCode(20);
    checker_.AddEntity(1, 10, Line({0, 0}, {10, 0}).Get());
    checker_.AddEntity(2, 20, Line({0, 5}, {10, 5}).Get());
    checker_.AddEntity(3, 10, Line({0, 5}, {10, 5}).Get());
    checker_.AddGroupedItem(4, 10, 1, 1);
    checker_.AddGroupedItem(5, 10, 1, 1);
    checker_.SetLayer(layer.Get());
    EXPECT_EQ(Run(63), IdList{2});
    checker_.SetLayer(nullptr);
    EXPECT_EQ(Run(kCheckNotClosed | kCheckCoincidentPoints), (IdList{1, 3, 2, 4})) << "groups in the order made";
    checker_.Clear();
    EXPECT_TRUE(Run(63).empty());
}

// Uses no fixture, so SetApplication is never called. The same open line is reported in the cases
// above.
TEST(DataCheckerRun, ReportsNothingWithoutAnApplication) {
    DataChecker checker;
    checker.AddEntity(1, 10, Line({0, 0}, {10, 0}).Get());
    checker.SetCheckFlags(kCheckNotClosed);
    EXPECT_TRUE(checker.Run().empty());
}

// The text changes at curves 0, 10, 20 and so on, and each change moves a counter on. 51 curves
// reach counter 5 and six marks. Three checks over 25 curves make nine changes, and the last
// counter, 8, wraps round to three marks.
TEST_F(Checking, ShowsTheProgressTextWithOneToSixMarksEveryTenthCurve) {
    kestrix_test::EnsureQtApplication();
    shell::ResourceManager localiser(LibrarySettings(), KestrixResources());
    const std::string text = checker_.ProgressText();
    const struct {
        int curves;
        LONG flags;
        std::string shown;
    } cases[] = {
        {0, kCheckNotClosed, ""},
        {1, kCheckNotClosed, text + " *"},
        {11, kCheckNotClosed, text + " * *"},
        {51, kCheckNotClosed, text + " * * * * * *"},
        // Three checks over 25 curves show the counter 0 to 8.
        {25, kCheckNotClosed | kCheckSelfOverlap | kCheckSelfCrossing, text + " * * *"},
    };
    for (const auto& c : cases) {
        // A new window for each case, so that text from the case before cannot pass for this
        // one's. With no curves the text must stay empty.
        shell::CProcessingDlg window(localiser);
        checker_.Clear();
        // The rectangles are closed and 10 apart, so none of the checks used here has anything to
        // report.
        for (int i = 0; i < c.curves; ++i)
            checker_.AddEntity(i + 1, 10, RectangleCurve(20 * i, 0, 20 * i + 10, 10).Get());
        checker_.SetProgressWindow(&window);
        Run(c.flags);
        EXPECT_EQ(window.m_text, c.shown) << c.curves;
        // The window ends with this pass of the loop while the checker lives on, so it must be let
        // go first.
        checker_.SetProgressWindow(nullptr);
    }
}

}  // namespace
