// The geometry entity, created by class identifier from libUx.so: its values and technics data,
// transforms, hit tests, bounds, copies and record.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/base/StoredValues.h"
#include "tests/core/model/entities/GeometryEntityTestSupport.h"

namespace {

using namespace entity_test;
using core_test::Bytes;
using core_test::MakePoint;
using core_test::RecordOf;
using view_test::MakeBound;
using view_test::MakeSegment;

// The check for a value is an ASSERT because the lines after it dereference the optional. In a
// void helper it leaves just this function, so the calling test runs on and can report its other
// points too.
void ExpectXy(const std::optional<Xy>& actual, Xy expected, const std::string& what) {
    ASSERT_TRUE(actual) << what;
    EXPECT_NEAR(actual->x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual->y, expected.y, 1e-9) << what;
}

// Reads the lead-in or the lead-out point through the same path. GoogleTest allows ASSERT macros
// only in functions returning void, so a failed call is recorded with EXPECT and the function
// still returns. Callers take an empty result as "no lead point reported", which the entity
// signals with S_OK and not with an error code.
std::optional<Xy> LeadPoint(ITechnicsProp* technics, bool leadIn) {
    com::ComPtr<IUxGePoint2d> point;
    EXPECT_EQ(leadIn ? technics->get_ImportPoint(point.Put()) : technics->get_ExportPoint(point.Put()), S_OK);
    return XyOf(point.Get());
}

// Works only for entities that hold a polyline: the result of the interface query is used at once,
// without a check. The tests ask a square for index 1, its corner at (10, 0).
std::optional<Xy> PolylinePoint(IUxDbEntity* entity, LONG index) {
    com::ComPtr<IUxGeEntity2d> geometry;
    entity->get_Geometry(geometry.Put());
    com::ComPtr<IUxGePoint2d> point;
    geometry.As<IUxGePolyline2d>()->fitPointAt(index, point.Put());
    return XyOf(point.Get());
}

// The members stand in the order that MakeBound and IUxGeBound2d::get use, both x limits before
// both y limits. The tables below fill boxes by position, so {8, 12, 4, 6} is x from 8 to 12 and y
// from 4 to 6.
struct Box {
    double xMin, xMax, yMin, yMax;
};

// A null bound is recorded as a failure and gives an all-zero box, so the caller's comparison can
// still run without dereferencing null.
Box BoxOf(IUxGeBound2d* bound) {
    Box box{};
    EXPECT_TRUE(bound);
    if (bound) bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

// Compares each limit on its own, so a failure shows which side of the box is off.
void ExpectBox(const Box& actual, const Box& expected, const std::string& what) {
    EXPECT_NEAR(actual.xMin, expected.xMin, 1e-9) << what;
    EXPECT_NEAR(actual.xMax, expected.xMax, 1e-9) << what;
    EXPECT_NEAR(actual.yMin, expected.yMin, 1e-9) << what;
    EXPECT_NEAR(actual.yMax, expected.yMax, 1e-9) << what;
}

// Pins down what a caller may rely on before setting anything: default values, a point at (0, 0)
// as geometry, an attribute list that exists but is empty, and no layer.
TEST(GeometryEntity, ANewEntityHoldsAPointAtTheOriginAndTheDefaults) {
    const auto entity = MakeEntity();
    ASSERT_TRUE(entity);
    EXPECT_TRUE(PlainValues(entity.Get()) == EntityValues{});
    // Starts at a different type, so a getter that returned S_OK without writing its result would
    // be noticed. The same trick is used with -1, 7 or the opposite boolean in the tests below.
    UXDBTYPE type = UxDbGroupType;
    EXPECT_EQ(entity->get_type(&type), S_OK);
    EXPECT_EQ(type, UxDbGeometryType);

    com::ComPtr<IUxGeEntity2d> geometry;
    ASSERT_EQ(entity->get_Geometry(geometry.Put()), S_OK);
    ExpectXy(XyOf(geometry.As<IUxGePoint2d>().Get()), {0, 0}, "geometry");
    com::ComPtr<IExternAttrib> attributes;
    ASSERT_EQ(entity->get_UxAttribute(attributes.Put()), S_OK);
    LONG count = -1;
    ASSERT_TRUE(attributes);
    attributes->get_Count(&count);
    EXPECT_EQ(count, 0);
    com::ComPtr<IUxLayer> layer;
    // A missing layer is no error: the call succeeds and hands out null.
    EXPECT_EQ(entity->get_Layer(layer.Put()), S_OK);
    EXPECT_FALSE(layer);

    // Each of these interfaces must be reachable from the one entity object, since callers move
    // between them by QueryInterface.
    for (REFIID iid : {IID_IUxDbGraphics, IID_IDispatch, IID_IClone, IID_ITechnicsProp, IID_IUxDbEntity,
                       IID_IPersistObject, IID_IPersist}) {
        com::ComPtr<IUnknown> answered;
        EXPECT_EQ(entity->QueryInterface(iid, answered.PutVoid()), S_OK);
    }
    CLSID clsid{};
    ASSERT_EQ(entity.As<IPersist>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_UxDbGraphics);
}

// A null result pointer must be answered with E_POINTER before anything is written through it. The
// calls are held as lambdas so that one loop can check methods with different signatures.
TEST(GeometryEntity, NullResultPointersAreRefused) {
    const auto entity = MakeEntity();
    const auto technics = TechnicsOf(entity);
    const std::function<HRESULT()> calls[] = {
        [&] { return entity->get_type(nullptr); },
        [&] { return entity->get_Geometry(nullptr); },
        [&] { return entity->get_FillMode(nullptr); },
        [&] { return entity->GetBound(nullptr); },
        [&] { return entity->GetArrayBound(nullptr); },
        [&] { return entity->GetExtension(nullptr); },
        [&] { return entity->HitTest(MakePoint(0, 0).Get(), 1, nullptr); },
        [&] { return entity->IsIntersectRect(MakeBound(0, 1, 0, 1).Get(), nullptr); },
        [&] { return technics->get_ImportPoint(nullptr); },
        [&] { return technics->get_OutPrintDir(nullptr); },
        [&] { return entity.As<IClone>()->Clone(nullptr); },
    };
    // The lambdas have no names, so the index tells which one failed: 0 is get_type, 6 is HitTest
    // and 10 is Clone.
    for (size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(calls[i](), E_POINTER) << "call " << i;
}

// Compares pointers, not coordinates: the entity must hand out the very object it was given. Other
// tests here depend on that when they keep the geometry and read it after changing the entity.
// Lead points behave differently and are handed out as copies.
TEST(GeometryEntity, GeometryIsHandedOutItselfAndANullPutKeepsIt) {
    const auto line = MakeSegment(1, 2, 3, 4).As<IUxGeEntity2d>();
    const auto entity = MakeEntity(line);
    ASSERT_EQ(entity->put_Geometry(nullptr), S_OK);
    com::ComPtr<IUxGeEntity2d> kept;
    ASSERT_EQ(entity->get_Geometry(kept.Put()), S_OK);
    EXPECT_EQ(kept.Get(), line.Get());
}

// Values outside the range are accepted with S_OK and moved to the nearest limit, so -5 is stored
// as 0 and 7 as 2. A caller learns of the change only by reading the mode back.
TEST(GeometryEntity, FillModeIsClampedIntoZeroToTwo) {
    const std::pair<LONG, LONG> cases[] = {{-5, 0}, {0, 0}, {1, 1}, {2, 2}, {7, 2}};
    const auto entity = MakeEntity();
    for (const auto& [put, expected] : cases) {
        ASSERT_EQ(entity->put_FillMode(put), S_OK);
        LONG mode = -1;
        entity->get_FillMode(&mode);
        EXPECT_EQ(mode, expected) << "put " << put;
    }
}

// Rotate does two things that are checked apart: it turns the geometry about the given centre and
// adds the same degrees to the stored angle.
TEST(GeometryEntity, RotateTurnsByDegreesAndKeepsTheAngleWithinAHalfTurn) {
    const auto line = MakeSegment(1, 0, 2, 0);
    const auto entity = MakeEntity(line.As<IUxGeEntity2d>());
    ASSERT_EQ(entity->Rotate(MakePoint(0, 0).Get(), 90), S_OK);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // The entity holds this very segment, so its coordinates show the turn directly. A turn by 90
    // degrees about the origin takes (x, y) to (-y, x): (1, 0) goes to (0, 1) and (2, 0) to (0,
    // 2).
    line->get(&x1, &y1, &x2, &y2);
    EXPECT_NEAR(x1, 0, 1e-12);
    EXPECT_NEAR(y1, 1, 1e-12);
    EXPECT_NEAR(x2, 0, 1e-12);
    EXPECT_NEAR(y2, 2, 1e-12);
    double angle = 0;
    entity->get_RotateAngle(&angle);
    EXPECT_EQ(angle, 90);

    struct AngleCase {
        double from, by, expected;
    };
    // The sum is brought back by whole turns: 0 + 200 - 360 = -160, 0 + 725 - 720 = 5, 170 + 20 -
    // 360 = -170 and -170 - 20 + 360 = 170. The second case needs two turns taken off, so a single
    // correction by 360 would not do. No case lands exactly on 180.
    for (const AngleCase& c : {AngleCase{0, 200, -160}, {0, 725, 5}, {170, 20, -170}, {-170, -20, 170}}) {
        // Sets the starting angle anew for each case, as the entity is shared and still carries
        // the result of the case before.
        entity->put_RotateAngle(c.from);
        entity->Rotate(MakePoint(0, 0).Get(), c.by);
        entity->get_RotateAngle(&angle);
        EXPECT_NEAR(angle, c.expected, 1e-12) << c.from << " + " << c.by;
    }
}

// A closed square with its lead-in point left of it and its lead-out point right of it.
com::ComPtr<IUxDbEntity> SquareWithLeadPoints() {
    const auto entity = MakeEntity(Square());
    const auto technics = TechnicsOf(entity);
    // The point objects are temporaries that the helper gives up at the end of each statement; the
    // entity goes on with the coordinates.
    technics->put_ImportPoint(MakePoint(-5, 5).Get());
    technics->put_ExportPoint(MakePoint(15, 5).Get());
    return entity;
}

// Geometry and lead points have to move together, or the lead marks would be left behind by their
// curve. Each case therefore follows one corner and both lead points through the same transform.
TEST(GeometryEntity, TransformsMoveTheLeadPointsWithTheGeometry) {
    struct TransformCase {
        const char* name;
        std::function<HRESULT(IUxDbEntity*)> apply;
        HRESULT result;
        Xy corner, leadIn, leadOut;  // where (10, 0), (-5, 5) and (15, 5) go
    };
    // Expected positions for the calls that must change nothing.
    const Xy unmoved[] = {{10, 0}, {-5, 5}, {15, 5}};
    // Scaling by 2 and 3 about the origin takes (-5, 5) to (-10, 15), so the two factors must not
    // be swapped. Mirroring in the x axis turns (15, 5) into (15, -5) and leaves the corner (10,
    // 0) on the axis. The remaining cases keep two kinds of input apart: a null centre or mirror
    // line is a successful call without effect, while a NaN or infinite number is refused with
    // E_INVALIDARG.
    const TransformCase cases[] = {
        {"move", [](IUxDbEntity* e) { return e->Move(10, 20); }, S_OK, {20, 20}, {5, 25}, {25, 25}},
        {"rotate",
         [](IUxDbEntity* e) { return e->Rotate(MakePoint(0, 0).Get(), 90); },
         S_OK,
         {0, 10},
         {-5, -5},
         {-5, 15}},
        {"scale",
         [](IUxDbEntity* e) { return e->Scale(MakePoint(0, 0).Get(), 2, 3); },
         S_OK,
         {20, 0},
         {-10, 15},
         {30, 15}},
        {"mirror",
         [](IUxDbEntity* e) { return e->mirror(MakeSegment(0, 0, 1, 0).Get()); },
         S_OK,
         {10, 0},
         {-5, -5},
         {15, -5}},
        {"no rotation centre", [](IUxDbEntity* e) { return e->Rotate(nullptr, 90); }, S_OK, unmoved[0], unmoved[1],
         unmoved[2]},
        {"no rotation", [](IUxDbEntity* e) { return e->Rotate(MakePoint(3, 3).Get(), 0); }, S_OK, unmoved[0],
         unmoved[1], unmoved[2]},
        {"no scale centre", [](IUxDbEntity* e) { return e->Scale(nullptr, 2, 2); }, S_OK, unmoved[0], unmoved[1],
         unmoved[2]},
        {"no mirror line", [](IUxDbEntity* e) { return e->mirror(nullptr); }, S_OK, unmoved[0], unmoved[1], unmoved[2]},
        // One NaN would wipe out every coordinate.
        {"move by NaN", [](IUxDbEntity* e) { return e->Move(NAN, 1); }, E_INVALIDARG, unmoved[0], unmoved[1],
         unmoved[2]},
        {"rotate by infinity", [](IUxDbEntity* e) { return e->Rotate(MakePoint(0, 0).Get(), INFINITY); }, E_INVALIDARG,
         unmoved[0], unmoved[1], unmoved[2]},
        {"scale by NaN", [](IUxDbEntity* e) { return e->Scale(MakePoint(0, 0).Get(), 2, NAN); }, E_INVALIDARG,
         unmoved[0], unmoved[1], unmoved[2]},
    };
    for (const TransformCase& c : cases) {
        // A new entity for each case, because the transforms change it in place and the expected
        // positions count from the untouched square.
        const auto entity = SquareWithLeadPoints();
        const auto technics = TechnicsOf(entity);
        ASSERT_EQ(c.apply(entity.Get()), c.result) << c.name;
        // Fit point 1 is the corner (10, 0). The checks also run after a refused call, to show
        // that it had not moved some of the points before it failed.
        ExpectXy(PolylinePoint(entity.Get(), 1), c.corner, std::string(c.name) + ": corner");
        ExpectXy(LeadPoint(technics.Get(), true), c.leadIn, std::string(c.name) + ": lead-in");
        ExpectXy(LeadPoint(technics.Get(), false), c.leadOut, std::string(c.name) + ": lead-out");
    }
}

// Changing the direction of an open curve also resets its start parameter: FALSE puts it at the
// far end, 4 for this polyline, and TRUE puts it back to 0. A closed curve or a point keeps the
// start it had, though the direction itself is stored for all three.
TEST(GeometryEntity, OutPrintDirMovesTheStartOfAnOpenCurveOnly) {
    struct DirectionCase {
        const char* name;
        com::ComPtr<IUxGeEntity2d> geometry;
        double afterFalse, afterTrue;
    };
    const DirectionCase cases[] = {
        {"open polyline", OpenPolyline(), 4, 0},
        {"closed polyline", Square(), 2.3, 2.3},
        {"point", MakePoint(1, 1).As<IUxGeEntity2d>(), 2.3, 2.3},
    };
    for (const DirectionCase& c : cases) {
        const auto technics = TechnicsOf(MakeEntity(c.geometry));
        // 2.3 is neither end of the open polyline, so a start that was kept can be told from one
        // that was reset.
        technics->put_ImportPointParam(2.3);
        double start = -1;
        ASSERT_EQ(technics->put_OutPrintDir(VARIANT_FALSE), S_OK);
        technics->get_ImportPointParam(&start);
        // Compared exactly, as a kept start has to come back unaltered and not merely close.
        EXPECT_EQ(start, c.afterFalse) << c.name;
        VARIANT_BOOL along = VARIANT_TRUE;
        technics->get_OutPrintDir(&along);
        EXPECT_EQ(along, VARIANT_FALSE) << c.name;
        technics->put_OutPrintDir(VARIANT_TRUE);
        technics->get_ImportPointParam(&start);
        EXPECT_EQ(start, c.afterTrue) << c.name;
    }
}

// A lead point that was put takes precedence over the start of the curve, and without one a closed
// curve reports its point at the start parameter. Open curves and points report none, even when
// one was put.
TEST(GeometryEntity, LeadPointsAreReportedForClosedCurvesOnly) {
    struct LeadCase {
        const char* name;
        com::ComPtr<IUxGeEntity2d> geometry;
        double startParam;
        std::optional<Xy> put;
        std::optional<Xy> expected;
    };
    // The parameter counts sides of the square: 1.5 is halfway along the second side, from (10, 0)
    // to (10, 10), which gives (10, 5). Parameters 9 and -1 lie outside the curve and both give
    // (0, 0), the corner where the square begins and closes.
    const LeadCase cases[] = {
        {"open curve, lead point set", OpenPolyline(), 0, Xy{-5, 5}, std::nullopt},
        {"point geometry, lead point set", MakePoint(1, 1).As<IUxGeEntity2d>(), 0, Xy{-5, 5}, std::nullopt},
        {"closed curve, lead point set", Square(), 0, Xy{-5, 5}, Xy{-5, 5}},
        {"closed curve, start on it", Square(), 1.5, std::nullopt, Xy{10, 5}},
        {"closed curve, start beyond the end", Square(), 9, std::nullopt, Xy{0, 0}},
        {"closed curve, start before it", Square(), -1, std::nullopt, Xy{0, 0}},
    };
    for (const LeadCase& c : cases) {
        for (const bool leadIn : {true, false}) {
            const std::string name = std::string(c.name) + (leadIn ? " (in)" : " (out)");
            // Each run has its own entity and sets one lead point only, so a getter that mixed up
            // lead-in and lead-out would be caught.
            const auto technics = TechnicsOf(MakeEntity(c.geometry));
            // Where a lead point is put as well, the start stays at 0. The square would then
            // report (0, 0) if it ignored the point that was put.
            technics->put_ImportPointParam(c.startParam);
            if (c.put) {
                const auto given = MakePoint(c.put->x, c.put->y);
                ASSERT_EQ(leadIn ? technics->put_ImportPoint(given.Get()) : technics->put_ExportPoint(given.Get()),
                          S_OK);
                given->set(99, 99);  // the entity keeps the coordinates, not the object
            }
            const auto reported = LeadPoint(technics.Get(), leadIn);
            if (c.expected) {
                ExpectXy(reported, *c.expected, name);
            } else {
                EXPECT_FALSE(reported) << name;
            }
        }
    }
}

// One final check covers two rules: the null put succeeds and keeps (-5, 5), and editing a point
// that was handed out does not reach the entity.
TEST(GeometryEntity, ReportedLeadPointsAreCopiesAndANullPutChangesNothing) {
    const auto entity = MakeEntity(Square());
    const auto technics = TechnicsOf(entity);
    technics->put_ImportPoint(MakePoint(-5, 5).Get());
    ASSERT_EQ(technics->put_ImportPoint(nullptr), S_OK);
    com::ComPtr<IUxGePoint2d> first;
    technics->get_ImportPoint(first.Put());
    // Changes the object received from the getter. To move a lead point, a caller has to put it
    // back.
    first->set(50, 50);
    ExpectXy(LeadPoint(technics.Get(), true), {-5, 5}, "lead-in after editing a copy");
}

TEST(GeometryEntity, InitTechnicsDataPutsBothLeadPointsOnTheStart) {
    // The curve starts at (1, 1) and not at the origin, so lead points left at zero coordinates
    // could not pass for the start.
    const auto entity = MakeEntity(MakePolyline({{1, 1}, {9, 1}, {9, 9}, {1, 1}}).As<IUxGeEntity2d>());
    const auto technics = TechnicsOf(entity);
    // Direction and start are first moved away from what InitTechnicsData sets, or the checks
    // below could pass without it doing anything.
    technics->put_OutPrintDir(VARIANT_FALSE);
    technics->put_ImportPointParam(2);
    ASSERT_EQ(technics->InitTechnicsData(), S_OK);
    VARIANT_BOOL along = VARIANT_FALSE, show = VARIANT_FALSE;
    double start = -1;
    technics->get_OutPrintDir(&along);
    technics->get_bShowTechnics(&show);
    technics->get_ImportPointParam(&start);
    EXPECT_EQ(along, VARIANT_TRUE);
    EXPECT_EQ(show, VARIANT_TRUE);
    EXPECT_EQ(start, 0);
    ExpectXy(LeadPoint(technics.Get(), true), {1, 1}, "lead-in");
    ExpectXy(LeadPoint(technics.Get(), false), {1, 1}, "lead-out");

    // A point has no start: its lead points go to the centre of its bound, so the extent that
    // takes them in stays the point's own.
    const auto point = MakeEntity(MakePoint(4, 6).As<IUxGeEntity2d>());
    // With lead points at (0, 0) the extension would reach from the origin to (4, 6). With both on
    // the point itself, it equals the entity's own bound.
    ASSERT_EQ(TechnicsOf(point)->InitTechnicsData(), S_OK);
    com::ComPtr<IUxGeBound2d> extension, own;
    point->GetExtension(extension.Put());
    point->GetBound(own.Put());
    ExpectBox(BoxOf(extension.Get()), BoxOf(own.Get()), "point's extension");
}

// The tolerance is a distance in drawing units: a point 0.5 above the segment is hit within 1 but
// missed within 0.1. (20, 0) lies on the segment's extended line, yet 10 beyond its end, so it is
// missed within 1.
TEST(GeometryEntity, HitTestAsksTheGeometryWithTheGivenTolerance) {
    struct HitCase {
        Xy at;
        double tol;
        VARIANT_BOOL expected;
    };
    const auto entity = MakeEntity(MakeSegment(0, 0, 10, 0).As<IUxGeEntity2d>());
    for (const HitCase& c : {HitCase{{5, 0}, 0.01, VARIANT_TRUE},
                             {{5, 0.5}, 1, VARIANT_TRUE},
                             {{5, 0.5}, 0.1, VARIANT_FALSE},
                             {{20, 0}, 1, VARIANT_FALSE}}) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a result that was never written
        // fails in every case.
        VARIANT_BOOL hit = 7;
        ASSERT_EQ(entity->HitTest(MakePoint(c.at.x, c.at.y).Get(), c.tol, &hit), S_OK);
        EXPECT_EQ(hit, c.expected) << c.at.x << ", " << c.at.y << " within " << c.tol;
    }
    // Starts as TRUE to show that a null point gives a definite FALSE, along with S_OK.
    VARIANT_BOOL hit = VARIANT_TRUE;
    EXPECT_EQ(entity->HitTest(nullptr, 1, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

// Comparing bounds is not enough for this test. The diagonal from (0, 0) to (10, 10) has a bound
// that overlaps x 7 to 9, y 1 to 3, but on the line x equals y, so it never enters that rectangle.
TEST(GeometryEntity, IsIntersectRectMeansTheOutlineMeetsTheRectangle) {
    struct RectCase {
        const char* name;
        com::ComPtr<IUxGeEntity2d> geometry;
        Box rect;
        VARIANT_BOOL expected;
    };
    // A square around the rectangle does not meet it, as none of its sides comes near. A bound
    // object with the same extent does: it counts as a filled area. The crossing case works
    // through the side at x = 10, which lies between 8 and 12.
    const RectCase cases[] = {
        {"line through it", MakeSegment(0, 0, 10, 10).As<IUxGeEntity2d>(), {4, 6, 4, 6}, VARIANT_TRUE},
        {"diagonal passing its corner", MakeSegment(0, 0, 10, 10).As<IUxGeEntity2d>(), {7, 9, 1, 3}, VARIANT_FALSE},
        {"outline round it", Square(), {4, 6, 4, 6}, VARIANT_FALSE},
        {"outline crossing it", Square(), {8, 12, 4, 6}, VARIANT_TRUE},
        {"far away", Square(), {40, 60, 40, 60}, VARIANT_FALSE},
        {"point in it", MakePoint(5, 5).As<IUxGeEntity2d>(), {4, 6, 4, 6}, VARIANT_TRUE},
        {"box overlapping it", MakeBound(0, 10, 0, 10).As<IUxGeEntity2d>(), {4, 6, 4, 6}, VARIANT_TRUE},
    };
    for (const RectCase& c : cases) {
        const auto entity = MakeEntity(c.geometry);
        VARIANT_BOOL meets = 7;
        ASSERT_EQ(entity->IsIntersectRect(MakeBound(c.rect.xMin, c.rect.xMax, c.rect.yMin, c.rect.yMax).Get(), &meets),
                  S_OK)
            << c.name;
        EXPECT_EQ(meets, c.expected) << c.name;
    }
}

// The array's bound comes from the geometry's own bound, the counts, the gaps between copies and
// the staggers. GetBound must go on reporting the single geometry whatever the array values are.
TEST(GeometryEntity, ArrayBoundTakesInEveryCopy) {
    struct ArrayCase {
        const char* name;
        VARIANT_BOOL isArray;
        LONG rows, columns;
        double columnOffset, rowOffset, cwRow, cwCol;
        Box expected;
    };
    // The geometry's own bound is 10 x 5 at the origin.
    const ArrayCase cases[] = {
        {"two by three with gaps and staggers", VARIANT_TRUE, 2, 3, 2, 1, 3, -1, {0, 37, -1, 11}},
        {"no array", VARIANT_FALSE, 2, 3, 2, 1, 3, -1, {0, 10, 0, 5}},
        {"columns overlapping leftwards", VARIANT_TRUE, 1, 3, -15, 0, 5, 5, {-10, 10, 0, 10}},
        {"negative row stagger", VARIANT_TRUE, 2, 1, 0, 0, -4, 2, {-4, 10, 0, 10}},
        {"counts below one", VARIANT_TRUE, 0, -3, 2, 1, 3, -1, {0, 10, 0, 5}},
    };
    for (const ArrayCase& c : cases) {
        const auto entity = MakeEntity(MakeSegment(0, 0, 10, 5).As<IUxGeEntity2d>());
        entity->put_IsArray(c.isArray);
        entity->put_Row(c.rows);
        entity->put_Column(c.columns);
        entity->put_ColumnOffset(c.columnOffset);
        entity->put_RowOffset(c.rowOffset);
        entity->put_OffsetCWRow(c.cwRow);
        entity->put_OffsetCWCol(c.cwCol);
        com::ComPtr<IUxGeBound2d> bound;
        ASSERT_EQ(entity->GetArrayBound(bound.Put()), S_OK) << c.name;
        ExpectBox(BoxOf(bound.Get()), c.expected, c.name);
        com::ComPtr<IUxGeBound2d> own;
        entity->GetBound(own.Put());
        // Set apart from the array's bound in the message, since both checks use the same case
        // name.
        ExpectBox(BoxOf(own.Get()), {0, 10, 0, 5}, std::string(c.name) + ": own bound");
    }
}

// Shown lead points widen the extension beyond the geometry's bound: (-5, 5) moves the left edge
// to -5 and (5, 30) moves the top to 30. Both conditions are needed: with the marks hidden, or
// with the start parameter at -1, the extension stays the square's own 0 to 10.
TEST(GeometryEntity, TheExtensionTakesInShownLeadPoints) {
    struct ExtensionCase {
        const char* name;
        VARIANT_BOOL show;
        double startParam;
        Box expected;
    };
    const ExtensionCase cases[] = {
        {"marks shown", VARIANT_TRUE, 0, {-5, 10, 0, 30}},
        {"marks hidden", VARIANT_FALSE, 0, {0, 10, 0, 10}},
        {"start parameter unset", VARIANT_TRUE, -1, {0, 10, 0, 10}},
    };
    for (const ExtensionCase& c : cases) {
        const auto entity = MakeEntity(Square());
        const auto technics = TechnicsOf(entity);
        technics->put_ImportPoint(MakePoint(-5, 5).Get());
        technics->put_ExportPoint(MakePoint(5, 30).Get());
        technics->put_bShowTechnics(c.show);
        technics->put_ImportPointParam(c.startParam);
        com::ComPtr<IUxGeBound2d> extension;
        ASSERT_EQ(entity->GetExtension(extension.Put()), S_OK) << c.name;
        ExpectBox(BoxOf(extension.Get()), c.expected, c.name);
    }
}

// An entity with every value away from its default, lead points, an attribute and a layer.
class FullEntity : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test may change the entity without
    // affecting the next one.
    void SetUp() override {
        SetPlainValues(entity.Get());
        technics->put_ImportPoint(MakePoint(-5, 5).Get());
        technics->put_ExportPoint(MakePoint(15, 5).Get());
        com::ComPtr<IExternAttrib> attributes;
        // The getter hands out the entity's own list, so setting an attribute on it changes the
        // entity without a put.
        entity->get_UxAttribute(attributes.Put());
        attributes->SetAttrib(com::Bstr(u"FILL"), com::Bstr(u"solid"));
        entity->put_Layer(layer.Get());
    }

    com::ComPtr<IUxDbEntity> entity = MakeEntity(Square());
    // A second interface of the same entity. It must stay declared after `entity`, because members
    // are initialised in the order of their declaration and this one is made from it.
    com::ComPtr<ITechnicsProp> technics = TechnicsOf(entity);
    com::ComPtr<FakeLayer> layer = LayerShowingMarks();
};

// Two entities are copies of each other: same values and record, no owned object shared, one layer.
void ExpectCopy(IUxDbEntity* original, IUxDbEntity* copy) {
    EXPECT_TRUE(PlainValues(copy) == PlainValues(original));
    // The records also cover what the plain values leave out, such as geometry, lead points and
    // attributes.
    EXPECT_EQ(RecordOf(copy), RecordOf(original));
    com::ComPtr<IUxGeEntity2d> theirs, ours;
    original->get_Geometry(theirs.Put());
    copy->get_Geometry(ours.Put());
    // One COM object may answer with different pointers for different interfaces, so the
    // identities are compared and not the interface pointers.
    EXPECT_NE(IdentityOf(theirs.Get()), IdentityOf(ours.Get()));
    com::ComPtr<IExternAttrib> theirList, ourList;
    original->get_UxAttribute(theirList.Put());
    copy->get_UxAttribute(ourList.Put());
    EXPECT_NE(theirList.Get(), ourList.Get());
    com::ComPtr<IUxLayer> theirLayer, ourLayer;
    original->get_Layer(theirLayer.Put());
    copy->get_Layer(ourLayer.Put());
    // The layer is the exception: the entity refers to it but does not own it, so both sides must
    // give the same pointer.
    EXPECT_EQ(theirLayer.Get(), ourLayer.Get());
}

// The two ways of copying must agree: Clone makes a new entity, while Clonefrom overwrites one
// that already exists, here one that still holds a point and the defaults.
TEST_F(FullEntity, CloneAndClonefromCopyEverythingButShareTheLayer) {
    com::ComPtr<IClone> made;
    ASSERT_EQ(entity.As<IClone>()->Clone(made.Put()), S_OK);
    ExpectCopy(entity.Get(), made.As<IUxDbEntity>().Get());

    const auto target = MakeEntity();
    ASSERT_EQ(target.As<IClone>()->Clonefrom(entity.As<IClone>().Get()), S_OK);
    ExpectCopy(entity.Get(), target.Get());

    // Moving the copy leaves the original, lead points included, where it was.
    made.As<IUxDbEntity>()->Move(100, 0);
    // Read through the fixture's technics pointer, which belongs to the original. Shared lead
    // points or geometry would show here as a shift by 100.
    ExpectXy(LeadPoint(technics.Get(), true), {-5, 5}, "original lead-in");
    ExpectXy(PolylinePoint(entity.Get(), 1), {10, 0}, "original corner");
}

// Copies made by the hundred thousand share what they hold alike until one of them changes it:
// no change of one shows in another, and the empty attribute list that a new entity or copy holds
// is stored and handed out as any other list.
TEST(GeometryEntity, CopiesShareNoChangeWithEachOther) {
    const auto source = MakeEntity(Square());
    // The record of an untouched square, kept as the yardstick for all later comparisons in this
    // test.
    const Bytes fresh = RecordOf(source.Get());
    std::vector<com::ComPtr<IUxDbEntity>> copies;
    for (int i = 0; i < 3; ++i) {
        com::ComPtr<IClone> made;
        ASSERT_EQ(source.As<IClone>()->Clone(made.Put()), S_OK);
        copies.push_back(made.As<IUxDbEntity>());
        EXPECT_EQ(RecordOf(copies.back().Get()), fresh);
    }
    core_test::ExpectRecordRoundTrip(CLSID_UxDbGraphics, copies[0].Get());

    // The first change is made to a copy and checked against the source and a sibling. The next
    // one goes the other way, from the source to the copies, because sharing could leak in either
    // direction.
    SetPlainValues(copies[0].Get());
    EXPECT_TRUE(PlainValues(source.Get()) == EntityValues{});
    EXPECT_TRUE(PlainValues(copies[1].Get()) == EntityValues{});
    source->put_FillMode(2);
    source->put_Row(4);
    EXPECT_TRUE(PlainValues(copies[1].Get()) == EntityValues{});
    EXPECT_TRUE(PlainValues(copies[2].Get()) == EntityValues{});
    const EntityValues changed = PlainValues(copies[0].Get());
    // Two copies given the same values separately must end up equal, whatever they shared before.
    SetPlainValues(copies[2].Get());
    EXPECT_TRUE(PlainValues(copies[2].Get()) == changed);

    com::ComPtr<IExternAttrib> sourceList, firstList, secondList;
    ASSERT_EQ(source->get_UxAttribute(sourceList.Put()), S_OK);
    ASSERT_EQ(copies[1]->get_UxAttribute(firstList.Put()), S_OK);
    ASSERT_EQ(copies[2]->get_UxAttribute(secondList.Put()), S_OK);
    ASSERT_TRUE(sourceList && firstList && secondList);
    // Asking for the list must give each entity one of its own. If the shared empty list were
    // handed out, an attribute set through it would appear in all of them.
    EXPECT_NE(firstList.Get(), sourceList.Get());
    EXPECT_NE(firstList.Get(), secondList.Get());
    com::ComPtr<IExternAttrib> again;
    copies[1]->get_UxAttribute(again.Put());
    // Once handed out, the list stays with its entity: a second call gives the same object, so
    // changes made through an earlier pointer are not lost.
    EXPECT_EQ(again.Get(), firstList.Get());
    EXPECT_EQ(RecordOf(copies[1].Get()), fresh);  // a list handed out, still empty
    firstList->SetAttrib(com::Bstr(u"LEAD"), com::Bstr(u"1"));
    for (IExternAttrib* other : {sourceList.Get(), secondList.Get()}) {
        LONG count = -1;
        other->get_Count(&count);
        EXPECT_EQ(count, 0);
    }
    // The attribute was set through the pointer alone, and the entity's record must include it.
    // The clone made next has to carry it as well.
    EXPECT_NE(RecordOf(copies[1].Get()), fresh);
    com::ComPtr<IClone> ofListed;
    ASSERT_EQ(copies[1].As<IClone>()->Clone(ofListed.Put()), S_OK);
    EXPECT_EQ(RecordOf(ofListed.As<IUxDbEntity>().Get()), RecordOf(copies[1].Get()));

    // Values equal to the defaults but for their sign still read back as they were stored.
    const auto negativeZero = MakeEntity(Square());
    // -0.0 == 0.0 is true in floating point, so a plain comparison with the default would take
    // these values as unchanged and lose the sign. The record has to differ from the fresh one and
    // survive being read back.
    negativeZero->put_RowOffset(-0.0);
    negativeZero->put_FillAngle(-0.0);
    EXPECT_NE(RecordOf(negativeZero.Get()), fresh);
    core_test::ExpectRecordRoundTrip(CLSID_UxDbGraphics, negativeZero.Get());
}

// An unsuitable or null source is not reported as an error. The call returns S_OK, and the
// unchanged record is the proof that nothing was copied.
TEST_F(FullEntity, ClonefromIgnoresSourcesOfAnotherClass) {
    const Bytes before = RecordOf(entity.Get());
    const auto other = Make<IClone>(CLSID_ExternAttrib);
    EXPECT_EQ(entity.As<IClone>()->Clonefrom(other.Get()), S_OK);
    EXPECT_EQ(entity.As<IClone>()->Clonefrom(nullptr), S_OK);
    EXPECT_EQ(RecordOf(entity.Get()), before);
}

TEST_F(FullEntity, TheRecordReadsBackIntoTheSameEntity) {
    core_test::ExpectRecordRoundTrip(CLSID_UxDbGraphics, entity.Get());
    const auto copy = core_test::ReadBack(CLSID_UxDbGraphics, RecordOf(entity.Get())).As<IUxDbEntity>();
    // Comparing records cannot reveal a value that is missing from both, so the values are also
    // compared through the getters.
    EXPECT_TRUE(PlainValues(copy.Get()) == PlainValues(entity.Get()));
    ExpectXy(LeadPoint(TechnicsOf(copy).Get(), true), {-5, 5}, "lead-in");
    ExpectXy(LeadPoint(TechnicsOf(copy).Get(), false), {15, 5}, "lead-out");
    com::ComPtr<IExternAttrib> attributes;
    copy->get_UxAttribute(attributes.Put());
    com::Bstr fill;
    attributes->FindAttrib(com::Bstr(u"FILL"), fill.Out());
    EXPECT_EQ(fill.View(), u"solid");
    // The record holds the entity's own data only: the layer is set by whoever holds it.
    com::ComPtr<IUxLayer> layer;
    copy->get_Layer(layer.Put());
    EXPECT_FALSE(layer);
}

TEST_F(FullEntity, EveryCutOfTheRecordFailsAndLeavesTheEntityAsItWas) {
    // The target holds a line while the record describes a square with other values, so anything
    // taken over from a cut record would show as a difference.
    const auto target = MakeEntity(MakeSegment(1, 2, 3, 4).As<IUxGeEntity2d>());
    core_test::ExpectTruncatedRecordsFail(target.Get(), RecordOf(entity.Get()));
}

TEST(GeometryEntity, EntitiesWithoutAnAttributeListOrHoldingANurbsCurveReadBack) {
    const auto bare = MakeEntity(MakeSegment(1, 2, 3, 4).As<IUxGeEntity2d>());
    // Unlike an empty list, a missing one is stored through the presence flag alone, so this form
    // needs its own round trip.
    bare->put_UxAttribute(nullptr);
    core_test::ExpectRecordRoundTrip(CLSID_UxDbGraphics, bare.Get());

    // The curve is stored as it was created, without any points put into it.
    auto nurbs = Make<IUxGeNurbCurve2d>(CLSID_UxGeNurbCurve2d);
    const auto holder = MakeEntity(nurbs.As<IUxGeEntity2d>());
    core_test::ExpectRecordRoundTrip(CLSID_UxDbGraphics, holder.Get());
}

// Records as writers of each generation left them: a line, direction FALSE, start 1.5, technics
// shown and one attribute; then, block by block, a lead-in point, the common values, the fill
// values and the staggers.
// `list` writes the list's own record, after the presence flag; by default one attribute.
using ListWriter = std::function<void(ux::RecordWriter&)>;
// Builds the record by hand, so the layout is tested independently of the entity's own Write. The
// blocks are cumulative: 27 also writes the block for 14, and 7 writes the first block alone. The
// two type arguments change just the stored type numbers; the bodies stay a polyline and a point,
// so a wrong number makes a damaged record.
Bytes RecordEndingAfter(int lastItem, LONG geometryType = UxPolyline2dType, LONG leadType = UxPointEnt2dType,
                        const ListWriter& list = nullptr) {
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter writer(stream.Get());
    // Stores an object as a nested record, written by its own IPersistObject::Write.
    const auto nested = [&](IUnknown* object) {
        writer.Nested([&](IStream* s) { return com::ComPtr<IUnknown>(object).As<IPersistObject>()->Write(s); });
    };
    const auto attributes = Make<IExternAttrib>(CLSID_ExternAttrib);
    attributes->SetAttrib(com::Bstr(u"LEAD"), com::Bstr(u"1"));
    writer.I4(geometryType);
    nested(Square().Get());
    // In order: direction FALSE, start parameter 1.5, technics shown (-1 is VARIANT_TRUE), and 1
    // as the flag that an attribute list follows.
    writer.I2(0).R8(1.5).I2(-1).I4(1);
    if (list)
        list(writer);
    else
        nested(attributes.Get());
    if (lastItem >= 14) {
        // 1 says that a lead-in point follows, with its type and body. The 0 after it says that
        // there is no lead-out point, so neither type nor body is written for it.
        writer.MoreBlocks().I4(1).I4(leadType);
        nested(MakePoint(-5, 5).Get());
        writer.I4(0);
    }
    if (lastItem >= 27) {
        // Twelve values. The item numbers fit if MoreBlocks counts as one item: 14 + 1 + 12 = 27,
        // then 27 + 1 + 3 = 31 and 31 + 1 + 2 = 34.
        writer.MoreBlocks().I2(0).I4(0).I2(5).I2(0).I2(-1).I4(1).I2(-1).I4(2).I4(3).R8(2).R8(1).R8(45);
    }
    if (lastItem >= 31) writer.MoreBlocks().R8(30).R8(0.5).I2(0);
    if (lastItem >= 34) writer.MoreBlocks().R8(3).R8(-1);
    writer.End();
    EXPECT_EQ(writer.Result(), S_OK);
    return com::ReadAllBytes(stream.Get());
}

TEST(GeometryEntity, RecordsOfOlderWritersLeaveTheLaterValuesAtTheirDefaults) {
    // Each number is the end of one block, so every generation of records is read once. The
    // expected values below switch from default to stored at the block that brings them.
    for (const int lastItem : {7, 14, 27, 31, 34}) {
        const Bytes record = RecordEndingAfter(lastItem);
        const auto entity = core_test::ReadBack(CLSID_UxDbGraphics, record).As<IUxDbEntity>();
        const auto technics = TechnicsOf(entity);
        const std::string name = "ending after item " + std::to_string(lastItem);
        const EntityValues values = PlainValues(entity.Get());
        EXPECT_EQ(values.along, VARIANT_FALSE) << name;
        EXPECT_EQ(values.start, 1.5) << name;
        EXPECT_EQ(values.show, VARIANT_TRUE) << name;
        // Without its lead-in point the closed square reports its start point instead.
        ExpectXy(LeadPoint(technics.Get(), true), lastItem >= 14 ? Xy{-5, 5} : Xy{10, 5}, name + ": lead-in");
        // One value stands for each later block: output and rows for the one ending at 27, the
        // fill gap for 31 and the column stagger for 34.
        EXPECT_EQ(values.output, lastItem >= 27 ? VARIANT_FALSE : VARIANT_TRUE) << name;
        EXPECT_EQ(values.rows, lastItem >= 27 ? 2 : 1) << name;
        EXPECT_EQ(values.fillGap, lastItem >= 31 ? 0.5 : 0.1) << name;
        EXPECT_EQ(values.cwCol, lastItem >= 34 ? -1 : 0) << name;
        // Byte equality is asked of the full record alone, as the shorter ones lack blocks that
        // this one has.
        if (lastItem == 34) {
            EXPECT_EQ(RecordOf(entity.Get()), record);
        }
    }
}

// However a list without pairs was stored, the entity reads it as its empty list and stores it as
// every empty list is stored.
TEST(GeometryEntity, StoredAttributeListsReadBackWithTheirPairs) {
    struct ListCase {
        const char* name;
        ListWriter list;
        LONG pairs;
    };
    // Lists that differ in form but hold no usable pair must all load: a zero or negative count, a
    // count or end marker of another integer width, or a pair whose name is empty. In that last
    // case the stored count is 1, yet the entity reports 0 pairs. The cases with one and two named
    // pairs show that this tolerance does not drop real attributes.
    const ListCase cases[] = {
        {"no pairs", [](ux::RecordWriter& w) { w.I4(0).End(); }, 0},
        {"a negative count", [](ux::RecordWriter& w) { w.I4(-3).End(); }, 0},
        {"the count stored as I2", [](ux::RecordWriter& w) { w.I2(0).End(); }, 0},
        {"an end marker stored as I4", [](ux::RecordWriter& w) { w.I4(0).I4(1); }, 0},
        {"only a pair without a name",
         [](ux::RecordWriter& w) { w.I4(1).Bstr(com::Bstr(u"")).Bstr(com::Bstr(u"x")).End(); }, 0},
        {"one pair", [](ux::RecordWriter& w) { w.I4(1).Bstr(com::Bstr(u"LEAD")).Bstr(com::Bstr(u"1")).End(); }, 1},
        {"two pairs",
         [](ux::RecordWriter& w) {
             w.I4(2).Bstr(com::Bstr(u"A")).Bstr(com::Bstr(u"1")).Bstr(com::Bstr(u"B")).Bstr(com::Bstr(u"2")).End();
         },
         2},
    };
    // The plain form with a count of 0 sets the standard. The loop includes it as well, so it also
    // has to come back unchanged itself.
    const Bytes emptyForm = RecordEndingAfter(34, UxPolyline2dType, UxPointEnt2dType, cases[0].list);
    for (const ListCase& c : cases) {
        const Bytes record = RecordEndingAfter(34, UxPolyline2dType, UxPointEnt2dType, c.list);
        const auto entity = core_test::ReadBack(CLSID_UxDbGraphics, record).As<IUxDbEntity>();
        ASSERT_TRUE(entity) << c.name;
        com::ComPtr<IExternAttrib> attributes;
        ASSERT_EQ(entity->get_UxAttribute(attributes.Put()), S_OK) << c.name;
        ASSERT_TRUE(attributes) << c.name;
        LONG count = -1;
        attributes->get_Count(&count);
        EXPECT_EQ(count, c.pairs) << c.name;
        // Lists with pairs are checked by count only; the common stored form applies to the empty
        // ones.
        if (c.pairs == 0) {
            EXPECT_EQ(RecordOf(entity.Get()), emptyForm) << c.name;
        }
    }
}

// Reading must be all or nothing. In the third case the geometry is intact and the fault comes
// later, at the lead point's type, so the entity may not take over the new geometry before the
// rest of the record has been read.
TEST(GeometryEntity, ADamagedRecordFailsAndKeepsTheGeometry) {
    struct DamageCase {
        const char* name;
        LONG geometryType, leadType;
    };
    const DamageCase cases[] = {
        {"unknown geometry type", 42, UxPointEnt2dType},
        {"negative geometry type", -1, UxPointEnt2dType},
        {"lead point of another type", UxPolyline2dType, UxLine2dType},
    };
    for (const DamageCase& c : cases) {
        const auto line = MakeSegment(1, 2, 3, 4).As<IUxGeEntity2d>();
        const auto entity = MakeEntity(line);
        const Bytes before = RecordOf(entity.Get());
        auto stream = com::CreateMemoryStream(RecordEndingAfter(34, c.geometryType, c.leadType));
        EXPECT_EQ(entity.As<IPersistObject>()->Read(stream.Get(), 1000), STG_E_DOCFILECORRUPT) << c.name;
        com::ComPtr<IUxGeEntity2d> kept;
        entity->get_Geometry(kept.Put());
        // The pointer shows that the geometry object was not replaced, not even by an equal one.
        // The record comparison then covers its coordinates and the entity's remaining data.
        EXPECT_EQ(kept.Get(), line.Get()) << c.name;
        EXPECT_EQ(RecordOf(entity.Get()), before) << c.name;
    }
}

}  // namespace
