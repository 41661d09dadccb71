/*
 * Checks a two-dimensional vector object through its COM interface: arithmetic in place, derived
 * vectors, length and angle, comparisons and the refusal of null pointers. The table-driven tests
 * build a new vector for each row, make one or more calls on it and compare the returned code and
 * the values read back. No vector outlives its test, so the tests do not depend on their order.
 */
#include <cmath>
#include <functional>
#include <numbers>

#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;

// Skips set when creation gives an empty pointer and hands that empty pointer on to the caller.
com::ComPtr<IUxGeVector2d> MakeVector(double x, double y) {
    auto vector = Make<IUxGeVector2d>(CLSID_UxGeVector2d);
    if (vector) vector->set(x, y);
    return vector;
}

// The NAN start values make the check fail if get reports success without writing, because no
// comparison with NAN holds. A failed ASSERT_EQ leaves only this helper; the calling test goes on.
// The 1e-12 margin is absolute and absorbs rounding, such as an x of about 1e-16 after a quarter
// turn.
void ExpectVector(IUxGeVector2d* vector, double x, double y, const char* what) {
    double vx = NAN, vy = NAN;
    ASSERT_EQ(vector->get(&vx, &vy), S_OK) << what;
    EXPECT_NEAR(vx, x, 1e-12) << what;
    EXPECT_NEAR(vy, y, 1e-12) << what;
}

// One row: a start vector, one operation on it and the components it must leave. std::function
// lets lambdas of different types share the column.
struct ArithmeticCase {
    const char* name;
    double x, y;
    std::function<HRESULT(IUxGeVector2d*)> apply;
    double expectedX, expectedY;
};

TEST(UxGeVector2d, ArithmeticChangesTheVectorInPlace) {
    // Rows that cannot be computed, dividing by zero and mirroring in a zero line, still have to
    // return S_OK and keep the vector. In setToSum the start value (1, 2) plays no part: 5 - 1 = 4
    // and 6 + 1 = 7. Argument vectors are temporaries that live until the call's full expression
    // ends, so the raw pointer from Get stays valid during the call.
    const ArithmeticCase cases[] = {
        {"multiply", 3, -4, [](IUxGeVector2d* v) { return v->multiply(-2); }, -6, 8},
        {"divide", 3, -4, [](IUxGeVector2d* v) { return v->divide(2); }, 1.5, -2},
        {"divide by zero leaves it", 3, -4, [](IUxGeVector2d* v) { return v->divide(0); }, 3, -4},
        {"plus", 1, 2, [](IUxGeVector2d* v) { return v->plus(MakeVector(10, 20).Get()); }, 11, 22},
        {"subtract", 1, 2, [](IUxGeVector2d* v) { return v->subtract(MakeVector(10, 20).Get()); }, -9, -18},
        {"setToSum", 1, 2,
         [](IUxGeVector2d* v) { return v->setToSum(MakeVector(5, 6).Get(), MakeVector(-1, 1).Get()); }, 4, 7},
        {"negate", 1, -2, [](IUxGeVector2d* v) { return v->negate(); }, -1, 2},
        {"setValue", 1, -2, [](IUxGeVector2d* v) { return v->setValue(MakeVector(8, 9).Get()); }, 8, 9},
        {"Rotate a quarter turn", 2, 0, [](IUxGeVector2d* v) { return v->Rotate(kPi / 2); }, 0, 2},
        {"mirror in the diagonal", 1, 0, [](IUxGeVector2d* v) { return v->mirror(MakeVector(2, 2).Get()); }, 0, 1},
        {"mirror along a zero line leaves it", 1, 3, [](IUxGeVector2d* v) { return v->mirror(MakeVector(0, 0).Get()); },
         1, 3},
    };
    for (const auto& c : cases) {
        auto vector = MakeVector(c.x, c.y);
        EXPECT_EQ(c.apply(vector.Get()), S_OK) << c.name;
        ExpectVector(vector.Get(), c.expectedX, c.expectedY, c.name);
    }
}

