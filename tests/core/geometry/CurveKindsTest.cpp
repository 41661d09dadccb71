// The slots every curve class answers the same way, run once per curve kind: each kind brings
// its own curve and its own expected values, the checks are shared.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/CoreTestSupport.h"
#include "tests/core/geometry/ArcTestSupport.h"
#include "tests/core/geometry/CurveTestSupport.h"

namespace {

using namespace core_test;

// What the null-pointer cases write into when they do get somewhere to write.
struct Scratch {
    // NullCases fills this in, so that a case about one missing pointer can pass a real point for
    // the rest.
    com::ComPtr<IUxGePoint2d> point;
    double value = 0;
    VARIANT_BOOL flag = 0;
    com::ComPtr<IUxGePoint2d> out;
    com::ComPtr<IUxGeCurve2d> piece;
};

// The call is stored rather than made while the table is built, so that the test can look at the
// curve's record after each one.
struct NullCase {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
};

// Where hasPoint is false the call still succeeds: no point is handed out and the tangent is 0.
struct ParamCase {
    double param;
    bool hasPoint;
    Xy point;
    double tangent;
};

// The tolerance decides only the expected answer of isOn; distance and closest are the exact
// values whatever the tolerance is.
struct ShapeCase {
    Xy point;
    double tol;  // < 0: none
    VARIANT_BOOL on;
    double distance;
    Xy closest;
};

// The other entity need not be a curve of the same kind: the tables also hold points and other
// curve classes, which must compare unequal without an error.
struct EqualCase {
    const char* name;
    com::ComPtr<IUxGeEntity2d> other;
    double tol;  // < 0: none
    VARIANT_BOOL expected;
};

// Each kind is a bundle of static tables that the typed tests pick up by name. A kind needs only
// the members that the suites listing it ask for; this one serves the type, null pointer,
// parameter and shape suites.
struct SegmentKind {
    using Interface = IUxGeLineSeg2d;
    static com::ComPtr<Interface> NullSubject() { return MakeSegment(0, 0, 4, 0); }
    // The lambdas copy the interface pointers, which keeps the curve alive, but refer to the
    // caller's Scratch, which therefore has to outlive the returned cases.
    static std::vector<NullCase> NullCases(const com::ComPtr<Interface>& segment, Scratch& s) {
        auto curve = segment.As<IUxGeCurve2d>();
        auto linear = segment.As<IUxGeLinearEnt2d>();
        s.point = MakePoint(1, 1);
        // The results follow no single rule and must not be evened out: hasStartPoint without a
        // point gives E_POINTER, hasEndPoint without one E_INVALIDARG. With both the line and the
        // result missing, isParallelTo reports the result, E_POINTER. Buffer without a result is
        // even S_OK.
        return {
            {"Rotate without a centre", [=] { return curve->Rotate(1, nullptr); }, E_POINTER},
            {"mirror without a line", [=] { return curve->mirror(nullptr); }, E_POINTER},
            {"Curvescale without a point", [=] { return curve->Curvescale(2, nullptr); }, E_POINTER},
            {"isEqualTo without an entity", [=, &s] { return curve->isEqualTo(nullptr, nullptr, &s.flag); }, E_POINTER},
            {"isEqualTo without a result", [=] { return curve->isEqualTo(curve.Get(), nullptr, nullptr); }, E_POINTER},
            {"isOn without a result", [=, &s] { return curve->isOn(s.point.Get(), nullptr, nullptr); }, E_POINTER},
            {"isOn without a point", [=, &s] { return curve->isOn(nullptr, nullptr, &s.flag); }, E_INVALIDARG},
            {"distanceTo without a point", [=, &s] { return curve->distanceTo(nullptr, nullptr, &s.value); },
             E_INVALIDARG},
            {"distanceTo without a result", [=, &s] { return curve->distanceTo(s.point.Get(), nullptr, nullptr); },
             E_POINTER},
            {"closestPointTo without a point", [=, &s] { return curve->closestPointTo(nullptr, nullptr, s.out.Put()); },
             E_POINTER},
            {"area without a value", [=, &s] { return curve->area(nullptr, &s.flag); }, E_INVALIDARG},
            {"area without a flag", [=, &s] { return curve->area(&s.value, nullptr); }, E_POINTER},
            {"hasStartPoint without a point", [=, &s] { return curve->hasStartPoint(nullptr, &s.flag); }, E_POINTER},
            {"hasEndPoint without a point", [=, &s] { return curve->hasEndPoint(nullptr, &s.flag); }, E_INVALIDARG},
            {"hasEndPoint without a flag", [=, &s] { return curve->hasEndPoint(s.out.Put(), nullptr); }, E_POINTER},
            {"SplitCurveByLength without piece 2",
             [=, &s] { return curve->SplitCurveByLength(1, s.piece.Put(), nullptr); }, E_INVALIDARG},
            {"isParallelTo without a line", [=, &s] { return linear->isParallelTo(nullptr, nullptr, &s.flag); },
             E_INVALIDARG},
            {"isParallelTo without a result", [=] { return linear->isParallelTo(nullptr, nullptr, nullptr); },
             E_POINTER},
            {"Clonefrom without a source", [=] { return segment.As<IClone>()->Clonefrom(nullptr); }, E_POINTER},
            {"get with one null", [=, &s] { return segment->get(&s.value, &s.value, &s.value, nullptr); }, E_POINTER},
            {"Buffer without a result", [=] { return curve->Buffer(1, BufferFillet, nullptr, nullptr); }, S_OK},
        };
    }

