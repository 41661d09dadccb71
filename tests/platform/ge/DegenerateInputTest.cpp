// Degenerate and non-finite input: every operation gives a defined answer or a refusal, and
// nothing that comes back holds a non-finite coordinate.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/Matrix2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/platform/ge/GeTestSupport.h"

using namespace ge;
using namespace ge_test;

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();

struct DegenerateCase {
    const char* name;
    std::function<CurvePtr()> make;
    bool hasGeometry;  // false: nothing usable; offsets must be empty
};

void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

// After a good segment comes one of zero length, and the last begins at (6, 1), √2 away from (5,
// 0), so the members do not join.
CompositeCurve2d WithGap() {
    std::vector<CurvePtr> members;
    members.push_back(std::make_unique<LineSeg2d>(Point2d(0, 0), Point2d(5, 0)));
    members.push_back(std::make_unique<LineSeg2d>(Point2d(5, 0), Point2d(5, 0)));
    members.push_back(std::make_unique<LineSeg2d>(Point2d(6, 1), Point2d(6, 5)));
    return CompositeCurve2d(std::move(members));
}

// The control polygon crosses itself so that the derivative vanishes at t = 0.5: a quarter of (4,
// 4), half of (-4, 0) and a quarter of (4, -4) add up to zero. At that point, (2, 3), the
// derivative gives no direction from which to offset.
NurbCurve2d Cusp() {
    KnotVector knots;
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) knots.append(k);
    return NurbCurve2d(3, knots, {{0, 0}, {4, 4}, {0, 4}, {4, 0}});
}

NurbCurve2d AllAtOnePoint() {
    KnotVector knots;
    for (double k : {0, 0, 0, 1, 1, 1}) knots.append(k);
    return NurbCurve2d(2, knots, {{2, 2}, {2, 2}, {2, 2}});
}

// What decides hasGeometry in these cases is whether a finite curve of some length remains: the
// ellipse with one zero radius still has it, with both zero it does not. One NaN or infinite
// coordinate rules out the whole curve.
const DegenerateCase kCases[] = {
    {"zero-length segment", [] { return std::make_unique<LineSeg2d>(Point2d(1, 1), Point2d(1, 1)); }, false},
    {"segment with NaN", [] { return std::make_unique<LineSeg2d>(Point2d(0, 0), Point2d(kNaN, 1)); }, false},
    {"segment to infinity", [] { return std::make_unique<LineSeg2d>(Point2d(0, 0), Point2d(kInf, 1)); }, false},
    {"zero radius arc", [] { return std::make_unique<CircArc2d>(Point2d(1, 1), 0.0); }, false},
    {"zero sweep arc", [] { return std::make_unique<CircArc2d>(Point2d(1, 1), 2.0, 1.0, 1.0); }, false},
    {"arc with NaN centre", [] { return std::make_unique<CircArc2d>(Point2d(kNaN, 1), 2.0); }, false},
    {"arc through collinear points",
     [] { return std::make_unique<CircArc2d>(Point2d(0, 0), Point2d(1, 1), Point2d(2, 2)); }, false},
    {"flat ellipse",
     [] { return std::make_unique<EllipArc2d>(Point2d(0, 0), Vector2d(1, 0), Vector2d(0, 1), 3.0, 0.0); }, true},
    {"point ellipse",
     [] { return std::make_unique<EllipArc2d>(Point2d(0, 0), Vector2d(1, 0), Vector2d(0, 1), 0.0, 0.0); }, false},
    {"ellipse with NaN radius",
     [] { return std::make_unique<EllipArc2d>(Point2d(0, 0), Vector2d(1, 0), Vector2d(0, 1), kNaN, 1.0); }, false},
    {"empty polyline", [] { return std::make_unique<Polyline2d>(); }, false},
    {"one-point polyline",
     [] {
         return std::make_unique<Polyline2d>(std::vector<Point2d>{{1, 2}});
     },
     false},
    {"coincident polyline",
     [] {
         return std::make_unique<Polyline2d>(std::vector<Point2d>{{1, 2}, {1, 2}, {1, 2}});
     },
     false},
    {"polyline with repeats",
     [] {
         // Without the repeats this is (0, 0), (5, 0), (5, 5); a repeated point gives a side
         // without direction.
         return std::make_unique<Polyline2d>(std::vector<Point2d>{{0, 0}, {0, 0}, {5, 0}, {5, 0}, {5, 5}});
     },
     true},
    {"polyline with NaN",
     [] {
         return std::make_unique<Polyline2d>(std::vector<Point2d>{{0, 0}, {kNaN, 0}, {5, 5}});
     },
     false},
    {"polyline to infinity",
     [] {
         return std::make_unique<Polyline2d>(std::vector<Point2d>{{0, 0}, {kInf, 0}, {5, 5}});
     },
     false},
    {"back and forth polyline",
     [] {
         // The path turns by 180° at (5, 0), so the two sides lie on one another and enclose
         // nothing.
         return std::make_unique<Polyline2d>(std::vector<Point2d>{{0, 0}, {5, 0}, {0, 0}});
     },
     true},
    {"figure eight",
     [] {
         // The sides (0, 0)-(4, 4) and (4, 0)-(0, 4) cross at (2, 2), so the two loops run in
         // opposite directions, and an offset to one side of the path is inward for one loop and
         // outward for the other.
         return std::make_unique<Polyline2d>(std::vector<Point2d>{{0, 0}, {4, 4}, {4, 0}, {0, 4}, {0, 0}});
     },
     true},
    {"closed with repeated corners",
     [] {
         return std::make_unique<Polyline2d>(
             std::vector<Point2d>{{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 4}, {0, 0}});
     },
     true},
    {"huge coordinates",
     [] {
         // Near 1e12 neighbouring doubles are about 1.2e-4 apart, so coordinates here are finite
         // but much coarser than in the other cases.
         return std::make_unique<Polyline2d>(std::vector<Point2d>{{1e12, 0}, {1e12 + 5, 0}, {1e12 + 5, 5}});
     },
     true},
    {"undefined NURBS", [] { return std::make_unique<NurbCurve2d>(); }, false},
    {"NURBS at one point", [] { return std::make_unique<NurbCurve2d>(AllAtOnePoint()); }, false},
    {"NURBS with a cusp", [] { return std::make_unique<NurbCurve2d>(Cusp()); }, true},
    {"empty composite", [] { return std::make_unique<CompositeCurve2d>(); }, false},
    {"composite with a gap", [] { return std::make_unique<CompositeCurve2d>(WithGap()); }, true},
};

