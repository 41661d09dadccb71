/*
 * Checks the point class through its point, entity and persistence interfaces: getters,
 * transforms, comparison, type code, vectors, distance, box and stored bytes. Tests make a point,
 * call it through whichever interface holds the method, and read the result back, often with
 * ExpectAt. Related cases sit in tables whose rows each use a new point, so those rows do not
 * depend on their order. Outputs often start at a value the call should not produce, so that an
 * output left unwritten is noticed.
 */
#include <cmath>
#include <functional>
#include <numbers>

#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;

// Starting from NaN makes a getter that writes nothing fail, since NaN is not near any number. The
// slack of 1e-12 absorbs the rounding of sine and cosine in the rotations. The ASSERT leaves only
// this helper, not the calling test.
void ExpectAt(IUxGePoint2d* point, double x, double y, const char* what) {
    double px = NAN, py = NAN;
    ASSERT_EQ(point->get(&px, &py), S_OK) << what;
    EXPECT_NEAR(px, x, 1e-12) << what;
    EXPECT_NEAR(py, y, 1e-12) << what;
}

TEST(UxGePoint2d, ANewPointIsTheOriginAndItsGettersRefuseNullPointers) {
    auto point = Make<IUxGePoint2d>(CLSID_UxGePoint2d);
    ASSERT_TRUE(point);
    ExpectAt(point.Get(), 0, 0, "new");
    double x = 0;
    EXPECT_EQ(point->get_X(nullptr), E_POINTER);
    EXPECT_EQ(point->get_Y(nullptr), E_POINTER);
    EXPECT_EQ(point->get(&x, nullptr), E_POINTER);
    EXPECT_EQ(point->get(nullptr, &x), E_POINTER);
    point->put_X(3);
    point->put_Y(-4);
    ExpectAt(point.Get(), 3, -4, "put");
    EXPECT_EQ(point->SetValueByPoint(nullptr), E_POINTER);
    EXPECT_EQ(point->SetValueByPoint(MakePoint(7, 8).Get()), S_OK);
    ExpectAt(point.Get(), 7, 8, "SetValueByPoint");
}

// The loop makes the point at (x, y), lets apply do the one call under test, and compares the
// outcome with the expected pair.
struct PointTransformCase {
    const char* name;
    double x, y;
    std::function<HRESULT(IUxGePoint2d*)> apply;
    double expectedX, expectedY;
};

// Transforms work on the offset from the centre. Turning (2, 0) about (1, 0) by a quarter turns
// the offset (1, 0) into (0, 1), so the point goes to (1, 1): positive angles run
// counter-clockwise. Scaling (3, 3) about (1, 1) by 2 and 3 turns (2, 2) into (4, 6), giving (5,
// 7). Mirroring in y = 1 sends 4 to 2 * 1 - 4 = -2.
TEST(UxGePoint2d, TransformsAboutTheirCentreOrTheOrigin) {
    const PointTransformCase cases[] = {
        {"Move", 1, 2, [](IUxGePoint2d* p) { return com::ComPtr<IUxGePoint2d>(p).As<IUxGeEntity2d>()->Move(3, -5); }, 4,
         -3},
        {"Rotate about a point", 2, 0, [](IUxGePoint2d* p) { return p->Rotate(kPi / 2, MakePoint(1, 0).Get()); }, 1, 1},
        {"Rotate about the origin", 2, 0, [](IUxGePoint2d* p) { return p->Rotate(kPi / 2, nullptr); }, 0, 2},
        {"Rotate through the entity", 0, 3,
         [](IUxGePoint2d* p) { return com::ComPtr<IUxGePoint2d>(p).As<IUxGeEntity2d>()->Rotate(-kPi / 2, nullptr); }, 3,
         0},
        {"Curvescale about a point", 3, 3, [](IUxGePoint2d* p) { return p->Curvescale(2, MakePoint(1, 1).Get()); }, 5,
         5},
        {"Curvescale about the origin", 3, -1, [](IUxGePoint2d* p) { return p->Curvescale(-2, nullptr); }, -6, 2},
        {"Scale about a point", 3, 3,
         [](IUxGePoint2d* p) {
             // Scale is reached through the entity interface, so the raw pointer is wrapped first
             // to ask for it.
             return com::ComPtr<IUxGePoint2d>(p).As<IUxGeEntity2d>()->Scale(MakePoint(1, 1).Get(), 2, 3);
         },
         5, 7},
        {"Scale without a centre does nothing", 3, 3,
         [](IUxGePoint2d* p) { return com::ComPtr<IUxGePoint2d>(p).As<IUxGeEntity2d>()->Scale(nullptr, 2, 3); }, 3, 3},
        {"mirror in the diagonal", 2, 0, [](IUxGePoint2d* p) { return p->mirror(MakeLine(0, 0, 1, 1).Get()); }, 0, 2},
        {"mirror in a horizontal line", 5, 4, [](IUxGePoint2d* p) { return p->mirror(MakeLine(9, 1, -3, 1).Get()); }, 5,
         -2},
        {"mirror in a line without direction", 5, 4,
         [](IUxGePoint2d* p) { return p->mirror(MakeLine(1, 1, 1, 1).Get()); }, 5, 4},
    };
    // Rows that leave the point alone also expect S_OK, so the coordinates alone tell a transform
    // from a call that did nothing.
    for (const auto& c : cases) {
        auto point = MakePoint(c.x, c.y);
        EXPECT_EQ(c.apply(point.Get()), S_OK) << c.name;
        ExpectAt(point.Get(), c.expectedX, c.expectedY, c.name);
    }
}