    // From (2, 2) to (2, -2): straight down, 3π/2.
    static com::ComPtr<IUxGeCurve2d> ParamSubject() { return MakeSegment(2, 2, 2, -2).As<IUxGeCurve2d>(); }
    // The segment's parameter runs from 0 to 1 over a length of 4, so 0.25 is one unit down from
    // (2, 2), at (2, 1). An overshoot of 5e-7 lands on the end, while 2e-6 is already outside. NaN
    // counts as outside too.
    static std::vector<ParamCase> ParamCases() {
        return {
            {0, true, {2, 2}, 3 * kPi / 2},
            {0.25, true, {2, 1}, 3 * kPi / 2},
            {1, true, {2, -2}, 3 * kPi / 2},
            {-5e-7, true, {2, 2}, 3 * kPi / 2},
            {1 + 5e-7, true, {2, -2}, 3 * kPi / 2},
            {-2e-6, false, {}, 0},
            {1.5, false, {}, 0},
            {NAN, false, {}, 0},
        };
    }
    // Zero is a switch rather than a tolerance: it makes the parameter test compare with
    // EXPECT_DOUBLE_EQ.
    static constexpr double kTangentTol = 0;  // as exact as a double

    static com::ComPtr<IUxGeCurve2d> ShapeSubject() { return MakeSegment(0, 0, 10, 0).As<IUxGeCurve2d>(); }
    // The nearest point is held to the segment and not taken on its endless line: from (13, 4) it
    // is the end (10, 0), 3 across and 4 up, so the distance is 5. The point (5, 0.001) is off the
    // segment by default and on it within 0.01.
    static std::vector<ShapeCase> ShapeCases() {
        return {
            {{5, 0}, -1, VARIANT_TRUE, 0, {5, 0}},         {{5, 1e-3}, -1, VARIANT_FALSE, 1e-3, {5, 0}},
            {{5, 1e-3}, 1e-2, VARIANT_TRUE, 1e-3, {5, 0}}, {{13, 4}, -1, VARIANT_FALSE, 5, {10, 0}},
            {{-1, 0}, 0.5, VARIANT_FALSE, 1, {0, 0}},
        };
    }
    // Equality is of class and of ordered ends, not of shape: the reversed segment and the
    // polyline through the same ends both differ. The default tolerance here is so tight that 1e-9
    // already counts as a difference.
    static std::vector<EqualCase> EqualCases() {
        return {
            {"the same ends", MakeSegment(0, 0, 10, 0).As<IUxGeEntity2d>(), -1, VARIANT_TRUE},
            {"an end off by 1e-9", MakeSegment(0, 0, 10, 1e-9).As<IUxGeEntity2d>(), -1, VARIANT_FALSE},
            {"an end off by 1e-9 within 1e-8", MakeSegment(0, 0, 10, 1e-9).As<IUxGeEntity2d>(), 1e-8, VARIANT_TRUE},
            {"the reversed segment", MakeSegment(10, 0, 0, 0).As<IUxGeEntity2d>(), -1, VARIANT_FALSE},
            {"a polyline through the ends", MakePolyline({{0, 0}, {10, 0}}).As<IUxGeEntity2d>(), -1, VARIANT_FALSE},
            {"a point", MakePoint(0, 0).As<IUxGeEntity2d>(), -1, VARIANT_FALSE},
        };
    }
};

// This kind serves the type, parameter and shape suites; it has no table of null pointers.
struct PolylineKind {
    static com::ComPtr<IUxGeCurve2d> ParamSubject() { return MakePolyline(kCorner).As<IUxGeCurve2d>(); }
    // The parameter counts segments, whatever their length: 0.25 is a quarter of the first one,
    // (2.5, 0), and 2 is the end. At the corner, parameter 1, the direction is that of the segment
    // that starts there, π/2. The composite below answers the same question with the piece that
    // ends there.
    static std::vector<ParamCase> ParamCases() {
        return {
            {0, true, {0, 0}, 0},
            {0.25, true, {2.5, 0}, 0},
            {1, true, {10, 0}, kPi / 2},
            {-5e-7, true, {0, 0}, 0},
            {2 + 5e-7, true, {10, 5}, kPi / 2},  // the end: the last segment's direction
            {2, true, {10, 5}, kPi / 2},
            {-2e-6, false, {}, 0},
            {2.1, false, {}, 0},
            {NAN, false, {}, 0},
        };
    }
    static constexpr double kTangentTol = 0;

