// Every slot of the curve classes that answers S_OK writes each of its results. Each result
// variable is filled with a value that no slot gives before the call, so a slot that leaves one
// alone shows up as "poison" instead of passing off the caller's old value as its answer.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/core/geometry/CurveTestSupport.h"

namespace {

using namespace core_test;

// Calls slots of seven curve classes and compares the status and the text of all they wrote with
// expected strings. Ask makes one fresh result wrapper per output, passes their raw addresses to
// the slot and joins what each wrapper then holds into a string; the Describe overloads and Number
// supply the wording. Each Rows function builds its curves and makes its calls while filling its
// table, so the rows it returns hold finished text and no longer need the curves. The
// parameterized test at the end runs one such function per class and compares row by row.
std::string Number(double value) {
    // The C library may print infinity as "inf" or "infinity", so the spelling the rows expect is
    // fixed here.
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[32];
    // Rounding noise would make the text unstable, so anything closer to zero than 1e-9 prints as
    // "0"; this also turns negative zero into "0" instead of "-0". Six significant digits give
    // 1.73205 for the square root of 3, which is the form the expected strings have to use.
    std::snprintf(text, sizeof text, "%.6g", std::fabs(value) < 1e-9 ? 0.0 : value);
    return text;
}

std::string PointText(Xy xy) { return "(" + Number(xy.x) + ", " + Number(xy.y) + ")"; }

// The objects a slot hands out, as text.
std::string Describe(IUxGePoint2d* point) { return PointText(PointValue(point)); }

// The coordinates start as NaN, so a get that writes nothing shows up as "nan" and not as a
// believable number. The leading word keeps a vector from reading like a point with the same
// coordinates.
std::string Describe(IUxGeVector2d* vector) {
    Xy xy{NAN, NAN};
    vector->get(&xy.x, &xy.y);
    return "vector " + PointText(xy);
}

std::string Describe(IUxGeLineSeg2d* segment) {
    Ends e{NAN, NAN, NAN, NAN};
    segment->get(&e.x1, &e.y1, &e.x2, &e.y2);
    return "segment " + PointText({e.x1, e.y1}) + "-" + PointText({e.x2, e.y2});
}

// Works only through the segment interface: an object that does not offer it reads as "no
// segment", which matches no expected string and so fails the row without a call through a null
// pointer.
std::string Describe(IUxGeLinearEnt2d* line) {
    const auto segment = com::ComPtr<IUxGeLinearEnt2d>(line).As<IUxGeLineSeg2d>();
    return segment ? Describe(segment.Get()) : "no segment";
}

// A curve by its ends, whatever its class.
std::string Describe(IUxGeCurve2d* curve) {
    // The second call overwrites the flag of the first and neither is read; the two points alone
    // make the text. Curves that share their ends read alike, so a piece from (2, 0) around the
    // corner (4, 0) to (4, 3) is just "(2, 0)-(4, 3)".
    com::ComPtr<IUxGePoint2d> start, end;
    VARIANT_BOOL has = VARIANT_FALSE;
    curve->hasStartPoint(start.Put(), &has);
    curve->hasEndPoint(end.Put(), &has);
    return "curve " + Describe(start.Get()) + "-" + Describe(end.Get());
}

// Gives only the number of points, not their positions.
std::string Describe(IUxGePoint2dArray* array) { return "array of " + std::to_string(PointsOf(array).size()); }

std::string Describe(ISet* set) {
    std::string text = "set [";
    // The opening "set [" is 5 characters long, so a longer text means a member is already in it
    // and a comma is due. An empty set stays "set []", which differs from "null".
    for (const auto& member : CurvesOf(set)) text += (text.size() > 5 ? ", " : "") + Describe(member.Get());
    return text + "]";
}

// Result variables, filled with their poison; Text tells what the slot left in them.
class Flag {
public:
    VARIANT_BOOL* Put() { return &value_; }
    std::string Text() const {
        if (value_ == VARIANT_TRUE) return "true";
        if (value_ == VARIANT_FALSE) return "false";
        // VARIANT_TRUE is -1, so a slot that stores a plain 1 reads as "flag 1" and fails the row,
        // although C++ would take 1 as true.
        return value_ == kPoison ? "poison" : "flag " + std::to_string(value_);
    }

private:
    // Fits the 16 bits of a VARIANT_BOOL and is neither 0 nor -1, the two valid values.
    static constexpr VARIANT_BOOL kPoison = 0x2A2A;
    VARIANT_BOOL value_ = kPoison;
};

// The exact comparison with the poison is sound because the value is only stored and read back,
// with no arithmetic in between that could round it.
class Real {
public:
    double* Put() { return &value_; }
    std::string Text() const { return value_ == kPoison ? "poison" : Number(value_); }

private:
    // Has to be an ordinary number: NaN never equals itself, so the test for poison would fail,
    // and infinity is a result some rows expect.
    static constexpr double kPoison = -7.25e77;
    double value_ = kPoison;
};

class Count {
public:
    LONG* Put() { return &value_; }
    std::string Text() const { return value_ == kPoison ? "poison" : std::to_string(value_); }

private:
    // Must stay away from the counts the rows expect, which are 0 and 2.
    static constexpr LONG kPoison = 0x2A2A2A;
    LONG value_ = kPoison;
};

// Holds an interface pointer a slot hands out, in one of three states: poison, null or a live
// object. Only a live object is described, and the reference that came with it is released here.
template <class I>
class Object {
public:
    Object() = default;
    // Two copies would each release the one reference the slot gave, so copying is ruled out.
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    // Runs when the tuple in Ask goes away, after the text has been taken. Null and poison are
    // skipped, since Release through either would be a call on no object.
    ~Object() {
        if (Owned()) value_->Release();
    }
    // Meant for one call per wrapper: the address is given out without releasing what is already
    // held, so a second result would overwrite the first and leak its reference.
    I** Put() { return &value_; }
    std::string Text() const {
        // This check has to come first, because the poison is not null and Describe would use it
        // as a real object.
        if (value_ == Poison()) return "poison";
        return value_ ? Describe(value_) : "null";
    }

private:
    // A function and not a constant like the other poisons, because reinterpret_cast is not
    // allowed in a constant expression.
    static I* Poison() { return reinterpret_cast<I*>(uintptr_t{0x2A2A}); }
    bool Owned() const { return value_ && value_ != Poison(); }
    I* value_ = Poison();
};

using Point = Object<IUxGePoint2d>;
using CurveSlot = Object<IUxGeCurve2d>;
using Pieces = Object<ISet>;

struct Answer {
    HRESULT hr;
    std::string written;
};

// Calls the slot with a fresh poisoned variable of each kind and reads back what it wrote, the
// texts joined by spaces in argument order.
template <class... Outs, class Call>
Answer Ask(Call&& call) {
    // The tuple builds its wrappers in place, which suits the uncopyable Object, and each starts
    // out poisoned. They live until Ask returns, so every text is made before any object is
    // released.
    std::tuple<Outs...> outs;
    // The addresses reach the call in the order of the template arguments, so Ask<Point, Flag>
    // needs a lambda that takes the point first and the flag second. Inputs such as the tolerance
    // are captured or written in the lambda itself.
    const HRESULT hr = std::apply([&](Outs&... out) { return call(out.Put()...); }, outs);
    std::string written;
    // A fold over the comma operator runs left to right, so the texts keep argument order. A space
    // goes in only once something is written: a count, two points and a flag become "2 (-2, 0) (2,
    // 0) true".
    std::apply([&](const Outs&... out) { ((written += (written.empty() ? "" : " ") + out.Text()), ...); }, outs);
    return {hr, written};
}

// The answer is already computed when the row is made; slot is only the label shown when a check
// fails.
struct Row {
    const char* slot;
    Answer answer;
    const char* expected;
};

// Holds a function and not a finished table, so the curves are created when the test body runs and
// not while the tests are being registered.
struct CurveClass {
    const char* name;
    std::vector<Row> (*rows)();
};

// GoogleTest finds this by argument-dependent lookup and prints the class name for the parameter;
// otherwise it would dump the bytes of the struct.
void PrintTo(const CurveClass& curveClass, std::ostream* os) { *os << curveClass.name; }

com::ComPtr<IUxGeCurve2d> CurveOfSegment(double x1, double y1, double x2, double y2) {
    return MakeSegment(x1, y1, x2, y2).As<IUxGeCurve2d>();
}

com::ComPtr<IUxGeLinearEnt2d> LinearOf(double x1, double y1, double x2, double y2) {
    return MakeSegment(x1, y1, x2, y2).As<IUxGeLinearEnt2d>();
}

// The base line runs along y = 0 from x = 0 to 10. The crossing line stands upright at x = 5, so
// it meets the base at (5, 0) and also serves as the perpendicular case. The line along it covers
// x = 4 to 20, which leaves 4 to 10 in common. For direction, (1, 1) to (4, 5) is a step of (3, 4)
// with length 5, hence (0.6, 0.8).
std::vector<Row> LineSegmentRows() {
    const auto line = LinearOf(0, 0, 10, 0);
    const auto crossing = LinearOf(5, -5, 5, 5), along = LinearOf(4, 0, 20, 0), parallel = LinearOf(0, 1, 10, 1);
    const auto other = CurveOfSegment(0, 3, 1, 3);
    return {
        {"closestPointToCurve",
         Ask<Point>([&](auto r) { return line->closestPointToCurve(other.Get(), nullptr, nullptr, r); }), "null"},
        {"GetParam without a point", Ask<Real>([&](auto r) { return line->GetParam(nullptr, 1, r); }), "-1"},
        {"intersectWidth a crossing line",
         Ask<Point, Flag>([&](auto p, auto r) { return line->intersectWidth(crossing.Get(), p, nullptr, r); }),
         "(5, 0) true"},
        {"intersectWidth a parallel line",
         Ask<Point, Flag>([&](auto p, auto r) { return line->intersectWidth(parallel.Get(), p, nullptr, r); }),
         "null false"},
        {"overlap a line along it",
         Ask<Object<IUxGeLinearEnt2d>, Flag>([&](auto o, auto r) { return line->overlap(along.Get(), o, nullptr, r); }),
         "segment (4, 0)-(10, 0) true"},
        {"overlap a crossing line", Ask<Object<IUxGeLinearEnt2d>, Flag>([&](auto o, auto r) {
             return line->overlap(crossing.Get(), o, nullptr, r);
         }),
         "null false"},
        {"isColinearTo a line along it", Ask<Flag>([&](auto r) { return line->isColinearTo(along.Get(), nullptr, r); }),
         "true"},
        {"isColinearTo a parallel line",
         Ask<Flag>([&](auto r) { return line->isColinearTo(parallel.Get(), nullptr, r); }), "false"},
        {"isPerpendicularTo a crossing line",
         Ask<Flag>([&](auto r) { return line->isPerpendicularTo(crossing.Get(), nullptr, r); }), "true"},
        {"isPerpendicularTo a parallel line",
         Ask<Flag>([&](auto r) { return line->isPerpendicularTo(parallel.Get(), nullptr, r); }), "false"},
        {"direction", Ask<Object<IUxGeVector2d>>([&](auto r) { return LinearOf(1, 1, 4, 5)->direction(r); }),
         "vector (0.6, 0.8)"},
    };
}

com::ComPtr<IUxGeCircArc2d> Circle(double x, double y, double radius) {
    auto arc = Make<IUxGeCircArc2d>(CLSID_UxGeCircArc2d);
    arc->setCR(MakePoint(x, y).Get(), radius);
    return arc;
}

std::vector<Row> CircularArcRows() {
    const auto arc = Circle(0, 0, 2);
    const auto curve = arc.As<IUxGeCurve2d>();
    // The second segment lies on y = x, which would pass through the centre if extended. Its
    // expected count of 0 therefore also requires that the segment ends where it ends and is not
    // treated as an endless line.
    const auto across = LinearOf(-5, 0, 5, 0), away = LinearOf(5, 5, 6, 6);
    // Circles of radius 2 with centres 2 apart meet at x = 1, where y is plus or minus the square
    // root of 4 - 1, or 1.73205. The far circle is 10 away, more than the radii 2 + 1 can bridge.
    const auto other = Circle(2, 0, 2), far = Circle(10, 0, 1);
    // This slot writes into a segment the caller passes in, which Ask cannot poison. A new segment
    // at (7, 7)-(8, 8) is made for each call to play that part: (0, 2) lies on the arc and must
    // replace it, while (3, 3) is about 4.24 from the centre and must leave it as it was.
    const auto tangent = [&](double x, double y) {
        const auto touching = MakeSegment(7, 7, 8, 8);
        const Answer answer = Ask<Flag>([&](auto r) {
            return arc->tangent(MakePoint(x, y).Get(), touching.As<IUxGeLinearEnt2d>().Get(), nullptr, r);
        });
        // The segment is read only after Ask has returned, because the call is what changes it.
        return Answer{answer.hr, answer.written + " " + Describe(touching.Get())};
    };
    return {
        {"setTangentCurve2Param",
         Ask<Flag>([&](auto r) { return arc->setTangentCurve2Param(curve.Get(), curve.Get(), 1, 0, 0, r); }), "false"},
        {"setTangentCurve3Param", Ask<Flag>([&](auto r) {
             return arc->setTangentCurve3Param(curve.Get(), curve.Get(), curve.Get(), 1, 0, 0, 0, r);
         }),
         "false"},
        {"intersectWithLine across", Ask<Count, Point, Point, Flag>([&](auto n, auto a, auto b, auto r) {
             return arc->intersectWithLine(across.Get(), n, a, b, nullptr, r);
         }),
         "2 (-2, 0) (2, 0) true"},
        {"intersectWithLine away", Ask<Count, Point, Point, Flag>([&](auto n, auto a, auto b, auto r) {
             return arc->intersectWithLine(away.Get(), n, a, b, nullptr, r);
         }),
         "0 null null false"},
        {"intersectWithArc crossing", Ask<Count, Point, Point, Flag>([&](auto n, auto a, auto b, auto r) {
             return arc->intersectWithArc(other.Get(), n, a, b, nullptr, r);
         }),
         "2 (1, 1.73205) (1, -1.73205) true"},
        {"intersectWithArc apart", Ask<Count, Point, Point, Flag>([&](auto n, auto a, auto b, auto r) {
             return arc->intersectWithArc(far.Get(), n, a, b, nullptr, r);
         }),
         "0 null null false"},
        {"tangent at a point of the arc", tangent(0, 2), "true segment (0, 2)-(-1, 2)"},
        {"tangent at a point off the arc", tangent(3, 3), "false segment (7, 7)-(8, 8)"},
        {"refVec", Ask<Object<IUxGeVector2d>>([&](auto r) { return arc->get_refVec(r); }), "vector (1, 0)"},
        {"closestPointToCurve",
         Ask<Point>([&](auto r) { return curve->closestPointToCurve(curve.Get(), nullptr, nullptr, r); }), "null"},
    };
}

std::vector<Row> EllipticalArcRows() {
    auto arc = Make<IUxGeEllipArc2d>(CLSID_UxGeEllipArc2d);
    // The 4 is a half-length along x: the line y = 0 is expected to meet the ellipse at (-4, 0)
    // and (4, 0).
    arc->setCenterAndAxis(MakePoint(0, 0).Get(), 0, 4, 2, VARIANT_FALSE);
    const auto curve = arc.As<IUxGeCurve2d>();
    const auto across = LinearOf(-5, 0, 5, 0), away = LinearOf(5, 5, 6, 6);
    return {
        {"intersectWith across", Ask<Count, Point, Point, Flag>([&](auto n, auto a, auto b, auto r) {
             return arc->intersectWith(across.Get(), n, a, b, nullptr, r);
         }),
         "2 (-4, 0) (4, 0) true"},
        {"intersectWith away", Ask<Count, Point, Point, Flag>([&](auto n, auto a, auto b, auto r) {
             return arc->intersectWith(away.Get(), n, a, b, nullptr, r);
         }),
         "0 null null false"},
        {"closestPointToCurve",
         Ask<Point>([&](auto r) { return curve->closestPointToCurve(curve.Get(), nullptr, nullptr, r); }), "null"},
    };
}

std::vector<Row> PolylineRows() {
    // Three points have the indexes 0 to 2, so 3 and -1 are the nearest ones outside the range.
    const auto polyline = MakePolyline({{0, 0}, {10, 0}, {10, 5}});
    const auto curve = polyline.As<IUxGeCurve2d>();
    return {
        {"closestPointToCurve",
         Ask<Point>([&](auto r) { return curve->closestPointToCurve(curve.Get(), nullptr, nullptr, r); }), "null"},
        {"fitPointAt past the end", Ask<Point>([&](auto r) { return polyline->fitPointAt(3, r); }), "null"},
        {"fitPointAt before the start", Ask<Point>([&](auto r) { return polyline->fitPointAt(-1, r); }), "null"},
    };
}

// An empty list adds nothing and gives a Bezier without points, which the "no chain" rows use.
com::ComPtr<IUxGeCurve2d> BezierCurveOf(const std::vector<Xy>& points) {
    auto bezier = Make<IUxGeBezier>(CLSID_UxGeBezier);
    for (const Xy& p : points) bezier->Add(p.x, p.y);
    return bezier.As<IUxGeCurve2d>();
}

// Two straight segments: (0, 0) to (4, 0), then up to (4, 3).
const std::vector<Xy> kRepeatedCorner{{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 3}, {4, 3}};

std::vector<Row> BezierRows() {
    // The legs are 4 and 3 long, 7 in all. A split at 2 falls inside the first leg at (2, 0),
    // while a split at 7 falls on the end, leaves nothing for a second piece and must clear both
    // results.
    const auto chain = BezierCurveOf(kRepeatedCorner), same = BezierCurveOf(kRepeatedCorner), empty = BezierCurveOf({});
    // Differs from the chain only in its last point, 3.5 in place of 3.
    const auto moved = BezierCurveOf({{0, 0}, {0, 0}, {4, 0}, {4, 0}, {4, 0}, {4, 3}, {4, 3.5}});
    // Lies 1 above the first leg and 2 to the left of the second, so the nearest point is (2, 0)
    // at distance 1. With no chain to measure to, the distance is expected to be infinite and the
    // point null.
    const auto point = MakePoint(2, 1);
    // The Buffer row expects a single curve to the left of the direction of travel: the start (0,
    // 0) moves up to (0, 1) and the end (4, 3) moves across to (3, 3).
    return {
        {"isEqualTo the same chain", Ask<Flag>([&](auto r) { return chain->isEqualTo(same.Get(), nullptr, r); }),
         "true"},
        {"isEqualTo a moved chain", Ask<Flag>([&](auto r) { return chain->isEqualTo(moved.Get(), nullptr, r); }),
         "false"},
        {"isEqualTo a segment",
         Ask<Flag>([&](auto r) { return chain->isEqualTo(CurveOfSegment(0, 0, 4, 3).Get(), nullptr, r); }), "false"},
        {"distanceTo", Ask<Real>([&](auto r) { return chain->distanceTo(point.Get(), nullptr, r); }), "1"},
        {"distanceTo from no chain", Ask<Real>([&](auto r) { return empty->distanceTo(point.Get(), nullptr, r); }),
         "inf"},
        {"closestPointTo", Ask<Point>([&](auto r) { return chain->closestPointTo(point.Get(), nullptr, r); }),
         "(2, 0)"},
        {"closestPointTo on no chain",
         Ask<Point>([&](auto r) { return empty->closestPointTo(point.Get(), nullptr, r); }), "null"},
        {"closestPointToCurve",
         Ask<Point>([&](auto r) { return chain->closestPointToCurve(same.Get(), nullptr, nullptr, r); }), "null"},
        {"SplitCurveByLength inside",
         Ask<CurveSlot, CurveSlot>([&](auto a, auto b) { return chain->SplitCurveByLength(2, a, b); }),
         "curve (0, 0)-(2, 0) curve (2, 0)-(4, 3)"},
        {"SplitCurveByLength at the end",
         Ask<CurveSlot, CurveSlot>([&](auto a, auto b) { return chain->SplitCurveByLength(7, a, b); }), "null null"},
        {"Buffer", Ask<Pieces>([&](auto r) { return chain->Buffer(1, BufferFillet, nullptr, r); }),
         "set [curve (0, 1)-(3, 3)]"},
        {"Buffer of no chain", Ask<Pieces>([&](auto r) { return empty->Buffer(1, BufferFillet, nullptr, r); }),
         "set []"},
    };
}

// Pieces are added in the order given, so callers list them end to end. The flag AddCurve writes
// is not looked at here.
com::ComPtr<IUxGeCurve2d> Composite(const std::vector<com::ComPtr<IUxGeCurve2d>>& pieces) {
    auto composite = Make<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
    VARIANT_BOOL added = VARIANT_FALSE;
    for (const auto& piece : pieces) composite->AddCurve(piece.Get(), &added);
    return composite.As<IUxGeCurve2d>();
}

std::vector<Row> CompositeRows() {
    const auto corner = Composite({CurveOfSegment(0, 0, 4, 0), CurveOfSegment(4, 0, 4, 3)});
    const auto same = Composite({CurveOfSegment(0, 0, 4, 0), CurveOfSegment(4, 0, 4, 3)});
    // Equals the first piece of the corner, so a comparison that stopped at the end of the shorter
    // curve would wrongly find them equal.
    const auto shorter = Composite({CurveOfSegment(0, 0, 4, 0)});
    return {
        {"isEqualTo the same pieces", Ask<Flag>([&](auto r) { return corner->isEqualTo(same.Get(), nullptr, r); }),
         "true"},
        {"isEqualTo fewer pieces", Ask<Flag>([&](auto r) { return corner->isEqualTo(shorter.Get(), nullptr, r); }),
         "false"},
        {"closestPointToCurve",
         Ask<Point>([&](auto r) { return corner->closestPointToCurve(same.Get(), nullptr, nullptr, r); }), "null"},
        {"SplitCurveByLength inside",
         Ask<CurveSlot, CurveSlot>([&](auto a, auto b) { return corner->SplitCurveByLength(2, a, b); }),
         "curve (0, 0)-(2, 0) curve (2, 0)-(4, 3)"},
        {"SplitCurveByLength at the start",
         Ask<CurveSlot, CurveSlot>([&](auto a, auto b) { return corner->SplitCurveByLength(0, a, b); }), "null null"},
    };
}

com::ComPtr<IUxGeCurve2d> Spline(const std::vector<double>& knots, const std::vector<Xy>& points) {
    auto nurbs = Make<IUxGeNurbCurve2d>(CLSID_UxGeNurbCurve2d);
    // Without points, set is not called and the curve stays as it was created; the "no spline"
    // rows rely on that state.
    if (!points.empty()) {
        // Has to be EXPECT, because ASSERT returns without a value and would not compile in a
        // function that returns one.
        EXPECT_EQ(nurbs->set(1, MakeDoubles(knots).Get(), MakePointArray(points).Get()), S_OK);
    }
    return nurbs.As<IUxGeCurve2d>();
}

// Degree-1 splines, whose answers are those of their control polygons.
std::vector<Row> NurbsRows() {
    // A spline needs as many knots as points plus degree plus one: here 3 + 1 + 1 = 5, and 6 for
    // the four points of the triangle. The doubled end knots make the curve start and end on its
    // outer points.
    const auto corner = Spline({0, 0, 1, 2, 2}, {{0, 0}, {4, 0}, {4, 3}});
    const auto same = Spline({0, 0, 1, 2, 2}, {{0, 0}, {4, 0}, {4, 3}});
    // The last point repeats the first, which makes this the closed case for isClosed.
    const auto triangle = Spline({0, 0, 1, 2, 3, 3}, {{0, 0}, {4, 0}, {4, 3}, {0, 0}});
    const auto empty = Spline({}, {});
    const auto point = MakePoint(2, 1);
    // Many of these rows expect a neutral result along with S_OK: null for an object, 0 for the
    // area and the tangent, -1 for a parameter. What they check is that the slot stored that
    // value, since an untouched variable would read "poison".
    return {
        {"isEqualTo the same spline", Ask<Flag>([&](auto r) { return corner->isEqualTo(same.Get(), nullptr, r); }),
         "true"},
        {"isEqualTo another spline", Ask<Flag>([&](auto r) { return corner->isEqualTo(triangle.Get(), nullptr, r); }),
         "false"},
        {"isOn a point of it", Ask<Flag>([&](auto r) { return corner->isOn(MakePoint(4, 1).Get(), nullptr, r); }),
         "true"},
        {"isOn a point off it", Ask<Flag>([&](auto r) { return corner->isOn(point.Get(), nullptr, r); }), "false"},
        {"isOn of no spline", Ask<Flag>([&](auto r) { return empty->isOn(point.Get(), nullptr, r); }), "false"},
        {"length", Ask<Real>([&](auto r) { return corner->get_length(r); }), "7"},
        {"length of no spline", Ask<Real>([&](auto r) { return empty->get_length(r); }), "0"},
        {"distanceTo", Ask<Real>([&](auto r) { return corner->distanceTo(point.Get(), nullptr, r); }), "1"},
        {"distanceTo from no spline", Ask<Real>([&](auto r) { return empty->distanceTo(point.Get(), nullptr, r); }),
         "inf"},
        {"closestPointTo", Ask<Point>([&](auto r) { return corner->closestPointTo(point.Get(), nullptr, r); }),
         "(2, 0)"},
        {"closestPointToCurve",
         Ask<Point>([&](auto r) { return corner->closestPointToCurve(same.Get(), nullptr, nullptr, r); }), "null"},
        {"isClosed of an open spline", Ask<Flag>([&](auto r) { return corner->isClosed(nullptr, r); }), "false"},
        {"isClosed of a closed spline", Ask<Flag>([&](auto r) { return triangle->isClosed(nullptr, r); }), "true"},
        {"area", Ask<Real, Flag>([&](auto v, auto r) { return triangle->area(v, r); }), "0 false"},
        {"SplitCurveByLength",
         Ask<CurveSlot, CurveSlot>([&](auto a, auto b) { return corner->SplitCurveByLength(2, a, b); }), "null null"},
        {"hasStartPoint", Ask<Point, Flag>([&](auto p, auto r) { return corner->hasStartPoint(p, r); }), "(0, 0) true"},
        {"hasEndPoint", Ask<Point, Flag>([&](auto p, auto r) { return corner->hasEndPoint(p, r); }), "(4, 3) true"},
        {"hasStartPoint of no spline", Ask<Point, Flag>([&](auto p, auto r) { return empty->hasStartPoint(p, r); }),
         "null false"},
        {"Buffer", Ask<Pieces>([&](auto r) { return corner->Buffer(1, BufferFillet, nullptr, r); }), "null"},
        {"Densify", Ask<Object<IUxGePoint2dArray>>([&](auto r) { return corner->Densify(1, VARIANT_FALSE, r); }),
         "null"},
        {"GetPointByParam", Ask<Point>([&](auto r) { return corner->GetPointByParam(0.5, r); }), "null"},
        {"GetTangentByParam", Ask<Real>([&](auto r) { return corner->GetTangentByParam(0.5, r); }), "0"},
        {"GetParam", Ask<Real>([&](auto r) { return corner->GetParam(MakePoint(2, 0).Get(), 0.1, r); }), "-1"},
        {"SplitCurveByParamOfPoint", Ask<Pieces>([&](auto r) { return corner->SplitCurveByParamOfPoint(0.5, r); }),
         "null"},
        {"GetParamByLength", Ask<Real>([&](auto r) { return corner->GetParamByLength(2, r); }), "-1"},
    };
}

class SlotsThatAnswerSOk : public testing::TestWithParam<CurveClass> {};

TEST_P(SlotsThatAnswerSOk, WriteTheirResults) {
    // The table comes back by value and is itself the range, so it lives until the loop ends. All
    // the slots have been called before the first check.
    for (const Row& row : GetParam().rows()) {
        // A wrong status ends the test for this class, while a wrong text is reported and the loop
        // goes on to the next row.
        ASSERT_EQ(row.answer.hr, S_OK) << row.slot;
        EXPECT_EQ(row.answer.written, row.expected) << row.slot;
    }
}

// A new curve class needs its own Rows function and an entry here. Its name becomes the end of the
// test name, so it must be unique in this list and hold only characters GoogleTest accepts there,
// such as letters and digits.
INSTANTIATE_TEST_SUITE_P(CurveClasses, SlotsThatAnswerSOk,
                         testing::Values(CurveClass{"LineSeg2d", &LineSegmentRows},
                                         CurveClass{"CircArc2d", &CircularArcRows},
                                         CurveClass{"EllipArc2d", &EllipticalArcRows},
                                         CurveClass{"Polyline2d", &PolylineRows}, CurveClass{"Bezier", &BezierRows},
                                         CurveClass{"CompositeCurve2d", &CompositeRows},
                                         CurveClass{"NurbCurve2d", &NurbsRows}),
                         [](const testing::TestParamInfo<CurveClass>& info) { return std::string(info.param.name); });

}  // namespace
