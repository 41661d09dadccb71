/*
 * Checks the offset engine on small curves whose results can be worked out by hand: squares, open
 * polylines, a line with an arc, and degenerate input. A curve is set first, then offset either
 * through SetParams and Compute, where a positive distance means outwards, or through Offset,
 * where it means left of the direction of travel. TakeResultPolylines then moves the results into
 * point arrays. The engine's defaults live in a settings file that the tests share, so the fixture
 * deletes it before each test.
 */
#include "commands/base/geometry/CurveOffset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "commands/base/library/LibrarySettings.h"
#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {
namespace {

// Both squares cover the same area and repeat their first point at the end; they differ in
// direction alone, which decides what the sign of a raw offset means.
const PointArray kSquareCounterClockwise{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
const PointArray kSquareClockwise{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};

// Every test starts from a settings file without the offset section.
class CurveOffsetTest : public ::testing::Test {
protected:
    // SetParams saves its distance and type as new defaults, so a file left by one test would
    // change the engine that the next one builds. Removing a file that does not exist is not an
    // error here.
    void SetUp() override { std::filesystem::remove(LibrarySettings().SettingsFilePath()); }

    // Returns the whole settings file, or an empty string if there is none, because the stream
    // then has nothing to copy.
    static std::string SettingsText() {
        std::ifstream in(LibrarySettings().SettingsFilePath());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void Store(const char* key, const char* value) {
        LibrarySettings().WriteProfileString("OFFSETCFG", key, value);
    }

    // Offsets through the engine and returns the point arrays.
    static std::vector<PointArray> OffsetArrays(const ge::Curve2d& curve, double distance, int16_t type, bool orient) {
        // With orient the distance is positive outwards and SetParams turns it by the winding;
        // without it the sign goes to Offset unchanged. The tolerance is set here, so these
        // results do not depend on the stored default.
        CurveOffset engine;
        engine.tolerance = 0.05;
        EXPECT_EQ(engine.SetCurve(&curve), 1);
        if (orient) {
            engine.SetParams(distance, type);
            EXPECT_EQ(engine.Compute(), 1);
        } else {
            EXPECT_EQ(engine.Offset(distance, type), 1);
        }
        std::vector<PointArray> arrays;
        engine.TakeResultPolylines(arrays);
        return arrays;
    }
};

// Compares exactly, without a tolerance, so it suits copies and not computed offsets. Passing both
// end iterators makes arrays of different length unequal.
bool SamePoints(const PointArray& a, const PointArray& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ge::Point2d& p, const ge::Point2d& q) { return p.x == q.x && p.y == q.y; });
}

// The distance carries no sign: a point 2 inside and a point 2 outside both give 2. The
// counter-clockwise square serves for both directions, as the outline is the same.
double DistanceToSquareOutline(const ge::Point2d& p) {
    const ge::Polyline2d outline(kSquareCounterClockwise);
    return outline.distanceTo(p);
}

TEST_F(CurveOffsetTest, DefaultSettingsAreReadAndWrittenBack) {
    CurveOffset engine;
    EXPECT_EQ(engine.distance, 3.0);
    EXPECT_EQ(engine.type, 0);
    EXPECT_EQ(engine.tolerance, 0.2);
    EXPECT_EQ(engine.MinPointNum, 6);
    EXPECT_EQ(engine.curve, nullptr);
    // Read after the engine was built on a missing file, so these lines can only come from its
    // constructor.
    const std::string text = SettingsText();
    for (const char* line : {"[OFFSETCFG]", "OffsetDist=3.0", "OffsetType=0", "OffsetTolerance=0.2", "MinPointNum=6"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

TEST_F(CurveOffsetTest, StoredSettingsAndUnusableOnes) {
    // Settings handed over are taken as they are, and the file is not touched.
    const CurveOffset given(CurveOffsetSettings{1.5, 1, 0.05, 12});
    EXPECT_EQ(given.distance, 1.5);
    EXPECT_EQ(given.type, 1);
    EXPECT_EQ(given.tolerance, 0.05);
    EXPECT_EQ(given.MinPointNum, 12);
    // Has to be checked before the first Store below, which writes the file.
    EXPECT_FALSE(std::filesystem::exists(LibrarySettings().SettingsFilePath()));
    // The first two rows are taken over: "1.9" is cut to type 1, and a negative distance, a
    // negative type and a point number of 0 are allowed. In the last two rows each value falls
    // back to its default: distances that are not finite, types out of range or not numeric,
    // tolerances that are not positive, and point numbers that are negative or too large.
    const struct {
        const char *dist, *type, *tolerance, *minPoints;
        double expectDist;
        int32_t expectType;
        double expectTolerance;
        int32_t expectMinPoints;
    } cases[] = {
        {"1.5", "1.9", "0.05", "12", 1.5, 1, 0.05, 12},
        {"-4", "-1", "2", "0", -4, -1, 2, 0},
        {"nan", "1e300", "0", "-3", 3.0, 0, 0.2, 6},
        {"inf", "abc", "-0.5", "99999999999", 3.0, 0, 0.2, 6},
    };
    for (const auto& c : cases) {
        Store("OffsetDist", c.dist);
        Store("OffsetType", c.type);
        Store("OffsetTolerance", c.tolerance);
        Store("MinPointNum", c.minPoints);
        // Read by the engine, or read with other keys and handed to it: the same rules.
        const CurveOffset reading;
        const CurveOffset handed(
            CurveOffsetSettingsFromText(LibrarySettings().ReadProfileStrings(CurveOffsetSettingReads())));
        for (const CurveOffset* engine : {&reading, &handed}) {
            EXPECT_EQ(engine->distance, c.expectDist) << c.dist;
            EXPECT_EQ(engine->type, c.expectType) << c.type;
            EXPECT_EQ(engine->tolerance, c.expectTolerance) << c.tolerance;
            EXPECT_EQ(engine->MinPointNum, c.expectMinPoints) << c.minPoints;
        }
    }
}

TEST_F(CurveOffsetTest, SetParamsSavesTheDistanceAndTypeAsNewDefaults) {
    const ge::Polyline2d square(kSquareClockwise);
    {
        CurveOffset engine;
        engine.SetCurve(&square);
        engine.SetParams(-2.5, 1);
    }
    const std::string text = SettingsText();
    // The size of the distance is saved without its sign: -2.5 goes in and 2.500000 is stored, so
    // the next engine starts with 2.5.
    EXPECT_NE(text.find("OffsetDist=2.500000"), std::string::npos) << text;
    EXPECT_NE(text.find("OffsetType=1"), std::string::npos) << text;
    EXPECT_NE(text.find("OffsetTolerance=0.200000"), std::string::npos) << text;
    CurveOffset next;
    EXPECT_EQ(next.distance, 2.5);
    EXPECT_EQ(next.type, 1);
}

TEST_F(CurveOffsetTest, SetParamsTurnsTheDistanceByTheWinding) {
    // The stored distance is positive to the left of travel. The left of a counter-clockwise curve
    // is its inside, so outwards by 2 becomes -2; the left of a clockwise curve is its outside, so
    // 2 stays 2. A single point is treated like a counter-clockwise curve.
    const struct {
        const char* name;
        std::shared_ptr<ge::Curve2d> curve;
        double given, stored;
    } cases[] = {
        {"counter-clockwise, outwards", std::make_shared<ge::Polyline2d>(kSquareCounterClockwise), 2, -2},
        {"counter-clockwise, inwards", std::make_shared<ge::Polyline2d>(kSquareCounterClockwise), -2, 2},
        {"clockwise, outwards", std::make_shared<ge::Polyline2d>(kSquareClockwise), 2, 2},
        {"clockwise, inwards", std::make_shared<ge::Polyline2d>(kSquareClockwise), -2, -2},
        {"circle runs counter-clockwise", std::make_shared<ge::CircArc2d>(ge::Point2d(0, 0), 5.0), 1, -1},
        {"one point has no winding", std::make_shared<ge::Polyline2d>(PointArray{{1, 1}}), 1, -1},
    };
    for (const auto& c : cases) {
        CurveOffset engine;
        engine.SetCurve(c.curve.get());
        engine.SetParams(c.given, 0);
        EXPECT_EQ(engine.distance, c.stored) << c.name;
    }
}

// roundCorners tells whether arcs are expected in the result, which is not the same as type asking
// for them.
struct SquareCase {
    const char* name;
    const PointArray* square;
    double distance;
    int16_t type;
    double low, high;   // expected bounding box of the result, in x and in y
    bool roundCorners;  // every point exactly |distance| from the square
};

TEST_F(CurveOffsetTest, SquaresOffsetToTheSameSideWhicheverWayTheyRun) {
    // The bounds follow from the square's range of 0 to 10: outwards by 2 gives -2 to 12, inwards
    // gives 2 to 8. The last row asks for round corners but expects none, because a convex corner
    // moved inwards stays a sharp point.
    const SquareCase cases[] = {
        {"ccw out, extended", &kSquareCounterClockwise, 2, 0, -2, 12, false},
        {"cw out, extended", &kSquareClockwise, 2, 0, -2, 12, false},
        {"ccw out, round", &kSquareCounterClockwise, 2, 1, -2, 12, true},
        {"cw out, round", &kSquareClockwise, 2, 1, -2, 12, true},
        {"ccw in, extended", &kSquareCounterClockwise, -2, 0, 2, 8, false},
        {"cw in, round", &kSquareClockwise, -2, 1, 2, 8, false},
    };
    for (const SquareCase& c : cases) {
        const ge::Polyline2d square(*c.square);
        const std::vector<PointArray> arrays = OffsetArrays(square, c.distance, c.type, true);
        ASSERT_EQ(arrays.size(), 1u) << c.name;
        const PointArray& ring = arrays[0];
        // A closed curve gives a ring that repeats its first point at the end, which the loop
        // below relies on when it leaves out the last one.
        EXPECT_TRUE(ring.front().isEqualTo(ring.back(), ge::Tol(1e-9, 1e-9))) << c.name;
        double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
        size_t sharpCorners = 0;
        for (size_t i = 0; i + 1 < ring.size(); ++i) {  // the closing repeat is not counted
            const ge::Point2d& p = ring[i];
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            const double d = DistanceToSquareOutline(p);
            if (c.roundCorners) {
                EXPECT_NEAR(d, 2.0, 1e-3) << c.name;
            } else if (std::fabs(d - 2.0) > 1e-9) {
                // An extended corner lies 2 away in both x and y, as (-2, -2) does from (0, 0), so
                // its distance is 2 * sqrt(2), about 2.83. Inwards no point may differ from 2,
                // since (2, 2) is still 2 from both sides.
                EXPECT_NEAR(d, c.distance > 0 ? 2.0 * std::sqrt(2.0) : 2.0, 1e-9) << c.name;
                ++sharpCorners;
            }
        }
        EXPECT_NEAR(minX, c.low, 1e-9) << c.name;
        EXPECT_NEAR(maxX, c.high, 1e-9) << c.name;
        EXPECT_NEAR(minY, c.low, 1e-9) << c.name;
        EXPECT_NEAR(maxY, c.high, 1e-9) << c.name;
        if (!c.roundCorners && c.distance > 0) {
            // Exactly four points may be farther away than 2, one for each corner of the square.
            EXPECT_EQ(sharpCorners, 4u) << c.name;
        }
        if (c.roundCorners) {
            // Four sharp corners need only five points with the closing repeat, so more than 20
            // show that the corners were really divided into arcs.
            EXPECT_GT(ring.size(), 20u) << c.name;
        }
    }
}

struct OpenCase {
    const char* name;
    PointArray polyline;
    double distance;
    int16_t type;
    PointArray expected;  // vertices that must be in the result, in order
};

TEST_F(CurveOffsetTest, OpenPolylinesOffsetToTheSideOfTheSign) {
    // A left turn at (10, 0) has its inside on the left, where the two offset lines meet at (9,
    // 1). On the right they are extended to (11, -1), or joined by an arc from (10, -1) to (11,
    // 0).
    const OpenCase cases[] = {
        {"two vertices, left", {{0, 0}, {10, 0}}, 1, 0, {{0, 1}, {10, 1}}},
        {"two vertices, right", {{0, 0}, {10, 0}}, -1, 0, {{0, -1}, {10, -1}}},
        {"three vertices, inside of the turn", {{0, 0}, {10, 0}, {10, 10}}, 1, 0, {{0, 1}, {9, 1}, {9, 10}}},
        {"three vertices, outside, extended", {{0, 0}, {10, 0}, {10, 10}}, -1, 0, {{0, -1}, {11, -1}, {11, 10}}},
        {"three vertices, outside, round", {{0, 0}, {10, 0}, {10, 10}}, -1, 1, {{0, -1}, {10, -1}, {11, 0}, {11, 10}}},
    };
    for (const OpenCase& c : cases) {
        const ge::Polyline2d polyline(c.polyline);
        const std::vector<PointArray> arrays = OffsetArrays(polyline, c.distance, c.type, false);
        ASSERT_EQ(arrays.size(), 1u) << c.name;
        const PointArray& result = arrays[0];
        EXPECT_TRUE(result.front().isEqualTo(c.expected.front(), ge::Tol(1e-9, 1e-9))) << c.name;
        EXPECT_TRUE(result.back().isEqualTo(c.expected.back(), ge::Tol(1e-9, 1e-9))) << c.name;
        size_t next = 0;
        // Moves on to the next expected vertex when the current one is met, so the result may hold
        // further points, such as those along an arc, but must keep the order.
        for (const ge::Point2d& p : result)
            if (next < c.expected.size() && p.isEqualTo(c.expected[next], ge::Tol(1e-9, 1e-9))) ++next;
        EXPECT_EQ(next, c.expected.size()) << c.name;
    }
}

TEST_F(CurveOffsetTest, OpenCompositeIsOffsetThroughItsPoints) {
    // Along y = 5 to (0, 5), then clockwise round the origin down to (5, 0).
    std::vector<ge::CurvePtr> members;
    members.push_back(std::make_unique<ge::LineSeg2d>(ge::Point2d(-10, 5), ge::Point2d(0, 5)));
    members.push_back(std::make_unique<ge::CircArc2d>(
        ge::Point2d(0, 5), ge::Point2d(5 / std::sqrt(2.0), 5 / std::sqrt(2.0)), ge::Point2d(5, 0)));
    const ge::CompositeCurve2d hook(std::move(members));
    // An open curve has no inside, which is why the offset below uses the raw sign.
    ASSERT_FALSE(hook.isClosed());
    // Left of the direction of travel: above the line, outside the clockwise arc.
    const std::vector<PointArray> arrays = OffsetArrays(hook, 1, 1, false);
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_TRUE(arrays[0].front().isEqualTo({-10, 6}, ge::Tol(1e-9, 1e-9)));
    // The last discretised piece of the arc leaves (5, 0) a little off the vertical.
    EXPECT_TRUE(arrays[0].back().isEqualTo({6, 0}, ge::Tol(1e-2, 1e-2)));
    // Holds for the line and the arc alike, so it also covers the points between the two ends
    // checked above.
    for (const ge::Point2d& p : arrays[0]) EXPECT_NEAR(hook.distanceTo(p), 1.0, 1e-3);
}

TEST_F(CurveOffsetTest, TinyDistanceGivesACopyOfTheCurve) {
    auto square = std::make_unique<ge::Polyline2d>(kSquareCounterClockwise);
    {
        CurveOffset engine;
        engine.SetCurve(square.get());
        // The exact comparison below tells a copy from a real offset, which would have moved the
        // sides by 0.0005.
        ASSERT_EQ(engine.Offset(0.0005, 0), 1);
        std::vector<PointArray> arrays;
        ASSERT_EQ(engine.TakeResultPolylines(arrays), 1);
        ASSERT_EQ(arrays.size(), 1u);
        EXPECT_TRUE(SamePoints(arrays[0], kSquareCounterClockwise));
    }
    // The caller's curve is still whole and its own.
    EXPECT_TRUE(SamePoints(square->points(), kSquareCounterClockwise));
}

TEST_F(CurveOffsetTest, RefusedAndDegenerateInput) {
    CurveOffset engine;
    // Without a curve, both ways of computing return 0 and do not crash.
    EXPECT_EQ(engine.SetCurve(nullptr), 0);
    EXPECT_EQ(engine.curve, nullptr);
    EXPECT_EQ(engine.Compute(), 0);
    EXPECT_EQ(engine.Offset(2, 0), 0);

    const ge::Polyline2d square(kSquareCounterClockwise);
    engine.SetCurve(&square);
    EXPECT_EQ(engine.SetCurve(nullptr), 0);
    // A refused null leaves the earlier curve in place.
    EXPECT_EQ(engine.curve, &square);
    EXPECT_EQ(engine.Offset(std::numeric_limits<double>::quiet_NaN(), 0), 0);

    // An empty polyline is refused with 0. Curves that have points but no length are accepted with
    // 1, yet leave nothing to take, so a caller cannot conclude from the 1 that there are results.
    const struct {
        const char* name;
        std::shared_ptr<ge::Curve2d> curve;
        int32_t computed;
    } cases[] = {
        {"empty polyline", std::make_shared<ge::Polyline2d>(), 0},
        {"one-point polyline", std::make_shared<ge::Polyline2d>(PointArray{{1, 1}}), 1},
        {"zero-length segment", std::make_shared<ge::LineSeg2d>(ge::Point2d(2, 2), ge::Point2d(2, 2)), 1},
        {"polyline of one repeated point", std::make_shared<ge::Polyline2d>(PointArray{{1, 1}, {1, 1}, {1, 1}}), 1},
    };
    for (const auto& c : cases) {
        CurveOffset degenerate;
        degenerate.SetCurve(c.curve.get());
        EXPECT_EQ(degenerate.Offset(2, 0), c.computed) << c.name;
        std::vector<PointArray> arrays;
        EXPECT_EQ(degenerate.TakeResultPolylines(arrays), 0) << c.name;
        EXPECT_TRUE(arrays.empty()) << c.name;
    }
}

TEST_F(CurveOffsetTest, ResultsBelongToTheirEngine) {
    const ge::Polyline2d square(kSquareCounterClockwise);
    const ge::CircArc2d circle({50, 50}, 5.0);
    CurveOffset first, second;
    first.SetCurve(&square);
    second.SetCurve(&circle);
    ASSERT_EQ(first.Offset(-1, 0), 1);
    ASSERT_EQ(second.Offset(-1, 1), 1);
    std::vector<PointArray> arrays;
    ASSERT_EQ(first.TakeResultPolylines(arrays), 1);
    ASSERT_EQ(arrays.size(), 1u);
    // Taking empties the engine, so a second call returns 0 and leaves the array from the first
    // call alone.
    EXPECT_EQ(first.TakeResultPolylines(arrays), 0);
    ASSERT_EQ(second.TakeResultPolylines(arrays), 1);
    // New results are appended to what the vector already holds.
    ASSERT_EQ(arrays.size(), 2u);
    // The circle runs counter-clockwise, so -1 is outwards and the radius grows from 5 to 6.
    EXPECT_NEAR(arrays[1][0].distanceTo({50, 50}), 6.0, 1e-9);
}

TEST_F(CurveOffsetTest, UnusableStepKeepsTheResults) {
    const ge::Polyline2d square(kSquareCounterClockwise);
    CurveOffset engine;
    engine.SetCurve(&square);
    ASSERT_EQ(engine.Offset(1, 1), 1);
    engine.tolerance = 0;
    std::vector<PointArray> arrays;
    // A step of 0 cannot divide the arcs, so the call returns 0 but keeps the results; the same
    // call succeeds once the tolerance is usable again.
    EXPECT_EQ(engine.TakeResultPolylines(arrays), 0);
    engine.tolerance = 0.2;
    EXPECT_EQ(engine.TakeResultPolylines(arrays), 1);
    EXPECT_EQ(arrays.size(), 1u);
}

TEST_F(CurveOffsetTest, GlobalToleranceIsRestoredAfterEveryStep) {
    // The tolerance is shared by the whole process. No ASSERT may stand between this change and
    // the restoring line, because it would leave the test at once with the changed value still
    // set.
    const ge::Tol saved = ge::Context::gTol;
    ge::Context::gTol = ge::Tol(1e-6, 1e-5);
    const ge::Polyline2d square(kSquareCounterClockwise);
    CurveOffset engine;
    engine.SetCurve(&square);
    engine.SetParams(1, 1);
    engine.Compute();
    std::vector<PointArray> arrays;
    engine.TakeResultPolylines(arrays);
    // A distance this small takes the path that copies the curve, so that path is covered as well.
    engine.Offset(0.0001, 0);
    const ge::Tol after = ge::Context::gTol;
    ge::Context::gTol = saved;
    // The two values differ from each other, so an exchange of the point and vector tolerances
    // would show too.
    EXPECT_EQ(after.equalPoint(), 1e-6);
    EXPECT_EQ(after.equalVector(), 1e-5);
    EXPECT_EQ(arrays.size(), 1u);
}

}  // namespace
}  // namespace kestrix