    static com::ComPtr<IUxGeCurve2d> ShapeSubject() { return MakePolyline(kCorner).As<IUxGeCurve2d>(); }
    // From (13, 9) the nearest point is the end (10, 5), by 3 and 4 again. The point (8, 2) is 2
    // away from both (8, 0) and (10, 2), and the earlier segment wins, so a search has to replace
    // its best only on a strictly smaller distance.
    static std::vector<ShapeCase> ShapeCases() {
        return {
            {{10, 3}, -1, VARIANT_TRUE, 0, {10, 3}},       {{5, 1e-3}, -1, VARIANT_FALSE, 1e-3, {5, 0}},
            {{5, 1e-3}, 1e-2, VARIANT_TRUE, 1e-3, {5, 0}}, {{13, 9}, -1, VARIANT_FALSE, 5, {10, 5}},
            {{8, 2}, -1, VARIANT_FALSE, 2, {8, 0}},  // the first of two equally near points
        };
    }
    // The vertices are compared one by one and in order. Repeating the last point leaves the drawn
    // shape as it was, yet the polylines are unequal because their point counts differ.
    static std::vector<EqualCase> EqualCases() {
        return {
            {"the same points", MakePolyline(kCorner).As<IUxGeEntity2d>(), -1, VARIANT_TRUE},
            {"a point off by 1e-9", MakePolyline({{0, 0}, {10, 0}, {10, 5 + 1e-9}}).As<IUxGeEntity2d>(), -1,
             VARIANT_FALSE},
            {"a point off by 1e-9 within 1e-8", MakePolyline({{0, 0}, {10, 0}, {10, 5 + 1e-9}}).As<IUxGeEntity2d>(),
             1e-8, VARIANT_TRUE},
            {"the reversed chain", MakePolyline({{10, 5}, {10, 0}, {0, 0}}).As<IUxGeEntity2d>(), -1, VARIANT_FALSE},
            {"one point more", MakePolyline({{0, 0}, {10, 0}, {10, 5}, {10, 5}}).As<IUxGeEntity2d>(), -1,
             VARIANT_FALSE},
            {"a segment", MakeSegment(0, 0, 10, 0).As<IUxGeEntity2d>(), -1, VARIANT_FALSE},
        };
    }
};

// Only the parameter suite runs on this kind, so it has no other tables.
struct CompositeKind {
    // Two lines, each with total parameter 1.
    static com::ComPtr<IUxGeCurve2d> ParamSubject() {
        // The second line starts where the first one ends, and the order of the pieces is the
        // order in which their parameters are added up.
        return MakeComposite({MakeSegment(0, 0, 4, 0).As<IUxGeCurve2d>(), MakeSegment(4, 0, 4, 2).As<IUxGeCurve2d>()})
            .As<IUxGeCurve2d>();
    }
    // A parameter is passed on to a piece after taking off the totals of those before it: 1.5 is
    // 0.5 on the second line, (4, 1). The join at 1 still belongs to the first line, so the
    // tangent there is 0 and not π/2.
    static std::vector<ParamCase> ParamCases() {
        return {
            {0, true, {0, 0}, 0},
            {-5e-7, true, {0, 0}, 0},
            {0.5, true, {2, 0}, 0},
            {1, true, {4, 0}, 0},
            {1.5, true, {4, 1}, kPi / 2},
            {2, true, {4, 2}, kPi / 2},
            {2 + 5e-7, true, {4, 2}, kPi / 2},
            {2.5, false, {}, 0},
            {-0.1, false, {}, 0},
            {NAN, false, {}, 0},
        };
    }
    // Not zero, so the tangents are compared within this margin by EXPECT_NEAR.
    static constexpr double kTangentTol = 1e-12;
};

// The shared suites that run on this kind are those for the type and the null pointers; its
// changes are covered by CircArcTransforms.
struct CircArcKind {
    using Interface = IUxGeCircArc2d;
    // Centre, radius, start and end angle, then whether the arc runs clockwise: a unit arc from 0
    // to 1 radian.
    static com::ComPtr<Interface> NullSubject() { return MakeCircArc({0, 0}, 1, 0, 1, false); }
    // As with the segment, the Scratch has to outlive the cases, because they refer to it.
    static std::vector<NullCase> NullCases(const com::ComPtr<Interface>& arc, Scratch& s) {
        auto curve = CurveOf(arc);
        s.point = MakePoint(1, 0);
        // The table is not a copy of the segment's: closestPointTo without a point is E_INVALIDARG
        // here and E_POINTER there. Rows that pass null for every argument fix only the result of
        // the call as a whole, not which argument is looked at first.
        return {
            {"center get", [=] { return arc->get_center(nullptr); }, E_POINTER},
            {"radius get", [=] { return arc->get_radius(nullptr); }, E_POINTER},
            {"startAng", [=] { return arc->startAng(nullptr); }, E_POINTER},
            {"isClockWise", [=] { return arc->get_isClockWise(nullptr); }, E_POINTER},
            {"isInside without a point", [=, &s] { return arc->isInside(nullptr, nullptr, &s.flag); }, E_INVALIDARG},
            {"isInside without a result", [=, &s] { return arc->isInside(s.point.Get(), nullptr, nullptr); },
             E_POINTER},
            {"Rotate without a centre", [=] { return curve->Rotate(1, nullptr); }, E_POINTER},
            {"mirror without a line", [=] { return curve->mirror(nullptr); }, E_POINTER},
            {"Curvescale without a point", [=] { return curve->Curvescale(2, nullptr); }, E_POINTER},
            {"isOn without a result", [=, &s] { return curve->isOn(s.point.Get(), nullptr, nullptr); }, E_POINTER},
            {"isOn without a point", [=, &s] { return curve->isOn(nullptr, nullptr, &s.flag); }, E_INVALIDARG},
            {"distanceTo without a point", [=, &s] { return curve->distanceTo(nullptr, nullptr, &s.value); },
             E_INVALIDARG},
            {"closestPointTo without a point", [=, &s] { return curve->closestPointTo(nullptr, nullptr, s.out.Put()); },
             E_INVALIDARG},
            {"area without a flag", [=, &s] { return curve->area(&s.value, nullptr); }, E_POINTER},
            {"hasStartPoint without a flag", [=, &s] { return curve->hasStartPoint(s.out.Put(), nullptr); }, E_POINTER},
            {"boundBlock", [=] { return curve->boundBlock(nullptr); }, E_POINTER},
            {"Clone", [=] { return arc.As<IClone>()->Clone(nullptr); }, E_POINTER},
            {"intersectWithLine",
             [=] { return arc->intersectWithLine(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); }, E_POINTER},
            {"refVec get", [=] { return arc->get_refVec(nullptr); }, E_POINTER},
            {"closestPointToCurve", [=] { return curve->closestPointToCurve(nullptr, nullptr, nullptr, nullptr); },
             E_POINTER},
        };
    }
};

// Of the suites in this file, only the one for null pointers uses this kind; the changes of
// elliptical arcs have their own subjects in EllipArcTransforms.
struct EllipArcKind {
    using Interface = IUxGeEllipArc2d;
    static com::ComPtr<Interface> NullSubject() { return MakeEllipArc({0, 0}, 0, 2, 1, 0, 1, false); }
    // The same lifetime rule holds as for the other two tables: the curve is kept by copy, the
    // Scratch by reference.
    static std::vector<NullCase> NullCases(const com::ComPtr<Interface>& arc, Scratch& s) {
        auto curve = CurveOf(arc);
        s.point = MakePoint(1, 0);
        // The two setters get usable numbers next to the missing centre. Had they stored axes or
        // angles before refusing, the comparison of records in the test would show it. Here
        // isInside without a point is E_POINTER, where the circular arc gives E_INVALIDARG.
        return {
            {"setCenterAndAxis without a centre", [=] { return arc->setCenterAndAxis(nullptr, 0, 1, 1, 0); },
             E_INVALIDARG},
            {"setCenterAxisAngle without a centre", [=] { return arc->setCenterAxisAngle(nullptr, 0, 1, 1, 0, 1, 0); },
             E_INVALIDARG},
            {"isInside without a point", [=, &s] { return arc->isInside(nullptr, nullptr, &s.flag); }, E_POINTER},
            {"isCircular without a result", [=] { return arc->isCircular(nullptr, nullptr); }, E_POINTER},
            {"startPoint", [=] { return arc->startPoint(nullptr); }, E_POINTER},
            {"NormalizeAngle", [=, &s] { return arc->NormalizeAngle(&s.value, nullptr); }, E_POINTER},
            {"distanceTo without a result", [=, &s] { return curve->distanceTo(s.point.Get(), nullptr, nullptr); },
             E_POINTER},
            {"distanceTo without a point", [=, &s] { return curve->distanceTo(nullptr, nullptr, &s.value); },
             E_INVALIDARG},
            {"closestPointTo without a point", [=, &s] { return curve->closestPointTo(nullptr, nullptr, s.out.Put()); },
             E_POINTER},
            {"closestPointToCurve without a result",
             [=] { return curve->closestPointToCurve(nullptr, nullptr, nullptr, nullptr); }, E_POINTER},
            {"isOn without a point", [=, &s] { return curve->isOn(nullptr, nullptr, &s.flag); }, E_INVALIDARG},
            {"area without a value", [=, &s] { return curve->area(nullptr, &s.flag); }, E_POINTER},
            {"SplitCurveByLength without piece 1", [=] { return curve->SplitCurveByLength(1, nullptr, nullptr); },
             E_INVALIDARG},
            {"intersectWith", [=] { return arc->intersectWith(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); },
             E_POINTER},
        };
    }
};

// An empty tag: it only selects a TypeCase below, so that NURBS curves can join the type suite
// without any tables.
struct NurbsKind {};

// The kind of curve a curve says it is, and that it is of no other kind.
template <class Kind>
class CurveKindOf : public ::testing::Test {};
// Declared but never defined, so a kind that is added to TypeKinds without its own specialization
// does not compile.
template <class Kind>
struct TypeCase;
template <>
struct TypeCase<SegmentKind> {
    // The namespace has to be spelled out: inside this struct a plain Make would find the member
    // itself and not the helper. The object comes straight from its class id with no geometry set,
    // so its type must not depend on any.
    static com::ComPtr<IUxGeCurve2d> Make() { return core_test::Make<IUxGeCurve2d>(CLSID_UxGeLineSeg2d); }
    static constexpr UXGEOTYPE kType = UxLine2dType;
};
template <>
struct TypeCase<PolylineKind> {
    // Unlike its neighbours this one is built with points, through the polyline helper.
    static com::ComPtr<IUxGeCurve2d> Make() { return MakePolyline(kCorner).As<IUxGeCurve2d>(); }
    static constexpr UXGEOTYPE kType = UxPolyline2dType;
};
template <>
struct TypeCase<CircArcKind> {
    // Again an arc to which nothing has been assigned.
    static com::ComPtr<IUxGeCurve2d> Make() { return core_test::Make<IUxGeCurve2d>(CLSID_UxGeCircArc2d); }
    static constexpr UXGEOTYPE kType = UxCircArc2dType;
};
template <>
struct TypeCase<NurbsKind> {
    // The curve has been given no knots or points, and must name its type all the same.
    static com::ComPtr<IUxGeCurve2d> Make() { return core_test::Make<IUxGeCurve2d>(CLSID_UxGeNurbCurve2d); }
    static constexpr UXGEOTYPE kType = UxNurbCurve2dType;
};
using TypeKinds = ::testing::Types<SegmentKind, PolylineKind, CircArcKind, NurbsKind>;
// To cover another curve class, add its kind to the list above and a TypeCase for it.
TYPED_TEST_SUITE(CurveKindOf, TypeKinds);

TYPED_TEST(CurveKindOf, IsItsOwnKindOnly) {
    const auto curve = TypeCase<TypeParam>::Make();
    ASSERT_TRUE(curve);
    // Starts as a type that none of the kinds has, so a get_type that returned S_OK without
    // writing would fail the comparison.
    UXGEOTYPE type = UxPointEnt2dType;
    ASSERT_EQ(curve->get_type(&type), S_OK);
    EXPECT_EQ(type, TypeCase<TypeParam>::kType);
    // Runs through every code between the two ends of the enumeration. Exactly one may answer
    // true, so a curve does not count as a more general kind either.
    for (int code = UxPointEnt2dType; code <= UxEnvelopeType; ++code) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a result that was never written
        // shows up.
        VARIANT_BOOL kind = 7;
        ASSERT_EQ(curve->isKindOf(static_cast<UXGEOTYPE>(code), &kind), S_OK);
        EXPECT_EQ(kind, code == TypeCase<TypeParam>::kType ? VARIANT_TRUE : VARIANT_FALSE) << code;
    }
}

