// Contour preparation of the cut, on small contours worked out by hand: overlap and gap, circle
// speeds and direction, the start by foot point or gap optimisation, the approach point.
#include <cmath>

#include "app/technics/planning/PlanningGeometry.h"
#include "tests/app/technics/CutTestSupport.h"

namespace {

using cut_test::Circle;
using cut_test::Contour;
using cut_test::CutTest;
using cut_test::Square;
using kestrix::PointArray;

// Sums each edge's rise times its mean x: positive for a counter-clockwise contour, negative for a
// clockwise one. The unit square from (0, 0) counter-clockwise gives 0 + 1 + 0 + 0 = 1. The first
// point must be repeated at the end, since no closing edge is added.
double SignedArea(const PointArray& p) {
    double area = 0.0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) area += (p[i + 1].y - p[i].y) * (p[i + 1].x + p[i].x) / 2.0;
    return area;
}

void ExpectPoint(const ge::Point2d& actual, double x, double y, const char* what) {
    EXPECT_NEAR(actual.x, x, 1e-9) << what;
    EXPECT_NEAR(actual.y, y, 1e-9) << what;
}

class ContourTest : public CutTest {
protected:
    // Prepares the item in direction 1 from previousEnd; the contour speed starts at 75.
    int Prepare(kestrix::GeoEntity& item, std::int16_t direction = 1) {
        // Set back on each call, because PrepareContour changes the speed it is given: a circle's
        // 20 would otherwise become the next contour's starting speed.
        speed_ = technics_.speed;
        return technics_.PrepareContour(item, direction, cut_, travel_, speed_);
    }
    PointArray cut_, travel_;
    double speed_ = 0.0;
};

TEST_F(ContourTest, CloseGapOverlapsOrLeavesAGapAtTheStart) {
    struct Case {
        double gap, storedGap, length;
        ge::Point2d last;
    };
    // The square is 40 around. A gap of 2 runs on past the start to (2, 0), and -2 stops short at
    // (0, 2) on the last side. -50 is longer than the contour, which is then cut whole, though the
    // value stays stored. 0.05 is raised to 0.1 and written back.
    const Case cases[] = {
        {2.0, 2.0, 42.0, {2, 0}},    {-2.0, -2.0, 38.0, {0, 2}}, {-50.0, -50.0, 40.0, {0, 0}},
        {0.05, 0.1, 40.1, {0.1, 0}}, {0.0, 0.0, 40.0, {0, 0}},
    };
    for (const Case& c : cases) {
        technics_.closeGapLength = c.gap;
        auto item = Contour(Square(0, 0, 10));
        ASSERT_EQ(Prepare(*item), 1);
        EXPECT_NEAR(technics::PointListLength(cut_), c.length, 1e-9) << c.gap;
        EXPECT_EQ(technics_.closeGapLength, c.storedGap) << c.gap;
        ExpectPoint(cut_.front(), 0, 0, "start");
        ExpectPoint(cut_.back(), c.last.x, c.last.y, "end");
    }
}

TEST_F(ContourTest, CirclesAreCutAtTheirRowSpeedCounterClockwiseFromTheNearestVertex) {
    struct Case {
        std::vector<technics::CircleSpeedRow> rows;
        bool clockwise;
        double speed;
        std::size_t rowsAfter;
        bool counterClockwise;
    };
    // The radius is 5, so of the rows 0 to 4 and 4 to 6 the second applies and gives 30. Where no
    // row covers the radius, speed and direction both stay as they were.
    const Case cases[] = {
        {{{0, 10, 20}}, true, 20, 1, true},
        {{{0, 10, 20}}, false, 20, 1, true},
        {{{0, 10, 100}}, true, 75, 1, true},  // capped by the cutting speed
        {{{0, 4, 20}, {4, 6, 30}}, true, 30, 2, true},
        {{}, true, 75, 1, false},  // the default row is added; too narrow for this circle
    };
    for (const Case& c : cases) {
        technics_.circleSpeeds = c.rows;
        // The start lies above the vertex at 90 degrees.
        auto item = Contour(Circle(50, 50, 5, 72, c.clockwise), {50, 55.2});
        ASSERT_EQ(Prepare(*item), 1);
        EXPECT_EQ(speed_, c.speed);
        EXPECT_EQ(technics_.circleSpeeds.size(), c.rowsAfter);
        EXPECT_EQ(SignedArea(cut_) > 0.0, c.counterClockwise) << c.clockwise;
        ExpectPoint(cut_.front(), 50, 55, "start");
        ExpectPoint(cut_.back(), 50, 55, "end");
        // 72 vertices and the repeated start. A foot inside an edge would add a point, as it does
        // on a square started at mid-side.
        EXPECT_EQ(cut_.size(), 73U);
    }
}

