// Trimmed offsets checked against shapely and scipy: every sample of an offset lies at the
// distance from the exact source (round corners), or not inside it (extended corners), or only
// inside it next to a corner (chamfers); and the offset's length agrees with what GEOS makes
// of the densified source with the same join style (for open curved sources, where GEOS's own
// offset is not exact enough, with the exact length that tests/support/oracle.py integrates).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/ge/CircArc2d.h"
#include "platform/ge/CompositeCurve2d.h"
#include "platform/ge/EllipArc2d.h"
#include "platform/ge/LineSeg2d.h"
#include "platform/ge/NurbCurve2d.h"
#include "platform/ge/Polyline2d.h"
#include "tests/platform/ge/GeTestSupport.h"
#include "tests/support/Oracle.h"

using namespace ge;
using namespace ge_test;
using testing_support::Num;
using testing_support::Points;

namespace {
// A source curve together with its description for the oracle.
struct Source {
    CurvePtr curve;
    std::vector<std::string> parts;
    bool closed = false;
};

std::string PolylinePart(const std::vector<Point2d>& points) { return "part polyline " + Points(points); }

std::string ArcPart(const CircArc2d& arc) {
    const double sweep = arc.endAng() - arc.startAng();
    return "part arc " + Num(arc.center().x) + " " + Num(arc.center().y) + " " + Num(arc.radius()) + " " +
           Num(arc.worldAngle(arc.startAng())) + " " + Num(arc.isClockWise() ? -sweep : sweep);
}

std::string EllipsePart(const EllipArc2d& e) {
    return "part ellipse " + Num(e.center().x) + " " + Num(e.center().y) + " " + Num(e.majorAxis().x) + " " +
           Num(e.majorAxis().y) + " " + Num(e.minorAxis().x) + " " + Num(e.minorAxis().y) + " " + Num(e.majorRadius()) +
           " " + Num(e.minorRadius()) + " " + Num(e.startAng()) + " " + Num(e.endAng());
}

std::string NurbsPart(int degree, const std::vector<double>& knots, const std::vector<Point2d>& points,
                      const std::vector<double>& weights) {
    std::string text = "part nurbs " + std::to_string(degree) + " " + std::to_string(knots.size());
    for (double k : knots) text += " " + Num(k);
    text += " " + Points(points) + " " + std::to_string(weights.size());
    for (double w : weights) text += " " + Num(w);
    return text;
}

Source Line() {
    return {std::make_unique<LineSeg2d>(Point2d(0, 0), Point2d(10, 3)), {PolylinePart({{0, 0}, {10, 3}})}};
}

Source Zigzag() {
    const std::vector<Point2d> points{{0, 0}, {10, 0}, {10, 10}, {3, 12}, {0, 20}};
    return {std::make_unique<Polyline2d>(points), {PolylinePart(points)}};
}

// A block with two teeth and two slots 3 wide: the inward offset loses the teeth, the outward
// one closes the slots.
Source Comb() {
    const std::vector<Point2d> points{{0, 0},   {30, 0}, {30, 10}, {27, 10}, {27, 4}, {24, 4}, {24, 10},
                                      {21, 10}, {21, 4}, {18, 4},  {18, 10}, {0, 10}, {0, 0}};
    return {std::make_unique<Polyline2d>(points), {PolylinePart(points)}, true};
}

// A jagged ring: 10,000 vertices at evenly spaced angles, each at 100 ± 3 (uniform, drawn per
// vertex): most sides far shorter than the distance and steep to the ring, so that nearly all of
// the raw offset lies inside the offset area and only a few pieces cut it.
Source JaggedRing() {
    unsigned long long state = 5;
    std::vector<Point2d> points;
    for (int i = 0; i < 10000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double r = 100.0 + (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 6.0;
        const double a = 2 * kPi * i / 10000;
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    points.push_back(points.front());
    return {std::make_unique<Polyline2d>(points), {PolylinePart(points)}, true};
}

// The zigzag block: offset by 2, each side's offset crosses some twenty others; the joins across
// the valleys lie along one another, as do the squared-off tips; the offsets of the block's sides
// pass through crossings of the corner pieces and through ends of the teeth's offsets.
Source DenseZigzag() {
    const std::vector<Point2d> points = ZigzagBlockPoints();
    return {std::make_unique<Polyline2d>(points), {PolylinePart(points)}, true};
}

// A ring of 300 spikes, its corners alternately at radius 100 and 50: the squared-off tips of the
// outward offset each lie across the next tips, which cover all of each but a bit at its ends, and
// the joins across the valleys lie across the next valleys' joins and sides' bands.
Source SpikeRing() {
    std::vector<Point2d> points;
    constexpr int kSides = 600;
    for (int i = 0; i < kSides; ++i) {
        const double a = 2 * kPi * i / kSides, r = i % 2 == 0 ? 100.0 : 50.0;
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    points.push_back(points.front());
    return {std::make_unique<Polyline2d>(points), {PolylinePart(points)}, true};
}

// An open arc of radius 10 in 300 short sides turning right, nine tenths of the way round, with
// a notch 0.6 deep a third of the way along: offset by 6, ten times the notch, the outside bridges
// it and the inside fills it. Beyond it the sides bend away from the outside by more than half a
// turn in all.
Source NotchedArc() {
    std::vector<Point2d> points;
    constexpr int kSides = 300;
    for (int i = 0; i <= kSides; ++i) {
        const int fromNotch = std::abs(i - kSides / 3);
        const double depth = fromNotch == 0 ? 0.6 : fromNotch == 1 ? 0.3 : 0.0;
        const double a = kPi / 2 - 1.8 * kPi * i / kSides, r = 10.0 - depth;
        points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return {std::make_unique<Polyline2d>(points), {PolylinePart(points)}};
}

// A hook: a line, three quarters of a circle of radius 10 in 300 short sides turning right, and a
// tail back up towards the line that stops 3.5 short of it. Offset by 4 the outside's tail runs
// into the band of the line across the chain and stops there; the inside leaves the line where
// the tail's band begins, and a loop round the curl.
Source Hook() {
    std::vector<Point2d> points{{-40, 0}};
    constexpr int kSides = 300;
    for (int i = 0; i <= kSides; ++i) {
        const double a = kPi / 2 - 1.5 * kPi * i / kSides;
        points.push_back({10 * std::cos(a), -10 + 10 * std::sin(a)});
    }
    points.push_back({-10, -3.5});
    return {std::make_unique<Polyline2d>(points), {PolylinePart(points)}};
}

Source ArcCcw() {
    auto arc = std::make_unique<CircArc2d>(Point2d(0, 0), 10.0, 0.3, 2.5);
    std::string part = ArcPart(*arc);
    return {std::move(arc), {part}};
}

Source ArcCw() {
    auto arc = std::make_unique<CircArc2d>(Point2d(5, 5), 4.0, 0.0, 4.0, Vector2d(1, 1), true);
    std::string part = ArcPart(*arc);
    return {std::move(arc), {part}};
}

Source Ellipse() {
    const Vector2d major(std::cos(0.3), std::sin(0.3));
    auto e = std::make_unique<EllipArc2d>(Point2d(3, -2), major, major.perpVector(), 20.0, 8.0);
    std::string part = EllipsePart(*e);
    return {std::move(e), {part}, true};
}

Source EllipticalArc() {
    auto e = std::make_unique<EllipArc2d>(Point2d(0, 0), Vector2d(1, 0), Vector2d(0, -1), 12.0, 5.0, 0.5, 4.0);
    std::string part = EllipsePart(*e);
    return {std::move(e), {part}};
}

// A stadium with one corner made sharp: lines and a half circle meeting tangentially, and two
// real corners.
Source ClosedComposite() {
    std::vector<CurvePtr> members;
    members.push_back(std::make_unique<LineSeg2d>(Point2d(0, 0), Point2d(20, 0)));
    members.push_back(std::make_unique<CircArc2d>(Point2d(20, 5), 5.0, -kPi / 2, kPi / 2));
    members.push_back(std::make_unique<LineSeg2d>(Point2d(20, 10), Point2d(5, 10)));
    members.push_back(std::make_unique<LineSeg2d>(Point2d(5, 10), Point2d(0, 0)));
    std::vector<std::string> parts{PolylinePart({{0, 0}, {20, 0}}), ArcPart(static_cast<CircArc2d&>(*members[1])),
                                   PolylinePart({{20, 10}, {5, 10}}), PolylinePart({{5, 10}, {0, 0}})};
    return {std::make_unique<CompositeCurve2d>(std::move(members)), parts, true};
}

// An S of a line, a left arc, a right arc and a line, then a sharp turn down.
Source OpenComposite() {
    std::vector<CurvePtr> members;
    members.push_back(std::make_unique<LineSeg2d>(Point2d(0, 0), Point2d(10, 0)));
    members.push_back(std::make_unique<CircArc2d>(Point2d(10, 5), 5.0, -kPi / 2, 0.0));
    members.push_back(std::make_unique<CircArc2d>(Point2d(25, 5), 10.0, -kPi, -kPi / 2, Vector2d::kXAxis, true));
    members.push_back(std::make_unique<LineSeg2d>(Point2d(25, 15), Point2d(35, 15)));
    members.push_back(std::make_unique<LineSeg2d>(Point2d(35, 15), Point2d(35, 5)));
    std::vector<std::string> parts{PolylinePart({{0, 0}, {10, 0}}), ArcPart(static_cast<CircArc2d&>(*members[1])),
                                   ArcPart(static_cast<CircArc2d&>(*members[2])), PolylinePart({{25, 15}, {35, 15}}),
                                   PolylinePart({{35, 15}, {35, 5}})};
    return {std::make_unique<CompositeCurve2d>(std::move(members)), parts};
}

Source Nurbs(const std::vector<double>& knotValues, const std::vector<Point2d>& points,
             const std::vector<double>& weights, bool closed) {
    KnotVector knots(1e-9);
    for (double k : knotValues) knots.append(k);
    return {
        std::make_unique<NurbCurve2d>(3, knots, points, weights), {NurbsPart(3, knotValues, points, weights)}, closed};
}

// Open, rational, and nowhere bent tighter than a radius of 3: its offsets need no trimming.
Source GentleNurbs() {
    return Nurbs({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {{0, 0}, {6, 5}, {12, -3}, {18, 4}, {24, -1}, {30, 2}},
                 {1, 1.5, 0.8, 1.2, 1, 1}, false);
}

// Closed, rational, with bends as tight as a radius of 1.3: offsets by 2 cut loops off on both
// sides; and a corner where it closes.
Source WavyClosedNurbs() {
    return Nurbs({0, 0, 0, 0, 1.0 / 7, 2.0 / 7, 3.0 / 7, 4.0 / 7, 5.0 / 7, 6.0 / 7, 1, 1, 1, 1},
                 {{0, 0}, {8, -2}, {16, 0}, {18, 8}, {14, 6}, {12, 14}, {4, 12}, {6, 6}, {-2, 8}, {0, 0}},
                 {1, 1, 2, 1, 1, 1, 0.6, 1, 1, 1}, true);
}

struct Case {
    const char* name;
    Source (*make)();
    double distance;
    // GEOS draws round corners as chords: over the ring's thousands of corners its length falls
    // short of the true one by about a micrometre per thousand; round the spike ring's three
    // hundred tips its chords of one tip's corner meet the next tip's a little off ours.
    double lengthTol = 1e-3;
    // The side (the distance's sign) whose offset closes a loop round a hole of GEOS's buffer,
    // which its offset curve leaves out (oracle.py, buffer_holes): the reference adds the hole.
    double holeSide = 0.0;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"line", Line, 2.0},
    {"polyline", Zigzag, 2.0},
    {"closed_polyline", Comb, 2.0},
    {"jagged_ring", JaggedRing, 2.0, 2e-3},
    {"dense_zigzag", DenseZigzag, 2.0},
    {"spike_ring", SpikeRing, 3.0, 3e-3},
    {"notched_arc", NotchedArc, 6.0},
    {"hook", Hook, 4.0, 1e-3, -1.0},
    {"arc", ArcCcw, 2.0},
    {"clockwise_arc", ArcCw, 1.5},
    {"ellipse", Ellipse, 2.0},
    {"elliptical_arc", EllipticalArc, 1.5},
    {"closed_composite", ClosedComposite, 2.0},
    {"open_composite", OpenComposite, 2.0},
    {"nurbs", GentleNurbs, 2.0},
    {"closed_nurbs", WavyClosedNurbs, 2.0},
};

// Points along every piece of an offset curve.
std::vector<Point2d> Samples(const Curve2d& curve) {
    std::vector<Point2d> points = curve.getSamplePoints(200);
    if (curve.type() == EntityId::kCompositeCrv2d)
        for (const CurvePtr& member : static_cast<const CompositeCurve2d&>(curve).curves()) {
            const std::vector<Point2d> more = member->getSamplePoints(3);
            points.insert(points.end(), more.begin(), more.end());
        }
    if (curve.type() == EntityId::kPolyline2d) {
        const auto& poly = static_cast<const Polyline2d&>(curve);
        for (int i = 0; i + 1 < poly.numFitPoints(); ++i) points.push_back(poly.evalPoint(i + 0.5));
    }
    return points;
}

// Adds our offsets to the oracle's batch as `id`, after `header` (the offset's settings and the
// source), and keeps their length by id.
void AddOffsets(const std::string& id, const std::string& header, const std::vector<CurvePtr>& offsets,
                testing_support::Oracle& oracle, std::map<std::string, double>& ourLengths) {
    std::string fields = header + "\n" + std::to_string(offsets.size());
    double length = 0;
    for (const CurvePtr& o : offsets) {
        fields += "\ncurve " + Points(Samples(*o));
        length += o->length();
    }
    ourLengths[id] = length;
    oracle.Add("offset", id, fields);
}

class OffsetOracleTest : public ::testing::TestWithParam<Case> {};
}  // namespace

TEST_P(OffsetOracleTest, AgreesWithShapely) {
    const Case& c = GetParam();
    const char* joins[] = {"round", "bevel", "mitre"};
    const OffsetCrvExtType corners[] = {OffsetCrvExtType::kFillet, OffsetCrvExtType::kChamfer,
                                        OffsetCrvExtType::kExtend};
    testing_support::Oracle oracle;
    std::map<std::string, double> ourLengths;
    const Source source = c.make();
    std::string partsText = std::to_string(source.parts.size());
    for (const std::string& part : source.parts) partsText += "\n" + part;
    for (double sign : {1.0, -1.0})
        for (int j = 0; j < 3; ++j) {
            const double d = sign * c.distance;
            std::vector<CurvePtr> offsets;
            source.curve->getTrimmedOffset(d, offsets, corners[j]);
            const std::string id = std::string(joins[j]) + (sign > 0 ? "_left" : "_right");
            AddOffsets(id, Num(d) + " " + joins[j] + " " + (source.closed ? "1" : "0") + "\n" + partsText, offsets,
                       oracle, ourLengths);
            if (sign == c.holeSide)
                oracle.Add("buffer_holes", id + "_hole", Num(d) + " " + joins[j] + "\n" + partsText);
        }
    const auto answers = oracle.Run();
    for (const auto& [id, length] : ourLengths) {
        SCOPED_TRACE(std::string(c.name) + " " + id);
        const auto it = answers.find(id);
        ASSERT_TRUE(it != answers.end() && it->second.size() == 3);
        const double above = it->second[0], below = it->second[1];
        double geosLength = it->second[2];
        if (const auto hole = answers.find(id + "_hole"); hole != answers.end()) {
            ASSERT_EQ(hole->second.size(), 1u);
            geosLength += hole->second[0];
        }
        EXPECT_LE(below, 1e-6) << "a sample lies closer to the source than the distance";
        if (id.rfind("round", 0) == 0) {
            EXPECT_LE(above, 1e-6) << "a sample lies beyond the distance";
        }
        EXPECT_NEAR(length, geosLength, c.lengthTol);
        EXPECT_GT(length, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, OffsetOracleTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Star-shaped polygons with random radii: many sharp corners on both sides, loops to cut off.
TEST(RandomPolygonOffsetTest, AgreesWithShapely) {
    unsigned long long state = 2024;
    auto next = [&state](double lo, double hi) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + (hi - lo) * static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    const char* joins[] = {"round", "bevel", "mitre"};
    const OffsetCrvExtType corners[] = {OffsetCrvExtType::kFillet, OffsetCrvExtType::kChamfer,
                                        OffsetCrvExtType::kExtend};
    testing_support::Oracle oracle;
    std::map<std::string, double> ourLengths;
    for (int polygon = 0; polygon < 24; ++polygon) {
        std::vector<double> angles;
        for (int i = 0; i < 40; ++i) angles.push_back(next(0, 2 * kPi));
        std::sort(angles.begin(), angles.end());
        std::vector<Point2d> points;
        for (double a : angles) {
            const double r = next(5, 10);
            points.push_back({r * std::cos(a), r * std::sin(a)});
        }
        points.push_back(points.front());
        const Polyline2d star(points);
        const std::string part = "1\n" + PolylinePart(points);
        for (double d : {0.8, -0.8})
            for (int j = 0; j < 3; ++j) {
                std::vector<CurvePtr> offsets;
                star.getTrimmedOffset(d, offsets, corners[j]);
                const std::string id = std::to_string(polygon) + "_" + joins[j] + (d > 0 ? "_in" : "_out");
                for (const CurvePtr& o : offsets) EXPECT_TRUE(o->isClosed()) << id;
                AddOffsets(id, Num(d) + " " + joins[j] + " 1\n" + part, offsets, oracle, ourLengths);
            }
    }
    const auto answers = oracle.Run();
    for (const auto& [id, length] : ourLengths) {
        const auto it = answers.find(id);
        ASSERT_TRUE(it != answers.end() && it->second.size() == 3) << id;
        EXPECT_LE(it->second[1], 1e-6) << id << ": a sample lies closer to the polygon than the distance";
        EXPECT_NEAR(length, it->second[2], 1e-3) << id;
    }
}

namespace {
struct Walk {
    std::vector<Point2d> points;
    double distance;
};

// Open random walks of 4 to 30 vertices that bend one way on the whole, many crossing themselves,
// each with a distance of 1 to 5.
std::vector<Walk> RandomWalks(int count) {
    unsigned long long state = 99;
    auto next = [&state](double lo, double hi) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return lo + (hi - lo) * static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    std::vector<Walk> walks;
    for (int walk = 0; walk < count; ++walk) {
        const int steps = static_cast<int>(next(3, 30));
        std::vector<Point2d> points{{0, 0}};
        double heading = next(0, 2 * kPi);
        const double bend = next(-0.8, 0.8);
        for (int i = 0; i < steps; ++i) {
            heading += bend + next(-1.2, 1.2);
            const double length = next(1, 8);
            points.push_back(points.back() + Vector2d(std::cos(heading), std::sin(heading)) * length);
        }
        walks.push_back({points, next(1, 5)});
    }
    return walks;
}

struct WalkOffsets {
    std::map<std::string, double> ourLengths;            // by id
    std::map<std::string, std::vector<double>> answers;  // the oracle's, by id
};

// Offsets 40 random walks on both sides and asks the oracle about each, as <walk>_left and
// _right, with the edge of shapely's buffer on each side as <id>_edge (round corners).
WalkOffsets OffsetRandomWalks(OffsetCrvExtType corner) {
    const std::vector<Walk> walks = RandomWalks(40);
    testing_support::Oracle oracle;
    WalkOffsets result;
    std::map<std::string, double>& ourLengths = result.ourLengths;
    const char* join = corner == OffsetCrvExtType::kFillet ? "round" : "mitre";
    for (size_t walk = 0; walk < walks.size(); ++walk) {
        const Polyline2d polyline(walks[walk].points);
        for (double d : {walks[walk].distance, -walks[walk].distance}) {
            std::vector<CurvePtr> offsets;
            polyline.getTrimmedOffset(d, offsets, corner);
            const std::string id = std::to_string(walk) + (d > 0 ? "_left" : "_right");
            AddOffsets(id, Num(d) + " " + join + " 0\n1\n" + PolylinePart(walks[walk].points), offsets, oracle,
                       ourLengths);
            if (corner == OffsetCrvExtType::kFillet)
                oracle.Add("buffer_side", id + "_edge", Num(d) + "\n" + Points(walks[walk].points));
        }
    }
    result.answers = oracle.Run();
    return result;
}
}  // namespace

// With round corners the offset is the edge of GEOS's buffer that lies on its side (oracle.py,
// buffer_side), with the loops round the buffer's holes: stretches that run round into a band
// across the chain keep what lies outside it.
TEST(RandomOpenPolylineOffsetTest, KeepsTheEdgeOfShapelysBufferOnItsSide) {
    const auto [ourLengths, answers] = OffsetRandomWalks(OffsetCrvExtType::kFillet);
    for (const auto& [id, length] : ourLengths) {
        SCOPED_TRACE(id);
        const auto it = answers.find(id), edge = answers.find(id + "_edge");
        ASSERT_TRUE(it != answers.end() && it->second.size() == 3);
        ASSERT_TRUE(edge != answers.end() && edge->second.size() == 1);
        EXPECT_LE(it->second[0], 1e-6) << "a sample lies beyond the distance";
        EXPECT_LE(it->second[1], 1e-6) << "a sample lies closer to the walk than the distance";
        EXPECT_NEAR(length, edge->second[0], 1e-3);
    }
}

// With extended corners no stretch is kept within the distance of the walk: not round its ends,
// nor in the corner where the other side turns outwards.
TEST(RandomOpenPolylineOffsetTest, ExtendedCornersComeNoNearerThanTheDistance) {
    const auto [ourLengths, answers] = OffsetRandomWalks(OffsetCrvExtType::kExtend);
    for (const auto& [id, length] : ourLengths) {
        SCOPED_TRACE(id);
        const auto it = answers.find(id);
        ASSERT_TRUE(it != answers.end() && it->second.size() == 3);
        EXPECT_LE(it->second[1], 1e-6) << "a sample lies closer to the walk than the distance";
    }
}