// Every missing pointer gets its own result and leaves the curve as it was, to the last bit of
// its record.
template <class Kind>
class CurveNullPointers : public ::testing::Test {};
using NullPointerKinds = ::testing::Types<SegmentKind, CircArcKind, EllipArcKind>;
// A kind in this list has to provide NullSubject and NullCases.
TYPED_TEST_SUITE(CurveNullPointers, NullPointerKinds);

TYPED_TEST(CurveNullPointers, RefusesNullPointersWithTheirOwnResults) {
    // One object serves all the cases, which works because none of them may change it.
    const auto subject = TypeParam::NullSubject();
    ASSERT_TRUE(subject);
    // Declared before the cases, whose lambdas refer to it, and so destroyed after them.
    Scratch scratch;
    const auto cases = TypeParam::NullCases(subject, scratch);
    // Taken once, ahead of the first call, so that every later comparison is with the untouched
    // curve and small changes cannot add up unseen.
    const auto before = RecordOf(subject.Get());
    for (const auto& c : cases) {
        // EXPECT lets the remaining rows run after a mismatch, and the name tells which row it
        // was.
        EXPECT_EQ(c.call(), c.expected) << c.name;
        // Compared after every call and not once at the end, so that the failure names the call
        // that changed the curve.
        EXPECT_EQ(RecordOf(subject.Get()), before) << c.name;
    }
}