TEST_F(ContourTest, AnEllipseIsNoCircle) {
    technics_.circleSpeeds = {{0, 10, 20}};
    PointArray ellipse;
    // The negative angle draws it clockwise. Its half-axes, 5 and 2.5, lie within the row's 0 to
    // 10, so only its shape keeps it at 75 and unturned.
    for (int i = 0; i <= 72; ++i) ellipse.emplace_back(5 * std::cos(-i * M_PI / 36), 2.5 * std::sin(-i * M_PI / 36));
    auto item = Contour(ellipse, {5, 0});
    ASSERT_EQ(Prepare(*item), 1);
    EXPECT_EQ(speed_, 75.0);
    EXPECT_LT(SignedArea(cut_), 0.0);
}

TEST_F(ContourTest, AClosedContourStartsAtTheFootOfItsStartPoint) {
    auto item = Contour(Square(0, 0, 10), {5, -1});
    ASSERT_EQ(Prepare(*item), 1);
    const PointArray expected = {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}};
    ASSERT_EQ(cut_.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ExpectPoint(cut_[i], expected[i].x, expected[i].y, "point");
    // A closed contour never gets an approach point.
    ASSERT_EQ(travel_.size(), 2U);
    ExpectPoint(technics_.previousEnd, 5, 0, "previous end");
}

TEST_F(ContourTest, GapOptimisationStartsClosedContoursFarthestFromThePreviousEnd) {
    technics_.gapOptimisation = 1;
    // From here (10, 10) is about 15.6 away and its neighbours about 11, so the cut starts there
    // and the item's own start (5, -1) is not used.
    technics_.previousEnd = {-1, -1};
    auto item = Contour(Square(0, 0, 10), {5, -1});
    ASSERT_EQ(Prepare(*item), 1);
    const PointArray expected = {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}};
    ASSERT_EQ(cut_.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ExpectPoint(cut_[i], expected[i].x, expected[i].y, "point");
}

TEST_F(ContourTest, GapOptimisationTurnsOpenContoursAndApproachesThemFromTheirMean) {
    technics_.gapOptimisation = 1;
    // An open contour is entered at its nearer end: (10, 10) is about 14.1 away, (20, 0) about
    // 28.3.
    technics_.previousEnd = {0, 20};
    auto bent = Contour({{20, 0}, {10, 0}, {10, 10}});
    ASSERT_EQ(Prepare(*bent), 1);
    ExpectPoint(cut_.front(), 10, 10, "reversed");
    ASSERT_EQ(travel_.size(), 3U);
    ExpectPoint(travel_[0], 0, 20, "previous end");
    // 8 from (10, 10) toward the mean (40/3, 10/3).
    const double ux = 10.0 / 3.0 / std::sqrt(500.0 / 9.0), uy = -20.0 / 3.0 / std::sqrt(500.0 / 9.0);
    // The mean is only about 7.45 away, so the approach point lies just past it, near (13.58,
    // 2.84).
    ExpectPoint(travel_[1], 10 + 8 * ux, 10 + 8 * uy, "approach");
    ExpectPoint(travel_[2], 10, 10, "first");
    ExpectPoint(technics_.previousEnd, 20, 0, "new previous end");

    // Relies on the previous end (20, 0) left by the bent contour: (21, 0) is 1 away, (30, 0) is
    // 10. Two points get no approach point.
    auto line = Contour({{30, 0}, {21, 0}});
    ASSERT_EQ(Prepare(*line), 1);
    ExpectPoint(cut_.front(), 21, 0, "two points, reversed");
    EXPECT_EQ(travel_.size(), 2U);
}

TEST_F(ContourTest, DirectionAndMissingOrigin) {
    // Without a previous end the travel's start is derived from the cut, after direction 0 has
    // turned it: 10 + 100 = 110. Before the turn it would be -100.
    technics_.previousEnd = {technics::kUnsetCoordinate, technics::kUnsetCoordinate};
    auto line = Contour({{0, 0}, {10, 0}});
    ASSERT_EQ(Prepare(*line, 0), 1);
    ExpectPoint(cut_.front(), 10, 0, "reversed");
    // 100 before the first cut point on the line through the first two.
    ExpectPoint(travel_.front(), 110, 0, "run-up");
}

TEST_F(ContourTest, ItemsWithoutOneContourGiveNothing) {
    kestrix::GeoImageEntity image("a.bmp");
    EXPECT_EQ(Prepare(image), 0);
    kestrix::GeoVertexListEntity empty;
    EXPECT_EQ(Prepare(empty), 0);
    // The refusal is told by the return value alone; Generate counts such contours and shows one
    // message for the layer.
    EXPECT_TRUE(ui::ModalScript::Instance().Asked().empty());
}

}  // namespace