TEST(UxGePoint2d, MirrorNeedsALineAndReleasesTheEndPointsItTakes) {
    auto point = MakePoint(2, 0);
    EXPECT_EQ(point->mirror(nullptr), E_POINTER);
    auto line = com::MakeObject<LineDouble>(0, 0, 1, 1);
    ASSERT_EQ(point->mirror(line.Get()), S_OK);
    // Mirroring has to ask the line for its end points; a reference that was not given back would
    // leave this count above zero.
    EXPECT_EQ(line->PointsStillHeld(), 0);
}

struct EqualityCase {
    const char* name;
    double x, y;
    double tolerance;  // < 0: no tolerance object (the default 1e-10)
    VARIANT_BOOL expected;
};

// The comparison goes axis by axis, not by distance: (1.25, 1.25) is about 0.354 from (1, 1), yet
// equal at a tolerance of 0.25. The limit itself still counts as equal. For two points, isOn must
// give the same answer as isEqualTo.
TEST(UxGePoint2d, IsEqualToComparesEachCoordinateWithinTheTolerance) {
    // The reference point is (1, 1); the values are exact in binary so that "exactly the
    // tolerance" means exactly.
    const EqualityCase cases[] = {
        {"same point, default tolerance", 1, 1, -1, VARIANT_TRUE},
        {"apart by exactly the tolerance", 1.25, 0.75, 0.25, VARIANT_TRUE},
        {"apart by more than the tolerance in y", 1.25, 0.74, 0.25, VARIANT_FALSE},
        {"diagonal within the tolerance on each axis", 1.25, 1.25, 0.25, VARIANT_TRUE},
        {"1e-9 apart with the default tolerance", 1 + 1e-9, 1, -1, VARIANT_FALSE},
    };
    auto point = MakePoint(1, 1);
    auto entity = point.As<IUxGeEntity2d>();
    for (const auto& c : cases) {
        auto tol = c.tolerance < 0 ? nullptr : MakeTol(c.tolerance, 0);
        auto other = MakePoint(c.x, c.y);
        // 7 is neither VARIANT_TRUE, which is -1, nor VARIANT_FALSE, which is 0, so an output that
        // was not written fails the check.
        VARIANT_BOOL equal = 7, on = 7;
        EXPECT_EQ(entity->isEqualTo(other.As<IUxGeEntity2d>().Get(), tol.Get(), &equal), S_OK) << c.name;
        EXPECT_EQ(entity->isOn(other.Get(), tol.Get(), &on), S_OK) << c.name;
        EXPECT_EQ(equal, c.expected) << c.name;
        EXPECT_EQ(on, c.expected) << c.name;
    }
}

