// The G-code path entity: its items and their copies, the bound cache, hit and rectangle tests,
// drawing of point-like and empty polylines, and its record.
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/interfaces/DisplayInterfaces.h"
#include "tests/commands/machining/MachiningFixture.h"
#include "tests/core/model/view/ViewTestSupport.h"

namespace kestrix_test {
namespace {

using GCodeEntity = MachiningTest;
using ge::Point3d;

// The vector is taken by value and moved on, so a test can pass a braced list of points directly,
// an empty one included.
ge::Polyline3d Polyline3(std::vector<Point3d> points) { return ge::Polyline3d(std::move(points)); }

// Centre (0, 0, 1), radius 10, swept from 0 to 90 degrees about +z: it runs from (10, 0, 1) to (0,
// 10, 1), and its xy box is 0 to 10 both ways. Several expected boxes and hits below are worked
// from these numbers.
ge::CircArc3d QuarterArc() {
    return ge::CircArc3d(Point3d(0, 0, 1), ge::Vector3d(0, 0, 1), ge::Vector3d(1, 0, 0), 10, 0, std::numbers::pi / 2);
}

// One member of each simple kind, in the order polyline, segment, arc, which the clone and record
// test expects back. The members do not form a connected path: the segment ends at (30, 10, 0)
// while the arc starts at (10, 0, 1). Use it to check kinds and order, not continuity.
ge::CompositeCurve3d MixedComposite() {
    std::vector<ge::Curve3dPtr> members;
    members.push_back(std::make_unique<ge::Polyline3d>(std::vector<Point3d>{{20, 0, 0}, {30, 0, 0}}));
    members.push_back(std::make_unique<ge::LineSeg3d>(Point3d(30, 0, 0), Point3d(30, 10, 0)));
    members.push_back(std::make_unique<ge::CircArc3d>(QuarterArc()));
    return ge::CompositeCurve3d(std::move(members));
}

// Gives no kinds when the index holds no item, one kind for a simple curve, and the kinds of the
// direct members for a composite. The curve pointer is used only within this call and is not
// released here.
std::vector<ge::EntityId> MemberKinds(kestrix::UxDbGCode* entity, LONG index) {
    const ge::Curve3d* curve = nullptr;
    VARIANT_BOOL clockwise = 0, found = 0;
    entity->GetCurve(index, &curve, &clockwise, &found);
    std::vector<ge::EntityId> kinds;
    if (!found) return kinds;
    // This check must come before the cast below, which is valid only for a composite.
    if (curve->type() != ge::EntityId::kCompositeCrv3d) return {curve->type()};
    for (const auto& member : static_cast<const ge::CompositeCurve3d*>(curve)->curves())
        kinds.push_back(member->type());
    return kinds;
}

// The fields run xMin, xMax, yMin, yMax, the order that the bound's get and set use, so Box{5, 15,
// -1, 9} spans x from 5 to 15 and y from -1 to 9.
struct Box {
    double xMin, xMax, yMin, yMax;
    // Equal to within rounding of the arcs' trigonometry.
    friend bool operator==(const Box& a, const Box& b) {
        // The tolerance is absolute. For instance 10 * cos(pi / 2) comes out near 6e-16 instead of
        // 0, which an exact comparison would reject.
        return std::abs(a.xMin - b.xMin) < 1e-12 && std::abs(a.xMax - b.xMax) < 1e-12 &&
               std::abs(a.yMin - b.yMin) < 1e-12 && std::abs(a.yMax - b.yMax) < 1e-12;
    }
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Box; otherwise a failed comparison shows raw bytes. It prints corner points, (xMin,
// yMin)-(xMax, yMax), not the field order.
void PrintTo(const Box& b, std::ostream* os) {
    *os << "(" << b.xMin << ", " << b.yMin << ")-(" << b.xMax << ", " << b.yMax << ")";
}

// Asking for the bound also refreshes the entity's cache and clears its modified flag. Some tests
// call this for that effect alone, so it is not a plain read.
Box BoundOf(kestrix::UxDbGCode* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(entity->GetBound(bound.Put()), S_OK);
    Box box{};
    bound->get(&box.xMin, &box.xMax, &box.yMin, &box.yMax);
    return box;
}

// A curve of a kind the entity does not hold.
class OtherCurve final : public ge::Curve3d {
public:
    // The generic kind sets this curve apart from the polyline, segment, arc and composite that
    // Add accepts; the entity must answer it with E_INVALIDARG.
    ge::EntityId type() const override { return ge::EntityId::kCurve3d; }
    std::unique_ptr<ge::Entity3d> copy() const override { return std::make_unique<OtherCurve>(); }
    bool isEqualTo(const ge::Entity3d&, const ge::Tol&) const override { return false; }
    bool translateBy(const ge::Vector3d&) override { return true; }
    ge::Interval getInterval() const override { return ge::Interval(0, 1); }
    Point3d evalPoint(double) const override { return {}; }
    double length() const override { return 0; }
    Point3d closestPointTo(const Point3d&, const ge::Tol&) const override { return {}; }
    void reverseParam() override {}
    ge::BoundBlock3d orthoBoundBlock() const override { return {}; }
    std::unique_ptr<ge::Curve3d> project(const ge::Plane&, const ge::Vector3d&, const ge::Tol&) const override {
        return nullptr;
    }
};

// The locals start at values other than the expected ones, so a getter that writes nothing fails.
// The flag is read before and after BoundOf, because computing the bound is what turns it from set
// to clear, even with no items.
TEST_F(GCodeEntity, ANewEntityIsEmptyWithAStaleBoundThatComputesToZero) {
    const auto entity = GCode();
    double speed = 0;
    LONG count = -1;
    VARIANT_BOOL modified = 0;
    entity->get_Speed(&speed);
    entity->GetCount(&count);
    entity->get_HasModify(&modified);
    EXPECT_EQ(speed, 1.0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(modified, VARIANT_TRUE);
    EXPECT_EQ(BoundOf(entity.Get()), (Box{0, 0, 0, 0}));
    entity->get_HasModify(&modified);
    EXPECT_EQ(modified, VARIANT_FALSE);
}

TEST_F(GCodeEntity, AddCopiesTheKindsItHoldsAndRefusesOthers) {
    const auto entity = GCode();
    const ge::LineSeg3d segment(Point3d(0, 0, 0), Point3d(1, 1, 0));
    const OtherCurve other;
    struct AddCase {
        const ge::Curve3d* curve;
        HRESULT expected;
    };
    const auto polyline = Polyline3({{0, 0, 0}, {1, 0, 0}});
    const auto arc = QuarterArc();
    const auto composite = MixedComposite();
    // The first four curves are accepted and stored in this order, so they take indexes 0 to 3.
    // The foreign curve and the null pointer fail with different codes and must not add an item.
    for (const AddCase& c : {AddCase{&polyline, S_OK}, AddCase{&segment, S_OK}, AddCase{&arc, S_OK},
                             AddCase{&composite, S_OK}, AddCase{&other, E_INVALIDARG}, AddCase{nullptr, E_POINTER}}) {
        // The flag is cleared before each call so that the check below sees what this Add did. It
        // must be set again even when the curve is refused.
        entity->put_HasModify(VARIANT_FALSE);
        EXPECT_EQ(entity->Add(c.curve, VARIANT_TRUE), c.expected);
        VARIANT_BOOL modified = 0;
        entity->get_HasModify(&modified);
        EXPECT_EQ(modified, VARIANT_TRUE);
    }
    LONG count = 0;
    entity->GetCount(&count);
    EXPECT_EQ(count, 4);
    const ge::Curve3d* held = nullptr;
    VARIANT_BOOL clockwise = 0, found = 0;
    // Index 1 is the segment, the second curve accepted. An address different from the caller's
    // shows that the entity keeps a copy, so the caller's curve may go away after Add.
    entity->GetCurve(1, &held, &clockwise, &found);
    EXPECT_NE(held, &segment);
    EXPECT_EQ(clockwise, VARIANT_TRUE);
    // These are the indexes just outside the valid range 0 to 3. Being out of range is not an
    // error: the call returns S_OK with found false and a null curve. Both outputs are preset to
    // the opposite, so they must really be overwritten.
    for (LONG index : {-1L, 4L}) {
        held = &segment;
        found = VARIANT_TRUE;
        EXPECT_EQ(entity->GetCurve(index, &held, &clockwise, &found), S_OK);
        EXPECT_EQ(found, VARIANT_FALSE);
        EXPECT_EQ(held, nullptr);
    }
    EXPECT_EQ(entity->GetCurve(0, &held, &clockwise, nullptr), E_POINTER);
}

TEST_F(GCodeEntity, CompositesKeepEveryMemberThroughCloneAndRecord) {
    const auto entity = GCode();
    const auto composite = MixedComposite();
    entity->Add(&composite, VARIANT_FALSE);
    const std::vector<ge::EntityId> all{ge::EntityId::kPolyline3d, ge::EntityId::kLineSeg3d, ge::EntityId::kCircArc3d};
    EXPECT_EQ(MemberKinds(entity.Get(), 0), all);
    com::ComPtr<IClone> clone;
    ASSERT_EQ(entity->Clone(clone.Put()), S_OK);
    // The interface pointer from As is a temporary, but the raw pointer stays usable because
    // `clone` keeps a reference to the same object until the test ends.
    auto* copy = static_cast<kestrix::UxDbGCode*>(clone.As<IUxDbGCode>().Get());
    EXPECT_EQ(MemberKinds(copy, 0), all);
    core_test::ExpectRecordRoundTrip(CLSID_UxDbGCode, entity->DefaultInterface());
    // The object read back is held in a local for the same reason: the cast below takes a raw
    // pointer from it.
    const auto read = core_test::ReadBack(CLSID_UxDbGCode, RecordOf(entity->DefaultInterface()));
    EXPECT_EQ(MemberKinds(static_cast<kestrix::UxDbGCode*>(read.As<IUxDbGCode>().Get()), 0), all);
}

TEST_F(GCodeEntity, OneArcWrites149BytesAndReadsBackWithItsFlag) {
    const auto entity = GCode();
    const auto arc = QuarterArc();
    entity->Add(&arc, VARIANT_TRUE);
    entity->put_Speed(12.5);
    const Bytes record = RecordOf(entity->DefaultInterface());
    // By the field layout spelled out in the earlier-record test, the parts are speed 2 + 8, item
    // count 2 + 4, flag 2 + 2, kind 2 + 4 and the closing byte 2 + 1, together 29 bytes. That
    // leaves 120 for the arc's own data. A change in this size means a change in the stored
    // format.
    EXPECT_EQ(record.size(), 149u);
    const auto target = GCode();
    ASSERT_EQ(target->Read(com::CreateMemoryStream(record).Get(), 1000), S_OK);
    const ge::Curve3d* curve = nullptr;
    VARIANT_BOOL clockwise = 0, found = 0;
    target->GetCurve(0, &curve, &clockwise, &found);
    ASSERT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(clockwise, VARIANT_TRUE);
    EXPECT_TRUE(curve->isEqualTo(arc));
    double speed = 0;
    target->get_Speed(&speed);
    EXPECT_EQ(speed, 12.5);
}

// Records written before member segments were carried stored such a member as its kind alone.
TEST_F(GCodeEntity, AnEarlierRecordWithABareMemberSegmentStillReads) {
    core_test::Bytes record;
    // Appends one tagged value: the two-byte type word, then the raw bytes of the value in the
    // machine's own byte order. The given size must match the type.
    const auto put = [&](VARTYPE type, const void* value, size_t size) {
        const auto* t = reinterpret_cast<const uint8_t*>(&type);
        record.insert(record.end(), t, t + 2);
        record.insert(record.end(), static_cast<const uint8_t*>(value), static_cast<const uint8_t*>(value) + size);
    };
    const double speed = 1, x = 5;
    const int32_t one = 1, two = 2, composite = 47, segment = 23, polyline = 40;
    const int16_t flag = 0;
    const uint8_t end = 1;
    // The order of these calls is the format: speed, item count 1, the item's flag, its kind
    // (composite), the member count 2, and then the members.
    put(VT_R8, &speed, 8);
    put(VT_I4, &one, 4);
    put(VT_I2, &flag, 2);
    put(VT_I4, &composite, 4);
    put(VT_I4, &two, 4);
    // The segment's kind is followed at once by the next member's kind. A reader that expected end
    // points here would take the polyline's data for them and lose its place in the stream.
    put(VT_I4, &segment, 4);
    put(VT_I4, &polyline, 4);
    // The polyline has one point, so three coordinates follow, and 5 serves for x, y and z.
    put(VT_I4, &one, 4);
    for (int i = 0; i < 3; ++i) put(VT_R8, &x, 8);
    put(VT_UI1, &end, 1);
    const auto entity = GCode();
    ASSERT_EQ(entity->Read(com::CreateMemoryStream(record).Get(), 1000), S_OK);
    // Two members were announced, but the bare segment has no geometry to rebuild, so it is
    // dropped and the polyline after it is kept.
    EXPECT_EQ(MemberKinds(entity.Get(), 0), std::vector<ge::EntityId>{ge::EntityId::kPolyline3d});
}

TEST_F(GCodeEntity, DamagedRecordsFailAndLeaveNoItems) {
    const auto source = GCode();
    const auto composite = MixedComposite();
    const auto arc = QuarterArc();
    const auto polyline = Polyline3({{1, 2, 3}, {4, 5, 6}});
    source->Add(&composite, VARIANT_FALSE);
    source->Add(&arc, VARIANT_TRUE);
    source->Add(&polyline, VARIANT_FALSE);
    Bytes record = RecordOf(source->DefaultInterface());
    const auto target = GCode();
    // The truncation check needs the intact record, so it runs before the item count is
    // overwritten below.
    core_test::ExpectTruncatedRecordsFail(target->DefaultInterface(), record);

    // The item count sits after the speed (10 bytes) and its own type word.
    const int32_t huge = 2147483647;
    // Offset 12 is the 10 bytes of the speed plus the 2 of the count's type word. The record now
    // claims 2147483647 items but holds the data of three, so Read must fail when the data runs
    // out or the count is refused.
    std::memcpy(record.data() + 12, &huge, 4);
    const auto filled = GCode();
    // An item is added beforehand so that the count of 0 at the end proves something: a failed
    // Read drops the earlier items as well as those it had begun to read.
    filled->Add(&arc, VARIANT_FALSE);
    EXPECT_TRUE(FAILED(filled->Read(com::CreateMemoryStream(record).Get(), 1000)));
    LONG count = -1;
    filled->GetCount(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(GCodeEntity, HitsFollowTheItemsAndTheBoundCache) {
    struct HitCase {
        const char* name;
        XY at;
        double tol;
        bool expected;
    };
    const auto entity = GCode();
    const auto arc = QuarterArc();
    const auto point = Polyline3({{50, 50, 0}});
    const auto line = Polyline3({{0, 20, 5}, {20, 20, -5}});
    const auto empty = Polyline3({});
    for (const ge::Curve3d* curve : std::initializer_list<const ge::Curve3d*>{&arc, &point, &line, &empty})
        entity->Add(curve, VARIANT_FALSE);
    const double c30 = 10 * std::cos(std::numbers::pi / 6), s30 = 10 * std::sin(std::numbers::pi / 6);
    // The arc lies at z = 1 and is still hit with tolerance 0.01, so z plays no part. (10.05, 0)
    // is only 0.05 from the arc's end but misses, because an arc's own box is not widened by the
    // tolerance; the polyline at y = 20 is hit from 20.05 all the same. For a single point the
    // distance must be less than the tolerance: 0.5 against 0.5 is a miss.
    const HitCase cases[] = {
        {"on the arc", {c30, s30}, 0.01, true},
        {"outside the arc's box, within tol of its end", {10.05, 0.0}, 0.1, false},
        {"the clockwise complement is not the arc", {-c30, -s30}, 0.01, false},
        {"one-point polyline, nearer than tol", {50.05, 50}, 0.1, true},
        {"one-point polyline, exactly at tol", {50.5, 50}, 0.5, false},
        {"polyline, projected along z", {10, 20.05}, 0.1, true},
        {"off everything", {30, 30}, 0.1, false},
    };
    // The first pass runs with the flag still set by Add, the second after BoundOf has filled the
    // cache; the answers must agree. The items reach x = 50 at most, so (50.05, 50) can be hit in
    // the second pass only if the cached box test allows for the tolerance.
    for (bool cached : {false, true}) {
        if (cached) BoundOf(entity.Get());
        for (const HitCase& c : cases) {
            // The value 2 counts as a hit in the comparison below, so a HitTest that leaves it
            // unwritten fails the cases that expect a miss.
            VARIANT_BOOL hit = 2;
            ASSERT_EQ(entity->HitTest(Point(c.at).Get(), c.tol, &hit), S_OK);
            EXPECT_EQ(hit != VARIANT_FALSE, c.expected) << c.name << (cached ? " (cached)" : "");
        }
    }
    // A stale cache tests every item; a cache that is taken as valid rejects outside its box.
    const auto far = Polyline3({{200, 200, 0}, {210, 200, 0}});
    entity->Add(&far, VARIANT_FALSE);
    VARIANT_BOOL hit = 0;
    entity->HitTest(Point({205, 200}).Get(), 0.1, &hit);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // Clearing the flag by hand vouches for a box computed before `far` was added. That box ends
    // at 50, so the query at (205, 200), which hit a moment ago, is now rejected without a look at
    // the items.
    entity->put_HasModify(VARIANT_FALSE);
    entity->HitTest(Point({205, 200}).Get(), 0.1, &hit);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

TEST_F(GCodeEntity, MoveShiftsAValidCacheAndMovesOnePointPolylines) {
    const auto entity = GCode();
    const auto point = Polyline3({{1, 2, 3}});
    const auto arc = QuarterArc();
    entity->Add(&point, VARIANT_FALSE);
    entity->Add(&arc, VARIANT_FALSE);
    // The bound is asked for first so that Move finds a valid cache. The point (1, 2) lies within
    // the arc's box and does not widen it.
    const Box before = BoundOf(entity.Get());
    EXPECT_EQ(before, (Box{0, 10, 0, 10}));
    entity->Move(5, -1);
    VARIANT_BOOL modified = 0;
    entity->get_HasModify(&modified);
    EXPECT_EQ(modified, VARIANT_FALSE);
    // With the flag still clear, this box may come from the shifted cache alone. The item itself
    // is therefore read below as well, to show that the geometry moved too: (1 + 5, 2 - 1, 3)
    // gives (6, 1, 3), with z untouched.
    EXPECT_EQ(BoundOf(entity.Get()), (Box{5, 15, -1, 9}));
    const ge::Curve3d* curve = nullptr;
    VARIANT_BOOL clockwise = 0, found = 0;
    entity->GetCurve(0, &curve, &clockwise, &found);
    const Point3d moved = static_cast<const ge::Polyline3d*>(curve)->fitPointAt(0);
    EXPECT_EQ((std::vector<double>{moved.x, moved.y, moved.z}), (std::vector<double>{6, 1, 3}));
}

TEST_F(GCodeEntity, RectangleTestMeetsItemsThatCrossOrLieInside) {
    const auto entity = GCode();
    const auto point = Polyline3({{50, 50, 0}});
    const auto arc = QuarterArc();
    const auto empty = Polyline3({});
    for (const ge::Curve3d* curve : std::initializer_list<const ge::Curve3d*>{&point, &arc, &empty})
        entity->Add(curve, VARIANT_FALSE);
    struct RectCase {
        const char* name;
        Box rect;
        bool expected;
    };
    // The second rectangle holds neither end of the arc, yet the arc passes through it, at x of
    // about 9.80 for y = 2 and 9.54 for y = 3. The third lies inside the arc's box, but its
    // farthest corner is only 2.83 from the centre, so a test by box alone would wrongly accept
    // it. The empty polyline must not meet any of the four.
    const RectCase cases[] = {
        {"around the point", {49, 51, 49, 51}, true},
        {"across the arc", {9, 11, 2, 3}, true},
        {"inside the arc's box, off the arc", {1, 2, 1, 2}, false},
        {"apart", {100, 110, 100, 110}, false},
    };
    for (const RectCase& c : cases) {
        auto rect = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
        rect->set(c.rect.xMin, c.rect.xMax, c.rect.yMin, c.rect.yMax);
        VARIANT_BOOL meets = 2;
        ASSERT_EQ(entity->IsIntersectRect(rect.Get(), &meets), S_OK);
        EXPECT_EQ(meets != VARIANT_FALSE, c.expected) << c.name;
    }
}

TEST_F(GCodeEntity, DrawingSkipsEmptyPolylinesAndDrawsPointLikeOnesAsAPoint) {
    view_test::Canvas canvas;
    const auto display = Make<IDisplay>(CLSID_Display);
    com::ComPtr<IDisplayTransformation> transform;
    display->get_DisplayTransform(transform.Put());
    // Frame and visible bounds have the same size, so one map unit is one pixel. Canvas rows count
    // downwards: map y = 40 lands on row 60.
    transform->SetFrame(0, 100, 0, 100);
    transform->SetVisibleBounds(0, 100, 0, 100);
    display->put_hdc(canvas.Handle());
    const auto symbol = view_test::MakeSymbol(gdi::RGB(0, 0, 0));
    symbol->put_PointSize(3);

    const auto entity = GCode();
    const auto empty = Polyline3({});
    entity->Add(&empty, VARIANT_FALSE);
    ASSERT_EQ(entity->Draw(display.Get(), symbol.Get(), 0, 0), S_OK);
    EXPECT_TRUE(canvas.NotColor(view_test::kWhite).empty());
    VARIANT_BOOL hit = VARIANT_TRUE;
    // A polyline without points must not act as if it lay at the origin, hence the query at (0, 0)
    // with a wide tolerance.
    entity->HitTest(Point({0, 0}).Get(), 1, &hit);
    EXPECT_EQ(hit, VARIANT_FALSE);

    // The two points differ, since doubles near 40 are spaced about 7e-15 apart, but the line has
    // practically no length and would leave no visible stroke.
    const auto clustered = Polyline3({{40, 40, 0}, {40, 40 + 1e-12, 0}});
    entity->Add(&clustered, VARIANT_FALSE);
    ASSERT_EQ(entity->Draw(display.Get(), symbol.Get(), 10, 0), S_OK);
    // The offset (10, 0) moves the point from (40, 40) to (50, 40), which is pixel (50, 60).
    EXPECT_NE(canvas.At(50, 60), view_test::kWhite);
    // The canvas is wiped so that the pixel left by Draw cannot satisfy the check on Draw2.
    canvas.image.fill(Qt::white);
    ASSERT_EQ(entity->Draw2(display.Get(), symbol.Get(), 10, 0, 3, 3, 45), S_OK);
    EXPECT_NE(canvas.At(50, 60), view_test::kWhite);
}

TEST_F(GCodeEntity, LateBoundCallsOfAddAndGetCurveAreRefused) {
    const auto entity = GCode();
    // The parameter block is null, so the refusal has to come from the id, before any argument is
    // read.
    for (DISPID id : {1, 5}) {
        EXPECT_EQ(entity->DefaultInterface()->Invoke(id, GUID_NULL, 0, 1, nullptr, nullptr, nullptr, nullptr),
                  DISP_E_MEMBERNOTFOUND);
    }
}

}  // namespace
}  // namespace kestrix_test