TEST(UxGeVector2d, OperationsWithAVectorArgumentRefuseNull) {
    // The vector serves as its own valid argument below, so in calls with several pointers the
    // null one is the reason for the refusal.
    auto vector = MakeVector(1, 1);
    auto tol = MakeTol(1e-10, 1e-10);
    double value = 0;
    VARIANT_BOOL flag = 0;
    com::ComPtr<IUxGeVector2d> result;
    EXPECT_EQ(vector->setValue(nullptr), E_POINTER);
    EXPECT_EQ(vector->mirror(nullptr), E_POINTER);
    EXPECT_EQ(vector->plus(nullptr), E_POINTER);
    EXPECT_EQ(vector->subtract(nullptr), E_POINTER);
    EXPECT_EQ(vector->setToSum(vector.Get(), nullptr), E_POINTER);
    EXPECT_EQ(vector->angleTo(nullptr, &value), E_POINTER);
    EXPECT_EQ(vector->angleTo(vector.Get(), nullptr), E_POINTER);
    EXPECT_EQ(vector->isAbsEqualTo(nullptr, &flag), E_POINTER);
    EXPECT_EQ(vector->perpVector(nullptr), E_POINTER);
    // The null tolerance is not what is refused here: normal accepts one in
    // NormalAndPerpVectorAreNewVectors. The missing output pointer is.
    EXPECT_EQ(vector->normal(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(vector->Angle(nullptr), E_POINTER);
    EXPECT_EQ(vector->length(nullptr), E_POINTER);
    EXPECT_EQ(vector->lengthSqrd(nullptr), E_POINTER);
    // A vector has no default tolerance: every test that takes one requires it.
    EXPECT_EQ(vector->isUnitLength(nullptr, &flag), E_POINTER);
    EXPECT_EQ(vector->isZeroLength(nullptr, &flag), E_POINTER);
    EXPECT_EQ(vector->isParallelTo(vector.Get(), nullptr, &flag), E_POINTER);
    EXPECT_EQ(vector->isPerpendicularTo(vector.Get(), nullptr, &flag), E_POINTER);
    EXPECT_EQ(vector->isEqualTo(vector.Get(), nullptr, &flag), E_POINTER);
    EXPECT_EQ(vector->isEqualTo(nullptr, tol.Get(), &flag), E_POINTER);
    EXPECT_EQ(vector->isEqualTo(vector.Get(), tol.Get(), nullptr), E_POINTER);
    // A call that wrote anything before noticing its null argument would show up here as a change
    // from (1, 1).
    ExpectVector(vector.Get(), 1, 1, "after refused calls");
}

TEST(UxGeVector2d, NormalAndPerpVectorAreNewVectors) {
    struct Case {
        double x, y, normalX, normalY, perpX, perpY;
    };
    // perpVector turns a quarter counterclockwise, (x, y) to (-y, x), and keeps the length: (3, 4)
    // gives (-4, 3). The normal of a zero vector is zero, not an error. With 1e-300 the square
    // underflows to 0, so a length taken as the plain root of x² + y² would make this vector look
    // like zero instead of giving (1, 0).
    const Case cases[] = {
        {3, 4, 0.6, 0.8, -4, 3},
        {0, 0, 0, 0, 0, 0},
        {0, -2, 0, -1, 2, 0},
        {1e-300, 0, 1, 0, 0, 1e-300},
    };
    for (const auto& c : cases) {
        auto vector = MakeVector(c.x, c.y);
        com::ComPtr<IUxGeVector2d> normal, perp;
        ASSERT_EQ(vector->normal(nullptr, normal.Put()), S_OK);
        ASSERT_EQ(vector->perpVector(perp.Put()), S_OK);
        ExpectVector(normal.Get(), c.normalX, c.normalY, "normal");
        ExpectVector(perp.Get(), c.perpX, c.perpY, "perpVector");
        ExpectVector(vector.Get(), c.x, c.y, "unchanged");
    }
}

TEST(UxGeVector2d, MeasuresItsLengthAndDirection) {
    struct Case {
        double x, y, length, angle;
    };
    // Angles run counterclockwise from the x axis, so (0, -1) gives 3π/2 and not -π/2, and a zero
    // vector gives 0. For (1, -1e-20), atan2 yields -1e-20; adding 2π rounds to 2π itself, which
    // is outside the half-open range, so 0 is expected.
    const Case cases[] = {
        {3, 4, 5, std::atan2(4, 3)}, {0, -1, 1, 3 * kPi / 2}, {-1, 0, 1, kPi}, {0, 0, 0, 0},
        {1, -1e-20, 1, 0},  // just below the x axis: the angle stays inside [0, 2π)
    };
    for (const auto& c : cases) {
        auto vector = MakeVector(c.x, c.y);
        // No expected value is negative, so an output left unwritten fails its check.
        double length = -1, squared = -1, angle = -1;
        ASSERT_EQ(vector->length(&length), S_OK);
        ASSERT_EQ(vector->lengthSqrd(&squared), S_OK);
        ASSERT_EQ(vector->Angle(&angle), S_OK);
        EXPECT_DOUBLE_EQ(length, c.length);
        EXPECT_DOUBLE_EQ(squared, c.length * c.length);
        EXPECT_NEAR(angle, c.angle, 1e-15) << c.x << "," << c.y;
        // The bounds need their own checks: -1e-20 would pass the 1e-15 comparison with 0 above.
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, 2 * kPi);
    }
    // angleTo gives the smaller angle between the directions, without a sign and regardless of
    // length: from (1, 0) to (0, -3) it is π/2, not 3π/2.
    double between = -1;
    ASSERT_EQ(MakeVector(1, 0)->angleTo(MakeVector(0, -3).Get(), &between), S_OK);
    EXPECT_DOUBLE_EQ(between, kPi / 2);
    ASSERT_EQ(MakeVector(1, 0)->angleTo(MakeVector(-1, 1).Get(), &between), S_OK);
    EXPECT_DOUBLE_EQ(between, 3 * kPi / 4);
}

// One yes-or-no test: the vector, the call to make and the flag it must give. The common signature
// lets tests with and without a second vector share one table.
struct TestCase {
    const char* name;
    double x, y;
    std::function<HRESULT(IUxGeVector2d*, IUxGeTol*, VARIANT_BOOL*)> test;
    VARIANT_BOOL expected;
};

TEST(UxGeVector2d, TestsAgainstTheTolerance) {
    // Turns a two-vector member function into the table's signature. The captures are by value
    // because the lambda outlives this call's parameters; the second vector is created anew each
    // time the lambda runs.
    const auto other = [](double x, double y, auto member) {
        return
            [=](IUxGeVector2d* v, IUxGeTol* t, VARIANT_BOOL* r) { return (v->*member)(MakeVector(x, y).Get(), t, r); };
    };
    const auto unit = [](IUxGeVector2d* v, IUxGeTol* t, VARIANT_BOOL* r) { return v->isUnitLength(t, r); };
    const auto zero = [](IUxGeVector2d* v, IUxGeTol* t, VARIANT_BOOL* r) { return v->isZeroLength(t, r); };
    const auto parallel = &IUxGeVector2d::isParallelTo;
    const auto perpendicular = &IUxGeVector2d::isPerpendicularTo;
    const auto equal = &IUxGeVector2d::isEqualTo;
    const TestCase cases[] = {
        {"(0.6, 0.8) is unit length", 0.6, 0.8, unit, VARIANT_TRUE},
        {"(0.6, 0.9) is not", 0.6, 0.9, unit, VARIANT_FALSE},
        {"(1e-11, 0) is zero length", 1e-11, 0, zero, VARIANT_TRUE},
        {"(1e-9, 0) is not", 1e-9, 0, zero, VARIANT_FALSE},
        {"opposite directions are parallel", 1, 1, other(-2, -2, parallel), VARIANT_TRUE},
        {"crossing directions are not parallel", 1, 1, other(1, 0, parallel), VARIANT_FALSE},
        {"a zero vector is parallel to nothing", 0, 0, other(1, 0, parallel), VARIANT_FALSE},
        {"axes are perpendicular", 1, 0, other(0, 5, perpendicular), VARIANT_TRUE},
        {"the diagonal is not perpendicular to x", 1, 1, other(1, 0, perpendicular), VARIANT_FALSE},
        {"components within equalVector are equal", 1, 2, other(1 + 5e-11, 2 - 5e-11, equal), VARIANT_TRUE},
        {"components beyond equalVector are not", 1, 2, other(1 + 1e-9, 2, equal), VARIANT_FALSE},
    };
    // With 1 as the margin in place of 1e-10, (0.6, 0.9), whose length is about 1.08, would count
    // as unit length and (1e-9, 0) as zero length, so those rows would fail.
    auto tol = MakeTol(1, 1e-10);  // equalPoint must not matter
    for (const auto& c : cases) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a flag that was never written
        // is noticed.
        VARIANT_BOOL result = 7;
        EXPECT_EQ(c.test(MakeVector(c.x, c.y).Get(), tol.Get(), &result), S_OK) << c.name;
        EXPECT_EQ(result, c.expected) << c.name;
    }
}

// nextafter moves 0.2 by the smallest possible step, about 2.8e-17, and that must already count as
// different.
TEST(UxGeVector2d, IsAbsEqualToWantsExactlyEqualComponents) {
    VARIANT_BOOL equal = 7;
    ASSERT_EQ(MakeVector(0.1, 0.2)->isAbsEqualTo(MakeVector(0.1, 0.2).Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    ASSERT_EQ(MakeVector(0.1, 0.2)->isAbsEqualTo(MakeVector(0.1, std::nextafter(0.2, 1.0)).Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
}

}  // namespace