// Checks the samples and, for a composite, each member again through recursion, since 33 samples
// over the whole curve can pass over a short member. An empty sample list counts as finite.
bool AllFinite(const Curve2d& curve) {
    for (const Point2d& p : curve.getSamplePoints(33))
        if (!p.isFinite()) return false;
    if (curve.type() == EntityId::kCompositeCrv2d)
        for (const CurvePtr& m : static_cast<const CompositeCurve2d&>(curve).curves())
            if (!AllFinite(*m)) return false;
    return true;
}

class DegenerateInputTest : public ::testing::TestWithParam<DegenerateCase> {};
}  // namespace

TEST_P(DegenerateInputTest, QueriesAnswerWithoutFailing) {
    const CurvePtr curve = GetParam().make();
    const Interval interval = curve->getInterval();
    // An unbounded range has no middle, and -∞ + ∞ would give NaN, so 0 is used instead.
    const double mid = interval.isBounded() ? 0.5 * (interval.lowerBound() + interval.upperBound()) : 0.0;
    (void)curve->length();
    (void)curve->isClosed();
    (void)curve->orthoBoundBlock();
    (void)curve->paramAtLength(interval.lowerBound(), 1.0);
    const std::vector<Point2d> samples = curve->getSamplePoints(5);
    EXPECT_TRUE(samples.empty() || samples.size() == 5u);
    const double distance = curve->distanceTo({3, 4});
    // NaN is the accepted answer where a curve has nothing to measure to.
    EXPECT_TRUE(std::isnan(distance) || distance >= 0.0);
    EXPECT_FALSE(curve->isOn({kNaN, 0}));
    EXPECT_TRUE(std::isnan(curve->distanceTo({kNaN, 0})));
    (void)curve->distanceTo(LineSeg2d({0, 0}, {1, 1}));
    CurvePtr first, second;
    // Nothing is asserted about the pieces, since not every case has a curve to cut; the call only
    // has to return.
    curve->getSplitCurves(mid, first, second);
    CurvePtr copy = curve->copyCurve();
    copy->reverseParam();
    Matrix2d broken;
    broken.entry[0][0] = kNaN;
    EXPECT_FALSE(copy->transformBy(broken));
    (void)copy->rotateBy(1.0, {1, 1});
    EXPECT_FALSE(copy->rotateBy(kInf));
}

TEST_P(DegenerateInputTest, OffsetsAreFiniteOrAbsent) {
    const CurvePtr curve = GetParam().make();
    // Three corner styles by three distances give nine offsets per curve. A distance of 10 is more
    // than the closed shapes, 4 wide, can take inwards.
    for (OffsetCrvExtType corner : {OffsetCrvExtType::kFillet, OffsetCrvExtType::kChamfer, OffsetCrvExtType::kExtend})
        for (double d : {1.0, -1.0, 10.0}) {
            std::vector<CurvePtr> result;
            curve->getTrimmedOffset(d, result, corner);
            // Without geometry an empty list is required; with it an empty list also passes, and
            // only finiteness is checked.
            if (!GetParam().hasGeometry) {
                EXPECT_TRUE(result.empty()) << d;
            }
            for (const CurvePtr& c : result) EXPECT_TRUE(AllFinite(*c)) << d;
        }
}

INSTANTIATE_TEST_SUITE_P(Curves, DegenerateInputTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name = info.param.name;
    // GoogleTest wants unique names of letters, digits and underscores, so "zero-length segment"
    // becomes zero_length_segment. The cast matters because isalnum is undefined for negative char
    // values other than EOF.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});
