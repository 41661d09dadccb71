// Outline shape work in design units: records from FreeType's tagged points, exact bounds, and
// cubic curves replaced by quadratic splines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/fonts/detail/DesignOutline.h"
#include "platform/fonts/detail/FreeTypeOutline.h"

namespace fonts::detail {
namespace {

// Runs hand-made contours through three steps of outline work and checks the results against
// numbers worked out beforehand. Contours wraps a point list in an FT_Outline for the record
// tests, which are a parameterized suite, one named case per shape. The bounds test compares boxes
// where the curve stops short of its controls. The conversion test samples both the cubic and its
// quadratics and measures how far apart they lie, using the evaluators and the distance function
// defined just above it. No font file is read.
constexpr char kOn = FT_CURVE_TAG_ON;
constexpr char kConic = FT_CURVE_TAG_CONIC;
constexpr char kCubic = FT_CURVE_TAG_CUBIC;

struct TaggedInput {
    FT_Pos x, y;
    char tag;
};

// One contour in FreeType's form, coordinates as whole units (unit 1).
std::vector<DesignContour> Contours(const std::vector<TaggedInput>& points) {
    std::vector<FT_Vector> vectors;
    std::vector<char> tags;
    for (const TaggedInput& p : points) {
        vectors.push_back({p.x, p.y});
        tags.push_back(p.tag);
    }
    // FreeType stores the index of each contour's last point, not a count, so four points in one
    // contour give the single entry 3.
    std::vector<short> ends{static_cast<short>(points.size() - 1)};
    FT_Outline outline{};
    outline.n_contours = 1;
    outline.n_points = static_cast<short>(points.size());
    // The outline only borrows these arrays. The vectors own them and have to outlive the
    // conversion below.
    outline.points = vectors.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    return ContoursFromFreeType(outline, 1.0);
}

// The points given to these three helpers leave out the one the curve starts from, which is the
// contour's start or the last point of the curve before. Quadratic({{50, 100}, {100, 0}}) after a
// start at (0, 0) is thus a whole arc of three points.
DesignCurve Line(std::vector<DesignPoint> points) { return {CurveType::Line, std::move(points)}; }
DesignCurve Quadratic(std::vector<DesignPoint> points) { return {CurveType::QuadraticSpline, std::move(points)}; }
DesignCurve Cubic(std::vector<DesignPoint> points) { return {CurveType::CubicSpline, std::move(points)}; }

// The name becomes part of the generated test's name, so it has to be unique and made of letters
// and digits.
struct RecordCase {
    const char* name;
    std::vector<TaggedInput> points;
    std::vector<DesignContour> expected;
};

class RecordsFromFreeType : public testing::TestWithParam<RecordCase> {};

TEST_P(RecordsFromFreeType, GroupsPointsAsTheNativeFormatDoes) {
    EXPECT_EQ(Contours(GetParam().points), GetParam().expected);
}

// A straight way back to the start stays implicit, while a curved one is written out with the
// start as its last point. With no on-curve point at all, the start is made up: halfway between
// the last point (0, 0) and the first (0, 10) lies (0, 5), which then also ends the spline. When
// only the first point is off the curve, the last one serves as the start and is not repeated as a
// line end.
INSTANTIATE_TEST_SUITE_P(
    Contours, RecordsFromFreeType,
    testing::Values(RecordCase{"StraightRunIsOneRecordWithoutTheClosingLine",
                               {{0, 0, kOn}, {10, 0, kOn}, {10, 10, kOn}, {0, 10, kOn}},
                               {{{0, 0}, {Line({{10, 0}, {10, 10}, {0, 10}})}}}},
                    RecordCase{"OffCurveRunsBecomeOneSplineEach",
                               {{0, 0, kOn}, {5, 5, kConic}, {10, 5, kConic}, {15, 0, kOn}, {15, -5, kOn}},
                               {{{0, 0}, {Quadratic({{5, 5}, {10, 5}, {15, 0}}), Line({{15, -5}})}}}},
                    RecordCase{"CurveBackToTheStartIsWritten",
                               {{0, 0, kOn}, {10, 0, kOn}, {5, 8, kConic}},
                               {{{0, 0}, {Line({{10, 0}}), Quadratic({{5, 8}, {0, 0}})}}}},
                    RecordCase{"OffCurveFirstPointStartsAtTheLastPoint",
                               {{5, 8, kConic}, {10, 0, kOn}, {0, 0, kOn}},
                               {{{0, 0}, {Quadratic({{5, 8}, {10, 0}})}}}},
                    RecordCase{"AllOffCurveStartsHalfwayBetweenLastAndFirst",
                               {{0, 10, kConic}, {10, 10, kConic}, {10, 0, kConic}, {0, 0, kConic}},
                               {{{0, 5}, {Quadratic({{0, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 5}})}}}},
                    RecordCase{"CubicSegmentsShareOneRecord",
                               {{0, 0, kOn},
                                {0, 5, kCubic},
                                {5, 10, kCubic},
                                {10, 10, kOn},
                                {15, 10, kCubic},
                                {20, 5, kCubic},
                                {20, 0, kOn}},
                               {{{0, 0}, {Cubic({{0, 5}, {5, 10}, {10, 10}, {15, 10}, {20, 5}, {20, 0}})}}}},
                    RecordCase{"LonePointIsLeftOut", {{3, 3, kOn}}, {}}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

// Each box follows from the curve's own equation. The first arc has y = 200 t (1 - t), which peaks
// at 50 for t = 1/2 although its control is at 100. The cubic has y = 300 t (1 - t), which peaks
// at 75.
TEST(ExactBounds, CurveExtremesCountNotControlPoints) {
    const struct {
        DesignContour contour;
        Bounds expected;
    } cases[] = {
        {{{0, 0}, {Quadratic({{50, 100}, {100, 0}})}}, {0, 0, 100, 50, false}},
        {{{0, 0}, {Cubic({{0, 100}, {100, 100}, {100, 0}})}}, {0, 0, 100, 75, false}},
        // The implied on-curve point (50, 100) halfway between the two controls is the top.
        {{{0, 0}, {Quadratic({{0, 100}, {100, 100}, {100, 0}})}}, {0, 0, 100, 100, false}},
        // The first piece, from (0, 0) over (0, 100) to the implied (25, 50), tops out at
        // y = 200 t - 150 t² for t = 2/3: 200/3, above both of its ends.
        {{{0, 0}, {Quadratic({{0, 100}, {50, 0}, {100, 0}})}}, {0, 0, 100, 200.0 / 3, false}},
        {{{0, 0}, {Line({{10, 0}, {10, -5}})}}, {0, -5, 10, 0, false}},
    };
    for (const auto& c : cases) {
        const Bounds bounds = ExactBounds({c.contour});
        EXPECT_FALSE(bounds.empty);
        EXPECT_NEAR(bounds.xMin, c.expected.xMin, 1e-9);
        EXPECT_NEAR(bounds.yMin, c.expected.yMin, 1e-9);
        EXPECT_NEAR(bounds.xMax, c.expected.xMax, 1e-9);
        EXPECT_NEAR(bounds.yMax, c.expected.yMax, 1e-9);
    }
    // No contours at all is reported through the flag, so it can be told from a real box of zero
    // size.
    EXPECT_TRUE(ExactBounds({}).empty);
}

// Point of the cubic at t from 0 to 1. A Segment holds its start as points[0], unlike the curve
// records, so t = 0 gives points[0] and t = 1 gives points[3].
DesignPoint CubicAt(const Segment& cubic, double t) {
    const double u = 1 - t;
    const auto& p = cubic.points;
    return {u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x,
            u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y};
}

DesignPoint QuadraticAt(const Segment& quadratic, double t) {
    const double u = 1 - t;
    const auto& p = quadratic.points;
    return {u * u * p[0].x + 2 * u * t * p[1].x + t * t * p[2].x, u * u * p[0].y + 2 * u * t * p[1].y + t * t * p[2].y};
}

// Projects the point onto each piece of the line and keeps the smallest distance. A projection
// past an end counts as that end: for (5, 3) and the piece from (0, 0) to (4, 0), t = 20 / 16 is
// cut to 1 and the distance is about 3.16. A line of fewer than two points gives INFINITY.
double DistanceToPolyline(const DesignPoint& point, const std::vector<DesignPoint>& line) {
    double best = INFINITY;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
        const double length2 = dx * dx + dy * dy;
        // Two equal points in a row have no direction and would divide by zero; t = 0 measures the
        // distance to the point itself.
        double t = length2 > 0 ? ((point.x - line[i].x) * dx + (point.y - line[i].y) * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(point.x - line[i].x - t * dx, point.y - line[i].y - t * dy));
    }
    return best;
}

TEST(CubicsToQuadratics, StayWithinTheToleranceOfTheCubic) {
    constexpr double kTolerance = 0.1;
    // The leading 3 is the degree. The loop has equal ends, so the distance between its ends says
    // nothing of its size, and the straight case has all four points in line.
    const Segment cubics[] = {
        {3, {{{0, 0}, {0, 552.3}, {447.7, 1000}, {1000, 1000}}}},  // quarter circle
        {3, {{{0, 0}, {1000, 1000}, {-1000, 1000}, {0, 0}}}},      // loop back to its start
        {3, {{{0, 0}, {300, 800}, {700, -800}, {1000, 0}}}},       // S curve
        {3, {{{0, 0}, {100, 0}, {200, 0}, {300, 0}}}},             // straight
    };
    for (const Segment& cubic : cubics) {
        // The cubic's first point becomes the contour's start, so only the other three go into the
        // record.
        std::vector<DesignContour> contours{
            {cubic.points[0], {Cubic({cubic.points[1], cubic.points[2], cubic.points[3]})}}};
        ConvertCubicsToQuadratics(contours, kTolerance);
        const auto segments = ExplicitSegments(contours[0]);
        std::vector<DesignPoint> exact;
        // 4000 chords stand in for the exact curve. The quarter circle is about 1571 units long,
        // so its chords average 0.4 units and stray from the arc by far less than the 0.01 allowed
        // below.
        for (int i = 0; i <= 4000; ++i) exact.push_back(CubicAt(cubic, i / 4000.0));
        double worst = 0.0;
        int quadratics = 0;
        for (const Segment& segment : segments) {
            if (segment.degree == 1) continue;  // the contour's closing line
            // Stops the test here, because QuadraticAt reads three points.
            ASSERT_EQ(segment.degree, 2);
            ++quadratics;
            for (int i = 0; i <= 50; ++i)
                worst = std::max(worst, DistanceToPolyline(QuadraticAt(segment, i / 50.0), exact));
        }
        // The extra 0.01 covers measuring against chords instead of the true cubic.
        EXPECT_LE(worst, kTolerance + 0.01);
        EXPECT_LE(quadratics, 16);
        // Exact equality: the end has to be carried over unchanged, or the next curve of a contour
        // would start somewhere else.
        EXPECT_EQ(contours[0].curves.back().points.back(), cubic.points[3]);
    }
}

}  // namespace
}  // namespace fonts::detail