TEST(UxGePoint2d, IsEqualToAnotherKindOfGeometryIsFalseAndNullsAreRefused) {
    auto entity = MakePoint(0, 0).As<IUxGeEntity2d>();
    // A different kind of entity is a valid argument: the answer is false with S_OK, while a null
    // entity is an error.
    auto bound = Make<IUxGeEntity2d>(CLSID_UxGeBound2d);
    VARIANT_BOOL equal = VARIANT_TRUE;
    EXPECT_EQ(entity->isEqualTo(bound.Get(), nullptr, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
    EXPECT_EQ(entity->isEqualTo(nullptr, nullptr, &equal), E_POINTER);
    EXPECT_EQ(entity->isEqualTo(bound.Get(), nullptr, nullptr), E_POINTER);
    EXPECT_EQ(entity->isOn(nullptr, nullptr, &equal), E_POINTER);
}

TEST(UxGePoint2d, AnswersItsTypeCodeOnly) {
    auto entity = MakePoint(0, 0).As<IUxGeEntity2d>();
    UXGEOTYPE type = UxEnvelopeType;
    ASSERT_EQ(entity->get_type(&type), S_OK);
    EXPECT_EQ(type, UxPointEnt2dType);
    // The loop casts the codes between the two enumerators to the enum, so it relies on
    // UxPointEnt2dType not being greater than UxEnvelopeType.
    for (int code = UxPointEnt2dType; code <= UxEnvelopeType; ++code) {
        VARIANT_BOOL kind = 7;
        ASSERT_EQ(entity->isKindOf(static_cast<UXGEOTYPE>(code), &kind), S_OK);
        EXPECT_EQ(kind, code == UxPointEnt2dType ? VARIANT_TRUE : VARIANT_FALSE) << code;
    }
    EXPECT_EQ(entity->isKindOf(UxPointEnt2dType, nullptr), E_POINTER);
}

TEST(UxGePoint2d, SubtractAndAsVectorGiveRealVectors) {
    auto point = MakePoint(5, 7);
    com::ComPtr<IUxGeVector2d> difference, asVector;
    // The argument is taken away from the point: (5, 7) less (2, 3) is (3, 4).
    ASSERT_EQ(point->subtract(MakePoint(2, 3).Get(), difference.Put()), S_OK);
    ASSERT_EQ(point->asVector(asVector.Put()), S_OK);
    double x = 0, y = 0;
    difference->get(&x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    asVector->get(&x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    EXPECT_EQ(point->subtract(nullptr, difference.Put()), E_POINTER);
    EXPECT_EQ(point->subtract(point.Get(), nullptr), E_POINTER);
    EXPECT_EQ(point->asVector(nullptr), E_POINTER);
}

// Both distances come to 5 because (3, 4) differs from the origin and from (6, 8) by 3 and 4. Null
// is a valid argument here, unlike in subtract.
TEST(UxGePoint2d, DistanceToANullPointIsTheDistanceToTheOrigin) {
    auto point = MakePoint(3, 4);
    double distance = 0;
    ASSERT_EQ(point->distanceTo(nullptr, &distance), S_OK);
    EXPECT_EQ(distance, 5);
    ASSERT_EQ(point->distanceTo(MakePoint(6, 8).Get(), &distance), S_OK);
    EXPECT_EQ(distance, 5);
    EXPECT_EQ(point->distanceTo(nullptr, nullptr), E_POINTER);
}

TEST(UxGePoint2d, BoundBlockIsADegenerateBoxAtThePoint) {
    auto entity = MakePoint(2, -3).As<IUxGeEntity2d>();
    com::ComPtr<IUxGeBound2d> box;
    ASSERT_EQ(entity->boundBlock(box.Put()), S_OK);
    // The box hands out both x limits before the y limits. Zero matches none of the expected
    // values, so an unwritten limit would show.
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    ASSERT_EQ(box->get(&x0, &x1, &y0, &y1), S_OK);
    EXPECT_EQ(x0, 2);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(y0, -3);
    EXPECT_EQ(y1, -3);
    EXPECT_EQ(entity->boundBlock(nullptr), E_POINTER);
}

// S_OK does not mean the value was taken over; copying another point's coordinates is the work of
// SetValueByPoint.
TEST(UxGePoint2d, SetValueChangesNothing) {
    auto point = MakePoint(1, 2);
    EXPECT_EQ(point.As<IUxGeEntity2d>()->setValue(MakePoint(5, 5).As<IUxGeEntity2d>().Get()), S_OK);
    ExpectAt(point.Get(), 1, 2, "setValue");
}

TEST(UxGePoint2d, StoresItsTwoCoordinatesAndTheEndMarker) {
    auto point = MakePoint(1.5, -2.0);
    // The bytes are compared with a fixed list because a round trip through the same class would
    // not notice a change of order or width that Read and Write share.
    const Bytes expected = {0x05, 0x00, 0,   0, 0, 0, 0, 0, 0xF8, 0x3F,  // R8 1.5
                            0x05, 0x00, 0,   0, 0, 0, 0, 0, 0x00, 0xC0,  // R8 -2.0
                            0x11, 0x00, 0x01};                           // UI1 1
    EXPECT_EQ(RecordOf(point.Get()), expected);
    auto copy = ReadBack(CLSID_UxGePoint2d, expected).As<IUxGePoint2d>();
    ExpectAt(copy.Get(), 1.5, -2.0, "read back");
    ExpectTruncatedRecordsFail(MakePoint(9, 9).Get(), expected);
    EXPECT_EQ(point.As<IPersistObject>()->Write(nullptr), E_POINTER);
}

}  // namespace
