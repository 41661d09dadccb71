/*
 * Exercises the 2D box class through its COM interfaces, along with the tolerance class whose
 * default of 1e-10 the box comparisons fall back on. Most tests are tables: each row names a case,
 * supplies the call or the input, and gives the expected box or flag, while a loop builds the
 * objects and checks the row. The box methods sit on IUxGeBound2d and the general geometry methods
 * on IUxGeEntity2d, so a test asks one object for both. Null arguments are checked beside the
 * normal results because the methods answer them differently.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "tests/core/CoreTestSupport.h"

namespace {

using namespace core_test;

// Follows the argument order of set and get, both x values before both y values, so {0, 20, 10,
// 30} spans x 0 to 20 and y 10 to 30. It is not a pair of corners.
struct Box {
    double xMin, xMax, yMin, yMax;
};

// Builds a box through set, which orders each pair, so a reversed pair given here comes out
// ascending. If the object cannot be created, the null pointer is handed back as it is.
com::ComPtr<IUxGeBound2d> MakeBox(double xMin, double xMax, double yMin, double yMax) {
    auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    if (bound) bound->set(xMin, xMax, yMin, yMax);
    return bound;
}

void ExpectBox(IUxGeBound2d* bound, const Box& expected, const std::string& what) {
    // NaN is near no number, so a get that reports S_OK but leaves a field unwritten fails on that
    // field.
    Box box{NAN, NAN, NAN, NAN};
    // A fatal assertion leaves only this helper. The calling test runs on, and the text in what
    // tells which case failed.
    ASSERT_EQ(bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax), S_OK) << what;
    EXPECT_NEAR(box.xMin, expected.xMin, 1e-12) << what;
    EXPECT_NEAR(box.xMax, expected.xMax, 1e-12) << what;
    EXPECT_NEAR(box.yMin, expected.yMin, 1e-12) << what;
    EXPECT_NEAR(box.yMax, expected.yMax, 1e-12) << what;
}

// The returned pointer is borrowed: holder owns the reference and has to outlive every use of it.
// A second call with the same holder releases the earlier interface, which suits the loops below,
// where each pass replaces the last.
IUxGeEntity2d* AsEntity(const com::ComPtr<IUxGeBound2d>& bound, com::ComPtr<IUxGeEntity2d>& holder) {
    holder = bound.As<IUxGeEntity2d>();
    return holder.Get();
}

TEST(UxGeTol, DefaultsToTheLibraryToleranceAndIgnoresANullResultPointer) {
    auto tol = Make<IUxGeTol>(CLSID_UxGeTol);
    double point = 0, vector = 0;
    ASSERT_EQ(tol->get_equalPoint(&point), S_OK);
    ASSERT_EQ(tol->get_equalVector(&vector), S_OK);
    EXPECT_EQ(point, 1e-10);
    EXPECT_EQ(vector, 1e-10);
    // A null result pointer counts as success here, whereas the box getters answer E_POINTER.
    EXPECT_EQ(tol->get_equalPoint(nullptr), S_OK);
    EXPECT_EQ(tol->get_equalVector(nullptr), S_OK);
    // Any value is accepted, negative ones too, and survives storing.
    tol->put_equalPoint(-2);
    tol->put_equalVector(-3);
    // The values go through the object's record into a second object. As -2 and -3 differ from
    // each other and from the default, neither a swap of the two fields nor a skipped one can
    // pass.
    auto copy = ReadBack(CLSID_UxGeTol, RecordOf(tol.Get())).As<IUxGeTol>();
    copy->get_equalPoint(&point);
    copy->get_equalVector(&vector);
    EXPECT_EQ(point, -2);
    EXPECT_EQ(vector, -3);
}

TEST(UxGeBound2d, ANewBoxIsTheTinySquareAtTheOrigin) {
    auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    // ExpectBox compares to 1e-12, a hundredth of this box's side, so an empty box of 0 to 0 would
    // fail.
    ExpectBox(bound.Get(), {0, 1e-10, 0, 1e-10}, "new");
    double width = 0, height = 0;
    ASSERT_EQ(bound->GetWidth(&width), S_OK);
    ASSERT_EQ(bound->GetHeight(&height), S_OK);
    EXPECT_EQ(width, 1e-10);
    EXPECT_EQ(height, 1e-10);
    double value = 0;
    EXPECT_EQ(bound->get_XMin(nullptr), E_POINTER);
    EXPECT_EQ(bound->get_YMax(nullptr), E_POINTER);
    // One null among the four outputs is enough for the refusal, here the last one.
    EXPECT_EQ(bound->get(&value, &value, &value, nullptr), E_POINTER);
    EXPECT_EQ(bound->GetWidth(nullptr), E_POINTER);
    EXPECT_EQ(bound->GetHeight(nullptr), E_POINTER);
    EXPECT_EQ(bound->GetCenter(nullptr), E_POINTER);
}

// Each apply starts from a new box, so a pair it leaves alone is expected to stay at 0 to 1e-10.
struct BoxCase {
    const char* name;
    std::function<void(IUxGeBound2d*)> apply;
    Box expected;
};

TEST(UxGeBound2d, SettersKeepThePairsOrdered) {
    // A put that would turn its pair around leaves the box as it was. On a new box xMin 5 would
    // pass xMax 1e-10 and is refused, but after xMax 10 it is taken; left of the origin the order
    // of calls turns round, since xMax -10 needs xMin -20 first. The setters' results are dropped,
    // so the stored values alone decide. A new box joins a union as its tiny square, which is why
    // 10 to 20 grows to 0 to 20.
    const BoxCase cases[] = {
        {"XMin put 5 on a new box is refused", [](IUxGeBound2d* b) { b->put_XMin(5); }, {0, 1e-10, 0, 1e-10}},
        {"XMax put 10 then XMin put 5", [](IUxGeBound2d* b) { b->put_XMax(10), b->put_XMin(5); }, {5, 10, 0, 1e-10}},
        {"XMax put below XMin is refused", [](IUxGeBound2d* b) { b->put_XMax(-1); }, {0, 1e-10, 0, 1e-10}},
        {"left of the origin: XMin first",
         [](IUxGeBound2d* b) { b->put_XMin(-20), b->put_XMax(-10); },
         {-20, -10, 0, 1e-10}},
        {"YMin put 5 is refused, after YMax 10 taken",
         [](IUxGeBound2d* b) { b->put_YMin(5), b->put_YMax(10), b->put_YMin(5); },
         {0, 1e-10, 5, 10}},
        {"YMax put below YMin is refused", [](IUxGeBound2d* b) { b->put_YMax(-1); }, {0, 1e-10, 0, 1e-10}},
        {"NaN is refused", [](IUxGeBound2d* b) { b->put_XMin(NAN), b->put_YMax(NAN); }, {0, 1e-10, 0, 1e-10}},
        {"set orders each pair", [](IUxGeBound2d* b) { b->set(5, 1, 8, 2); }, {1, 5, 2, 8}},
        {"union with (10, 20, 10, 20) keeps the origin",
         [](IUxGeBound2d* b) { b->UnionBound(MakeBox(10, 20, 10, 20).Get()); },
         {0, 20, 0, 20}},
        {"union with null does nothing", [](IUxGeBound2d* b) { b->UnionBound(nullptr); }, {0, 1e-10, 0, 1e-10}},
        {"expand by a point inside changes nothing",
         [](IUxGeBound2d* b) { b->set(0, 10, 0, 10), b->ExpandBound(5, 5); },
         {0, 10, 0, 10}},
        {"expand by points outside",
         [](IUxGeBound2d* b) { b->set(0, 10, 0, 10), b->ExpandBound(-1, 12), b->ExpandBound(11, -2); },
         {-1, 11, -2, 12}},
        {"offset", [](IUxGeBound2d* b) { b->set(0, 10, 0, 10), b->OffsetBound(2, -3); }, {2, 12, -3, 7}},
    };
    for (const auto& c : cases) {
        // A new box for each row keeps one case from shifting the starting point of the next.
        auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
        c.apply(bound.Get());
        ExpectBox(bound.Get(), c.expected, c.name);
    }
}

// The call returns its HRESULT because the rows that do nothing, with a null centre or line, must
// still report S_OK.
struct BoundTransformCase {
    const char* name;
    Box start;
    std::function<HRESULT(IUxGeEntity2d*)> apply;
    Box expected;
};

TEST(UxGeBound2d, TransformsAsTheRectangleItStandsFor) {
    // This is both the sine and the cosine of 45°. Turning the unit square by that angle takes (1,
    // 0) to (r, r), (0, 1) to (-r, r) and (1, 1) to (0, 2r), hence the box {-r, r, 0, 2r}.
    const double r = std::sqrt(0.5);
    // The expected box encloses the moved corners. Scaling about (1, 1) by 2 and 3 takes x 0 and 2
    // to -1 and 3, and y 0 and 1 to -2 and 1. Scaling does not sort the pairs again, so a factor
    // of -1 turns x 1, 2 into -1, -2. In the slanted mirror (1, 0) goes to (r, r), (0, 1) to (r,
    // -r) and (1, 1) to (2r, 0).
    const BoundTransformCase cases[] = {
        {"Move", {0, 2, 0, 1}, [](IUxGeEntity2d* e) { return e->Move(3, -1); }, {3, 5, -1, 0}},
        {"Scale about a point",
         {0, 2, 0, 1},
         [](IUxGeEntity2d* e) { return e->Scale(MakePoint(1, 1).Get(), 2, 3); },
         {-1, 3, -2, 1}},
        {"Scale by -1 leaves the x pair reversed",
         {1, 2, 0, 1},
         [](IUxGeEntity2d* e) { return e->Scale(MakePoint(0, 0).Get(), -1, 1); },
         {-1, -2, 0, 1}},
        {"Scale without a centre does nothing",
         {1, 2, 0, 1},
         [](IUxGeEntity2d* e) { return e->Scale(nullptr, 5, 5); },
         {1, 2, 0, 1}},
        {"Rotate a quarter turn about the origin",
         {0, 2, 0, 1},
         [](IUxGeEntity2d* e) { return e->Rotate(kPi / 2, nullptr); },
         {-1, 0, 0, 2}},
        {"Rotate an eighth turn about a corner",
         {0, 1, 0, 1},
         [](IUxGeEntity2d* e) { return e->Rotate(kPi / 4, MakePoint(0, 0).Get()); },
         {-r, r, 0, 2 * r}},
        {"Rotate half a turn about the centre",
         {0, 4, 0, 2},
         [](IUxGeEntity2d* e) { return e->Rotate(kPi, MakePoint(2, 1).Get()); },
         {0, 4, 0, 2}},
        {"mirror in the diagonal swaps the axes",
         {0, 2, 0, 1},
         [](IUxGeEntity2d* e) { return e->mirror(MakeLine(0, 0, 5, 5).Get()); },
         {0, 1, 0, 2}},
        {"mirror in a vertical line",
         {0, 2, 0, 1},
         [](IUxGeEntity2d* e) { return e->mirror(MakeLine(3, 0, 3, 1).Get()); },
         {4, 6, 0, 1}},
        {"mirror in a slanted line grows the box",
         {0, 1, 0, 1},
         // The line through (0, 0) at 22.5°: the square turns by 45° about the origin.
         [](IUxGeEntity2d* e) { return e->mirror(MakeLine(0, 0, std::cos(kPi / 8), std::sin(kPi / 8)).Get()); },
         {0, 2 * r, -r, r}},
        {"mirror in no line does nothing",
         {0, 2, 0, 1},
         [](IUxGeEntity2d* e) { return e->mirror(nullptr); },
         {0, 2, 0, 1}},
    };
    for (const auto& c : cases) {
        auto bound = MakeBox(c.start.xMin, c.start.xMax, c.start.yMin, c.start.yMax);
        // Declared inside the loop so that the entity reference ends with its own box.
        com::ComPtr<IUxGeEntity2d> entity;
        EXPECT_EQ(c.apply(AsEntity(bound, entity)), S_OK) << c.name;
        ExpectBox(bound.Get(), c.expected, c.name);
    }
}

TEST(UxGeBound2d, MirrorReleasesTheEndPointsItTakes) {
    // Kept as the concrete test class, since the count of points still held is not reached through
    // the line interface that mirror takes. A reference mirror fails to give back would leave that
    // count above 0.
    auto line = com::MakeObject<LineDouble>(0, 0, 1, 1);
    auto bound = MakeBox(0, 2, 0, 1);
    ASSERT_EQ(bound.As<IUxGeEntity2d>()->mirror(line.Get()), S_OK);
    EXPECT_EQ(line->PointsStillHeld(), 0);
}

// Two tests share this row type but read tol differently: IsIncludePoint receives it as it stands,
// while the isOn test takes a negative value to mean that no tolerance object is passed.
struct PointTestCase {
    const char* name;
    double x, y;
    double tol;
    VARIANT_BOOL expected;
};

TEST(UxGeBound2d, IsIncludePointUsesTheMagnitudeOfTheTolerance) {
    // With a tolerance of 0.5 or -0.5 the box reaches from -0.5 to 10.5, so (10.5, -0.5) lies
    // exactly on the grown corner and 10.75 lies beyond. Quarters and halves are exact in binary,
    // so rounding cannot tip these border cases.
    const PointTestCase cases[] = {
        {"inside", 5, 5, 0, VARIANT_TRUE},
        {"on the border", 10, 0, 0, VARIANT_TRUE},
        {"just outside", 10.25, 5, 0, VARIANT_FALSE},
        {"outside within tol 0.5", 10.5, -0.5, 0.5, VARIANT_TRUE},
        {"outside within tol -0.5", 10.5, -0.5, -0.5, VARIANT_TRUE},
        {"beyond tol -0.5", 10.75, 5, -0.5, VARIANT_FALSE},
    };
    auto bound = MakeBox(0, 10, 0, 10);
    for (const auto& c : cases) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a result the call never wrote
        // fails whichever answer is expected.
        VARIANT_BOOL included = 7;
        EXPECT_EQ(bound->IsIncludePoint(MakePoint(c.x, c.y).Get(), c.tol, &included), S_OK) << c.name;
        EXPECT_EQ(included, c.expected) << c.name;
    }
    // Starts as true because a null point must succeed and actively write false.
    VARIANT_BOOL included = VARIANT_TRUE;
    EXPECT_EQ(bound->IsIncludePoint(nullptr, 1, &included), S_OK);
    EXPECT_EQ(included, VARIANT_FALSE);
    EXPECT_EQ(bound->IsIncludePoint(MakePoint(1, 1).Get(), 1, nullptr), E_POINTER);
}

TEST(UxGeBound2d, IsOnCountsTheWholeAreaGrownByEqualPoint) {
    // Under the default tolerance of 1e-10 a point 1e-9 outside is already ten times too far,
    // while the centre counts as on the box because the area belongs to it.
    const PointTestCase cases[] = {
        {"the centre", 5, 5, -1, VARIANT_TRUE},
        {"a corner", 10, 10, -1, VARIANT_TRUE},
        {"outside with the default tolerance", 10 + 1e-9, 5, -1, VARIANT_FALSE},
        {"outside within equalPoint", 10.5, 5, 0.5, VARIANT_TRUE},
    };
    auto bound = MakeBox(0, 10, 0, 10);
    com::ComPtr<IUxGeEntity2d> entity;
    for (const auto& c : cases) {
        auto tol = c.tol < 0 ? nullptr : MakeTol(c.tol, 0);
        VARIANT_BOOL on = 7;
        EXPECT_EQ(AsEntity(bound, entity)->isOn(MakePoint(c.x, c.y).Get(), tol.Get(), &on), S_OK) << c.name;
        EXPECT_EQ(on, c.expected) << c.name;
    }
    VARIANT_BOOL on = 0;
    // The entity is still the one from the last pass of the loop. A null point is an error here,
    // though IsIncludePoint accepts it and answers false.
    EXPECT_EQ(entity->isOn(nullptr, nullptr, &on), E_POINTER);
    EXPECT_EQ(entity->isOn(MakePoint(0, 0).Get(), nullptr, nullptr), E_POINTER);
}

TEST(UxGeBound2d, BoxesThatShareOnlyAnEdgeIntersect) {
    struct Case {
        Box other;
        VARIANT_BOOL expected;
    };
    // Touching counts, so the limits are compared inclusively: 10 against 10 meets, while 10.5
    // against 10 and -0.5 against 0 leave a gap.
    const Case cases[] = {
        {{10, 20, 0, 10}, VARIANT_TRUE},   // shares the right edge
        {{10, 20, 10, 20}, VARIANT_TRUE},  // shares a corner
        {{2, 3, 2, 3}, VARIANT_TRUE},      // inside
        {{-5, 15, -5, 15}, VARIANT_TRUE},  // around
        {{10.5, 20, 0, 10}, VARIANT_FALSE}, {{0, 10, -3, -0.5}, VARIANT_FALSE},
    };
    auto bound = MakeBox(0, 10, 0, 10);
    for (const auto& c : cases) {
        VARIANT_BOOL hit = 7;
        ASSERT_EQ(bound->IsIntersectRect(MakeBox(c.other.xMin, c.other.xMax, c.other.yMin, c.other.yMax).Get(), &hit),
                  S_OK);
        EXPECT_EQ(hit, c.expected) << c.other.xMin << " " << c.other.yMin;
    }
    VARIANT_BOOL hit = 0;
    EXPECT_EQ(bound->IsIntersectRect(nullptr, &hit), E_POINTER);
    EXPECT_EQ(bound->IsIntersectRect(bound.Get(), nullptr), E_POINTER);
}

TEST(UxGeBound2d, IsEqualToComparesAllFourValuesWithinEqualPoint) {
    struct Case {
        const char* name;
        Box other;
        double tol;  // < 0: the default
        VARIANT_BOOL expected;
    };
    // The third row differs by exactly 0.5 in all four values, so the tolerance includes its own
    // limit. In the fourth, yMin alone is off by 0.75, and that is enough to make the boxes
    // unequal.
    const Case cases[] = {
        {"the same box", {0, 10, 0, 5}, -1, VARIANT_TRUE},
        {"one value off by 1e-9", {0, 10, 0, 5 + 1e-9}, -1, VARIANT_FALSE},
        {"every value within 0.5", {0.5, 9.5, -0.5, 5.5}, 0.5, VARIANT_TRUE},
        {"one value beyond 0.5", {0.5, 9.5, -0.75, 5.5}, 0.5, VARIANT_FALSE},
    };
    auto bound = MakeBox(0, 10, 0, 5);
    com::ComPtr<IUxGeEntity2d> entity, other;
    for (const auto& c : cases) {
        auto tol = c.tol < 0 ? nullptr : MakeTol(c.tol, 0);
        VARIANT_BOOL equal = 7;
        auto otherBox = MakeBox(c.other.xMin, c.other.xMax, c.other.yMin, c.other.yMax);
        EXPECT_EQ(AsEntity(bound, entity)->isEqualTo(AsEntity(otherBox, other), tol.Get(), &equal), S_OK) << c.name;
        EXPECT_EQ(equal, c.expected) << c.name;
    }
    VARIANT_BOOL equal = 7;
    // Comparing with an object of another class, or with null, is an ordinary question whose
    // answer is false. A missing result pointer is the error.
    EXPECT_EQ(entity->isEqualTo(MakePoint(0, 0).As<IUxGeEntity2d>().Get(), nullptr, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
    // Reset because the false left by the previous call would hide a missing write.
    equal = 7;
    EXPECT_EQ(entity->isEqualTo(nullptr, nullptr, &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_FALSE);
    EXPECT_EQ(entity->isEqualTo(entity.Get(), nullptr, nullptr), E_POINTER);
}

TEST(UxGeBound2d, HandsOutNewBoxesAndPoints) {
    auto bound = MakeBox(-2, 4, 1, 3);
    com::ComPtr<IUxGeEntity2d> entity;
    com::ComPtr<IUxGeBound2d> copy;
    ASSERT_EQ(AsEntity(bound, entity)->boundBlock(copy.Put()), S_OK);
    EXPECT_NE(copy.Get(), bound.Get());
    // Moving the copy shows whether the two boxes share state, which different pointers alone
    // would not prove.
    copy->OffsetBound(100, 100);
    ExpectBox(bound.Get(), {-2, 4, 1, 3}, "after changing the copy");
    com::ComPtr<IUxGePoint2d> centre;
    ASSERT_EQ(bound->GetCenter(centre.Put()), S_OK);
    double x = 0, y = 0;
    centre->get(&x, &y);
    // The centre is the mean of each pair: (-2 + 4) / 2 = 1 and (1 + 3) / 2 = 2, both exact.
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(entity->boundBlock(nullptr), E_POINTER);
}

TEST(UxGeBound2d, AnswersItsTypeCodeOnlyAndSetValueDoesNothing) {
    auto bound = MakeBox(0, 1, 0, 1);
    com::ComPtr<IUxGeEntity2d> entity;
    // Starts with another class's code so that get_type has to write its answer.
    UXGEOTYPE type = UxPointEnt2dType;
    ASSERT_EQ(AsEntity(bound, entity)->get_type(&type), S_OK);
    EXPECT_EQ(type, UxEnvelopeType);
    // Walks the codes from the point up to the envelope. The box says yes to its own code alone,
    // not to that of a more general kind.
    for (int code = UxPointEnt2dType; code <= UxEnvelopeType; ++code) {
        VARIANT_BOOL kind = 7;
        ASSERT_EQ(entity->isKindOf(static_cast<UXGEOTYPE>(code), &kind), S_OK);
        EXPECT_EQ(kind, code == UxEnvelopeType ? VARIANT_TRUE : VARIANT_FALSE);
    }
    com::ComPtr<IUxGeEntity2d> other;
    // The call reports success although the box keeps its values, so a caller cannot tell from the
    // result that nothing was copied.
    EXPECT_EQ(entity->setValue(AsEntity(MakeBox(5, 6, 5, 6), other)), S_OK);
    ExpectBox(bound.Get(), {0, 1, 0, 1}, "setValue");
}

// Without the polyline class the box says so and hands out nothing. The class cannot be put back
// once revoked, so it is revoked in a child process of its own.
TEST(UxGeBound2d, ConvertToPolylineReportsAMissingPolylineClass) {
    auto bound = MakeBox(1, 4, 2, 3);
    ASSERT_TRUE(com::IsInProcessClass(CLSID_UxGePolyline2d));
    // The child works on its own copy of the process memory, so the class stays registered in the
    // parent for the tests that follow.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        com::RevokeClass(CLSID_UxGePolyline2d);
        // Assertions made in the child would not reach the parent's results, so each check has an
        // exit code of its own. _exit skips the exit handlers and does not flush the output
        // buffers copied from the parent, which would print their text twice.
        if (com::IsInProcessClass(CLSID_UxGePolyline2d)) ::_exit(1);
        // A made-up address that is not followed. It shows that the failing call itself sets the
        // output to null.
        IUxGePolyline2d* polyline = reinterpret_cast<IUxGePolyline2d*>(0x1234);
        if (bound->ConvertToPolyline(&polyline) != REGDB_E_CLASSNOTREG) ::_exit(2);
        if (polyline != nullptr) ::_exit(3);
        if (bound->ConvertToPolyline(nullptr) != E_POINTER) ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by exiting; after a crash by signal
    // this check stops the test first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed check in the child (1: the class stayed, 2: the result, "
                                         "3: the polyline handed out, 4: the null pointer)";
}

// The corners run clockwise from the top left one, and the polyline closes where it began.
TEST(UxGeBound2d, ConvertToPolylineGivesAClosedFivePointPolyline) {
    auto bound = MakeBox(1, 4, 2, 3);
    com::ComPtr<IUxGePolyline2d> polyline;
    ASSERT_EQ(bound->ConvertToPolyline(polyline.Put()), S_OK);
    LONG count = 0;
    ASSERT_EQ(polyline->numFitPoints(&count), S_OK);
    ASSERT_EQ(count, 5);
    // For x 1 to 4 and y 2 to 3 the path starts at the top left (1, 3), goes right, down and left,
    // and repeats (1, 3) as a fifth point. The comparison is exact, as the corners should be the
    // box's own values.
    const double expected[5][2] = {{1, 3}, {4, 3}, {4, 2}, {1, 2}, {1, 3}};
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        ASSERT_EQ(polyline->fitPointAt(i, point.Put()), S_OK);
        double x = 0, y = 0;
        point->get(&x, &y);
        EXPECT_EQ(x, expected[i][0]) << i;
        EXPECT_EQ(y, expected[i][1]) << i;
    }
    VARIANT_BOOL closed = VARIANT_FALSE;
    ASSERT_EQ(polyline.As<IUxGeCurve2d>()->isClosed(nullptr, &closed), S_OK);
    EXPECT_EQ(closed, VARIANT_TRUE);
}

}  // namespace