// The point and the direction at a parameter: snapped to the ends within a millionth, nothing
// beyond.
template <class Kind>
class CurvePointAndTangentByParam : public ::testing::Test {};
using ParamKinds = ::testing::Types<SegmentKind, PolylineKind, CompositeKind>;
// A kind in this list has to provide ParamSubject, ParamCases and kTangentTol.
TYPED_TEST_SUITE(CurvePointAndTangentByParam, ParamKinds);

TYPED_TEST(CurvePointAndTangentByParam, SnapWithinAMillionthOfTheEndsAndStayInRange) {
    const auto curve = TypeParam::ParamSubject();
    ASSERT_TRUE(curve);
    for (const ParamCase& c : TypeParam::ParamCases()) {
        const std::string what = "param " + std::to_string(c.param);
        com::ComPtr<IUxGePoint2d> point;
        // A parameter out of range is not an error: the call returns S_OK and the missing point is
        // the only sign. Callers therefore have to test the pointer as well as the result.
        ASSERT_EQ(curve->GetPointByParam(c.param, point.Put()), S_OK) << what;
        if (c.hasPoint)
            ExpectPoint(point.Get(), c.point, what);
        else
            EXPECT_FALSE(point) << what;
        // 42 is no expected tangent. Out of range the answer is 0, and this start value shows that
        // the 0 was really written.
        double tangent = 42;
        ASSERT_EQ(curve->GetTangentByParam(c.param, &tangent), S_OK) << what;
        // EXPECT_DOUBLE_EQ allows a few units in the last place, while EXPECT_NEAR with a
        // tolerance of 0 would demand the very same bits for a value such as 3π/2.
        if (TypeParam::kTangentTol == 0)
            EXPECT_DOUBLE_EQ(tangent, c.tangent) << what;
        else
            EXPECT_NEAR(tangent, c.tangent, TypeParam::kTangentTol) << what;
    }
}

// isOn, distanceTo, closestPointTo and isEqualTo with a tolerance given or the default one.
template <class Kind>
class CurveShapeQueries : public ::testing::Test {};
using ShapeKinds = ::testing::Types<SegmentKind, PolylineKind>;
// A kind in this list has to provide ShapeSubject, ShapeCases and EqualCases.
TYPED_TEST_SUITE(CurveShapeQueries, ShapeKinds);

TYPED_TEST(CurveShapeQueries, UseTheToleranceOrTheDefault) {
    const auto curve = TypeParam::ShapeSubject();
    ASSERT_TRUE(curve);
    for (const ShapeCase& c : TypeParam::ShapeCases()) {
        // A negative tolerance in the table becomes a null pointer, which asks the curve for its
        // default. Otherwise the one number is used for both values of the tolerance object.
        const auto tol = c.tol < 0 ? nullptr : MakeTol(c.tol, c.tol);
        const auto point = MakePoint(c.point.x, c.point.y);
        const std::string what = std::to_string(c.point.x) + " " + std::to_string(c.point.y);
        // Neither of the two boolean values, as in the type test above, so an unwritten flag is
        // noticed.
        VARIANT_BOOL on = 7;
        ASSERT_EQ(curve->isOn(point.Get(), tol.Get(), &on), S_OK) << what;
        EXPECT_EQ(on, c.on) << what;
        // No distance is negative, so -1 left standing means that nothing was written.
        double distance = -1;
        ASSERT_EQ(curve->distanceTo(point.Get(), tol.Get(), &distance), S_OK) << what;
        // Checked on the rows with a wide tolerance too: a point that counts as on the curve
        // within 0.01 still reports its distance of 0.001 and not 0.
        EXPECT_NEAR(distance, c.distance, 1e-12) << what;
        com::ComPtr<IUxGePoint2d> closest;
        ASSERT_EQ(curve->closestPointTo(point.Get(), tol.Get(), closest.Put()), S_OK) << what;
        ExpectPoint(closest.Get(), c.closest, what);
    }
    // The same subject is used again, since the queries above are not meant to change it. A
    // different class of entity must give S_OK and false, not an error.
    for (const EqualCase& c : TypeParam::EqualCases()) {
        const auto tol = c.tol < 0 ? nullptr : MakeTol(c.tol, c.tol);
        VARIANT_BOOL result = 7;
        ASSERT_EQ(curve->isEqualTo(c.other.Get(), tol.Get(), &result), S_OK) << c.name;
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

// Every change keeps the curve's points where the map takes them, the start at the start.
struct TransformCase {
    // apply makes the change through the interface, and map states the same change as plain
    // arithmetic on one point. Keep the two independent: a map that called the library would only
    // compare it with itself.
    const char* name;
    std::function<HRESULT(IUxGeCurve2d*)> apply;
    std::function<Xy(Xy)> map;
};

// The points at equal steps of the parameter go to the images of the points at the same steps.
struct ArcTransforms {
    // Holds a function that makes the curve instead of the curve itself, because each change is
    // made in place and the next case needs a fresh one.
    struct Subject {
        std::string name;
        std::function<com::ComPtr<IUxGeCurve2d>()> make;
        int steps;
        double tol;
    };
    // Has to run before the change, since the curve is modified in place and its old points are
    // lost afterwards.
    static std::vector<Xy> Before(IUxGeCurve2d* curve, const Subject& s) { return PointsAlong(curve, s.steps); }
    // Points are matched by index, so the right shape is not enough: an arc that came out of a
    // mirror running the other way would pair its start with the image of its end and fail. The
    // ASSERT leaves only this helper, and the calling loop goes on.
    static void ExpectImage(IUxGeCurve2d* curve, const Subject& s, const std::vector<Xy>& before,
                            const std::function<Xy(Xy)>& map, const char* name) {
        const auto after = PointsAlong(curve, s.steps);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR(Distance(after[i], map(before[i])), 0, s.tol) << name << ", " << s.name << ", point " << i;
    }
};

struct CircArcTransforms : ArcTransforms {
    static std::vector<Subject> Subjects() {
        // The same angles are run in both directions, because a mirror has to turn the direction
        // round as well as move the angles. The third arc has equal start and end angles.
        const struct {
            double start, end;
            bool clockwise;
        } arcs[] = {{0.3, 2.0, false}, {0.3, 2.0, true}, {-1, -1, false}};
        std::vector<Subject> subjects;
        for (const auto& a : arcs)
            subjects.push_back({"arc from " + std::to_string(a.start) + (a.clockwise ? " clockwise" : ""),
                                [a] {
                                    // The angles are captured by copy. The array is local to
                                    // Subjects, and a reference to its element would dangle by the
                                    // time the test makes the curve.
                                    return CurveOf(MakeCircArc({2, 1}, 1.5, a.start, a.end, a.clockwise));
                                },
                                8, 1e-12});
        return subjects;
    }
    // The two factors of each Scale with a point have the same size and differ at most in sign,
    // since unequal ones would turn a circle into an ellipse. The null point row may use 2 and 3
    // because nothing happens there, and it still returns S_OK.
    static std::vector<TransformCase> Cases() {
        return {
            {"Move", [](IUxGeCurve2d* c) { return c->Move(3, -2); },
             [](Xy p) {
                 return Xy{p.x + 3, p.y - 2};
             }},
            {"Rotate a quarter turn about (1, 1)",
             [](IUxGeCurve2d* c) { return c->Rotate(kPi / 2, MakePoint(1, 1).Get()); },
             [](Xy p) {
                 // The offset (dx, dy) from the centre becomes (-dy, dx): (3, 1) goes to (1, 3).
                 return Xy{1 - (p.y - 1), 1 + (p.x - 1)};
             }},
            {"mirror in the x axis", [](IUxGeCurve2d* c) { return c->mirror(MakeLine(-1, 0, 1, 0).Get()); },
             [](Xy p) {
                 return Xy{p.x, -p.y};
             }},
            {"mirror in the diagonal", [](IUxGeCurve2d* c) { return c->mirror(MakeLine(0, 0, 2, 2).Get()); },
             [](Xy p) {
                 // Reflection in y = x swaps the coordinates.
                 return Xy{p.y, p.x};
             }},
            {"Curvescale by 2 about (1, 0)", [](IUxGeCurve2d* c) { return c->Curvescale(2, MakePoint(1, 0).Get()); },
             [](Xy p) {
                 // The centre lies on the x axis, so y is simply doubled: (3, 1) goes to (5, 2).
                 return Xy{1 + 2 * (p.x - 1), 2 * p.y};
             }},
            {"Scale by equal factors", [](IUxGeCurve2d* c) { return c->Scale(MakePoint(1, 1).Get(), 3, 3); },
             [](Xy p) {
                 return Xy{1 + 3 * (p.x - 1), 1 + 3 * (p.y - 1)};
             }},
            {"Scale mirrored in x", [](IUxGeCurve2d* c) { return c->Scale(MakePoint(0, 0).Get(), -2, 2); },
             [](Xy p) {
                 // One negative factor is a reflection, which turns the arc's sense round: (1, 1)
                 // goes to (-2, 2).
                 return Xy{-2 * p.x, 2 * p.y};
             }},
            {"Scale mirrored in y", [](IUxGeCurve2d* c) { return c->Scale(MakePoint(0, 1).Get(), 0.5, -0.5); },
             [](Xy p) {
                 // The centre is (0, 1), so x halves about 0 and y flips about 1: (2, 3) goes to
                 // (1, 0).
                 return Xy{0.5 * p.x, 1 - 0.5 * (p.y - 1)};
             }},
            {"Scale turned half round", [](IUxGeCurve2d* c) { return c->Scale(MakePoint(0, 0).Get(), -1, -1); },
             [](Xy p) {
                 // Two negative factors cancel as reflections and leave a half turn, so the sense
                 // of the arc has to stay as it was.
                 return Xy{-p.x, -p.y};
             }},
            {"Scale without a point changes nothing", [](IUxGeCurve2d* c) { return c->Scale(nullptr, 2, 3); },
             [](Xy p) { return p; }},
        };
    }
};

struct EllipArcTransforms : ArcTransforms {
    static std::vector<Subject> Subjects() {
        std::vector<Subject> subjects;
        // The tolerance grows with the major axis but never falls below 1e-9: an axis of 1000
        // allows 1e-6, an axis of 0.5 still 1e-9. The ellipse is captured by copy, so the function
        // does not depend on the loop.
        for (const Ellipse& e : kEllipses)
            subjects.push_back(
                {Describe(e), [e] { return CurveOf(MakeEllipse(e)); }, 16, 1e-9 * std::max(1.0, e.major)});
        return subjects;
    }
    // Unequal factors are allowed here, because the image of an ellipse under them is again an
    // ellipse. Its axes generally change in direction as well as length, and the start and the
    // steps of the parameter must still go to their images.
    static std::vector<TransformCase> Cases() {
        return {
            {"Move", [](IUxGeCurve2d* c) { return c->Move(3, -2); },
             [](Xy p) {
                 return Xy{p.x + 3, p.y - 2};
             }},
            {"Scale by (2, 3)", [](IUxGeCurve2d* c) { return c->Scale(MakePoint(1, 1).Get(), 2, 3); },
             [](Xy p) {
                 return Xy{1 + 2 * (p.x - 1), 1 + 3 * (p.y - 1)};
             }},
            {"Scale by (-1, 0.5)", [](IUxGeCurve2d* c) { return c->Scale(MakePoint(0, 0).Get(), -1, 0.5); },
             [](Xy p) {
                 return Xy{-p.x, 0.5 * p.y};
             }},
            {"Scale flat in y", [](IUxGeCurve2d* c) { return c->Scale(MakePoint(0, 2).Get(), 1, 0); },
             [](Xy p) {
                 // A factor of 0 presses the whole arc onto the line y = 2. The call must still
                 // succeed and the points keep their x, so a zero axis has to be handled and not
                 // refused.
                 return Xy{p.x, 2};
             }},
            {"Rotate about (1, 1)", [](IUxGeCurve2d* c) { return c->Rotate(2, MakePoint(1, 1).Get()); },
             [](Xy p) {
                 // The angle is 2 radians, no multiple of a quarter turn, so both the sine and the
                 // cosine count.
                 const double c = std::cos(2.0), s = std::sin(2.0);
                 return Xy{1 + c * (p.x - 1) - s * (p.y - 1), 1 + s * (p.x - 1) + c * (p.y - 1)};
             }},
            {"mirror in a slanted line", [](IUxGeCurve2d* c) { return c->mirror(MakeLine(0, 1, 2, 2).Get()); },
             [](Xy p) {
                 // Reflection in the line through (0, 1) along (2, 1)/√5.
                 const double ux = 2 / std::sqrt(5.0), uy = 1 / std::sqrt(5.0), dx = p.x, dy = p.y - 1;
                 // The part along the line is kept and the part across it is negated, which is
                 // twice the projection minus the offset. For (0, 0) the offset is (0, -1) and
                 // along is -1/√5, which gives (-0.8, 1.6).
                 const double along = dx * ux + dy * uy;
                 return Xy{2 * along * ux - dx, 1 + 2 * along * uy - dy};
             }},
            {"Curvescale by -1.5", [](IUxGeCurve2d* c) { return c->Curvescale(-1.5, MakePoint(2, 0).Get()); },
             [](Xy p) {
                 // A negative factor also turns the curve half round about the point: (4, 2) goes
                 // to (-1, -3).
                 return Xy{2 - 1.5 * (p.x - 2), -1.5 * p.y};
             }},
        };
    }
};

// The control points go to their images, and the cached box follows.
struct BezierTransforms {
    // No steps or tolerance here: control points are compared, and the margin of 1e-12 is fixed in
    // ExpectImage.
    struct Subject {
        std::string name;
        std::function<com::ComPtr<IUxGeCurve2d>()> make;
    };
    static std::vector<Subject> Subjects() {
        return {{"chain", [] { return CurveOf(MakeBezier(kChain)); }}};
    }
    // Asking for the box first makes the chain compute it before the change. Without this call a
    // change that forgot to discard an old box would go unnoticed.
    static std::vector<Xy> Before(IUxGeCurve2d* curve, const Subject&) {
        com::ComPtr<IUxGeBound2d> box;
        EXPECT_EQ(curve->boundBlock(box.Put()), S_OK);  // a box that must not survive the change
        return ControlPoints(com::ComPtr<IUxGeCurve2d>(curve).As<IUxGeBezier>().Get());
    }
    // A Bezier chain follows any affine map of its control points, so comparing those points in
    // order is enough to place the whole curve. The box is then asked for a second time, now after
    // the change.
    static void ExpectImage(IUxGeCurve2d* curve, const Subject&, const std::vector<Xy>& before,
                            const std::function<Xy(Xy)>& map, const char* name) {
        std::vector<Xy> expected;
        for (const Xy& p : before) expected.push_back(map(p));
        ExpectPoints(ControlPoints(com::ComPtr<IUxGeCurve2d>(curve).As<IUxGeBezier>().Get()), expected, name, 1e-12);
        com::ComPtr<IUxGeBound2d> after;
        ASSERT_EQ(curve->boundBlock(after.Put()), S_OK);
        // The wanted box comes from a new chain over the expected points, one that has never been
        // changed and so has no earlier box to hand out.
        auto fresh = CurveOf(MakeBezier(expected));
        com::ComPtr<IUxGeBound2d> wanted;
        ASSERT_EQ(fresh->boundBlock(wanted.Put()), S_OK);
        BoxValues a{}, w{};
        after->get(&a.xMin, &a.xMax, &a.yMin, &a.yMax);
        wanted->get(&w.xMin, &w.xMax, &w.yMin, &w.yMax);
        EXPECT_NEAR(a.xMin, w.xMin, 1e-12) << name;
        EXPECT_NEAR(a.yMax, w.yMax, 1e-12) << name;
    }
    // Factors of unequal size and sign are fine for a chain, since only its points move.
    static std::vector<TransformCase> Cases() {
        return {
            {"Move", [](IUxGeCurve2d* c) { return c->Move(1, -1); },
             [](Xy p) {
                 return Xy{p.x + 1, p.y - 1};
             }},
            {"Scale", [](IUxGeCurve2d* c) { return c->Scale(MakePoint(1, 1).Get(), 2, -3); },
             [](Xy p) {
                 // The factors differ in size and sign: (2, 2) goes to (3, -2).
                 return Xy{1 + 2 * (p.x - 1), 1 - 3 * (p.y - 1)};
             }},
            {"Rotate", [](IUxGeCurve2d* c) { return c->Rotate(kPi / 2, MakePoint(0, 0).Get()); },
             [](Xy p) {
                 return Xy{-p.y, p.x};
             }},
            {"mirror", [](IUxGeCurve2d* c) { return c->mirror(MakeLine(0, 0, 1, 1).Get()); },
             [](Xy p) {
                 return Xy{p.y, p.x};
             }},
            {"Curvescale", [](IUxGeCurve2d* c) { return c->Curvescale(2.5, MakePoint(1, 0).Get()); },
             [](Xy p) {
                 // With the centre on the x axis, (3, 2) goes to (6, 5).
                 return Xy{1 + 2.5 * (p.x - 1), 2.5 * p.y};
             }},
            {"without a point or line nothing changes",
             [](IUxGeCurve2d* c) {
                 // Four calls in one row, where the first failure is passed on and ends the
                 // sequence. A missing point or line is S_OK for this class, whereas the segment
                 // and the circular arc answer E_POINTER to the same Rotate, mirror and
                 // Curvescale.
                 HRESULT hr = c->Scale(nullptr, 2, 2);
                 if (SUCCEEDED(hr)) hr = c->Rotate(1, nullptr);
                 if (SUCCEEDED(hr)) hr = c->mirror(nullptr);
                 if (SUCCEEDED(hr)) hr = c->Curvescale(2, nullptr);
                 return hr;
             },
             [](Xy p) { return p; }},
        };
    }
};

template <class Kind>
class CurveTransforms : public ::testing::Test {};
using TransformKinds = ::testing::Types<CircArcTransforms, EllipArcTransforms, BezierTransforms>;
// A type in this list has to provide Subjects, Before, ExpectImage and Cases. The suite itself
// does not know whether curve points or control points are compared.
TYPED_TEST_SUITE(CurveTransforms, TransformKinds);

TYPED_TEST(CurveTransforms, MapEveryPointWhereTheChangeTakesIt) {
    for (const TransformCase& c : TypeParam::Cases())
        for (const auto& s : TypeParam::Subjects()) {
            // A new curve for every pair of change and subject, so that no change builds on the
            // one before it.
            const auto curve = s.make();
            ASSERT_TRUE(curve);
            // The order matters: Before has to read the curve, and for a chain also fill its box,
            // ahead of the change in the next statement.
            const auto before = TypeParam::Before(curve.Get(), s);
            // A change that fails ends the whole test for this type, since the curve's state would
            // then mean nothing to ExpectImage.
            ASSERT_EQ(c.apply(curve.Get()), S_OK) << c.name << ", " << s.name;
            TypeParam::ExpectImage(curve.Get(), s, before, c.map, c.name);
        }
}

}  // namespace
