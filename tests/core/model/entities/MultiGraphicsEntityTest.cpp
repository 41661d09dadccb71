// The multi-geometry entity, created by class identifier from libUx.so, with geometries of the
// library, drawing into a recording display.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/StoredValues.h"
#include "platform/com/Bstr.h"
#include "tests/core/model/entities/GroupEntityTestSupport.h"

namespace {

using namespace group_test;

// Exercises the multi-geometry entity through its COM interfaces: as an ordered list of
// geometries, as a drawing entity that is moved, hit and copied, and as a stored record. MakeMulti
// fills an entity and GeometriesOf reads the list back, while the other interfaces are reached
// from the same object by query. Record bytes serve as a snapshot of the stored state, so equal
// records show that a copy or a round trip lost nothing, and that a rejected call or failed read
// changed nothing. The list holds the caller's own objects, which is why several tests keep a
// pointer to a geometry and inspect it after acting on the entity.
TEST(MultiGraphicsEntity, KeepsTheVeryGeometriesItIsGivenInOrder) {
    const auto a = PointAt(1, 1);
    const auto b = Segment(0, 0, 1, 0);
    const auto c = PointAt(3, 3);
    auto multi = MakeMulti({a, b, a});
    // A null geometry is accepted with S_OK but not stored: the count below stays 3.
    EXPECT_EQ(multi->Add(nullptr), S_OK);
    auto geometries = GeometriesOf(multi.Get());
    ASSERT_EQ(geometries.size(), 3u);
    // The same object may be listed twice; the second entry is neither merged with the first nor
    // copied.
    EXPECT_EQ(geometries[0], a);
    EXPECT_EQ(geometries[2], a);
    // What `get` hands out is the kept object: editing it edits the entity.
    com::ComPtr<IUxGePoint2d>(a.As<IUxGePoint2d>())->set(7, 7);
    com::ComPtr<IUxGeBound2d> bound;
    EntityOf(multi)->GetBound(bound.Put());
    // The segment covers x 0 to 1 at y 0 and the edited point now lies at (7, 7), so the bound is
    // 0 to 7 both ways. It therefore follows edits made behind the entity's back.
    EXPECT_EQ(BoxOf(bound.Get()), (Box{0, 7, 0, 7}));

    // With three geometries the valid indexes are 0 to 2. One below and one above are ignored,
    // again with S_OK.
    for (const LONG index : {-1, 3}) EXPECT_EQ(multi->Delete(index), S_OK);
    EXPECT_EQ(GeometriesOf(multi.Get()).size(), 3u);
    multi->Add(c.Get());
    EXPECT_EQ(multi->Delete(0), S_OK);
    geometries = GeometriesOf(multi.Get());
    // The list was a, b, a, c. Deleting by index removes only the first a, and the later entry of
    // the same object stays.
    EXPECT_EQ(geometries, (std::vector<com::ComPtr<IUxGeEntity2d>>{b, a, c}));

    com::ComPtr<IUxGeEntity2d> outside = a;
    // Three geometries are left, so index 3 is just past the end: the call succeeds and hands out
    // null. Callers must test the pointer, not only the result.
    EXPECT_EQ(multi->get(3, outside.Put()), S_OK);
    EXPECT_FALSE(outside);
    EXPECT_EQ(multi->get(0, nullptr), E_POINTER);
    EXPECT_EQ(multi->GetCount(nullptr), E_POINTER);
}

TEST(MultiGraphicsEntity, NewEntityValuesAndItsPlaceholderGeometry) {
    auto multi = MakeMulti({});
    const auto entity = EntityOf(multi);
    // The variables start with values other than the expected ones, so a getter that writes
    // nothing fails the test.
    UXDBTYPE type = UxDbGeometryType;
    short align = 0;
    double fillGap = 0;
    VARIANT_BOOL output = 0, lockScale = 0, outEdge = 0;
    entity->get_type(&type);
    entity->get_AlignPosition(&align);
    entity->get_FillGap(&fillGap);
    entity->get_Output(&output);
    entity->get_LockScale(&lockScale);
    entity->get_OutEdge(&outEdge);
    EXPECT_EQ(type, UxDbMultiGeoType);
    EXPECT_EQ(align, 3);
    EXPECT_DOUBLE_EQ(fillGap, 0.1);
    EXPECT_EQ(output, VARIANT_TRUE);
    EXPECT_EQ(lockScale, VARIANT_TRUE);
    EXPECT_EQ(outEdge, VARIANT_TRUE);
    com::ComPtr<IExternAttrib> attributes;
    entity->get_UxAttribute(attributes.Put());
    ASSERT_TRUE(attributes);
    LONG attributeCount = -1;
    attributes->get_Count(&attributeCount);
    EXPECT_EQ(attributeCount, 0);

    // Each get_Geometry call makes a new point at the origin, unrelated to the list. put_Geometry
    // returns S_OK but discards its argument, so the second read gives (0, 0) again and the list
    // stays empty.
    com::ComPtr<IUxGeEntity2d> first, second;
    entity->get_Geometry(first.Put());
    EXPECT_EQ(entity->put_Geometry(Segment(0, 0, 1, 1).Get()), S_OK);
    entity->get_Geometry(second.Put());
    EXPECT_EQ(XyOf(first.Get()), (Xy{0, 0}));
    EXPECT_EQ(XyOf(second.Get()), (Xy{0, 0}));
    EXPECT_NE(first, second);
    EXPECT_TRUE(GeometriesOf(multi.Get()).empty());
    com::ComPtr<IUxGeBound2d> bound;
    // Without geometries there is no extent. Both calls succeed with a null bound, not with a box
    // of zero size.
    EXPECT_EQ(entity->GetArrayBound(bound.Put()), S_OK);
    EXPECT_FALSE(bound);
    EXPECT_EQ(entity->GetExtension(bound.Put()), S_OK);
    EXPECT_FALSE(bound);
}

TEST(MultiGraphicsEntity, TechnicsValuesArePlainAndLeadPointsAreNeverHandedOut) {
    auto multi = MakeMulti({Square(0, 0, 10)});
    const auto technics = multi.As<ITechnicsProp>();
    ASSERT_TRUE(technics);
    technics->put_ImportPointParam(2.5);
    technics->put_OutPrintDir(VARIANT_FALSE);
    // Called after the two setters on purpose: the values read below must still be 2.5 and false,
    // so initialising does not reset them.
    EXPECT_EQ(technics->InitTechnicsData(), S_OK);
    double start = 0;
    VARIANT_BOOL along = VARIANT_TRUE;
    technics->get_ImportPointParam(&start);
    technics->get_OutPrintDir(&along);
    EXPECT_DOUBLE_EQ(start, 2.5);
    EXPECT_EQ(along, VARIANT_FALSE);

    // The setters return S_OK for lead points but do not store them; comparing whole records shows
    // that nothing else changed either.
    const Bytes before = core_test::RecordOf(multi.Get());
    EXPECT_EQ(technics->put_ImportPoint(MakePoint(1, 1).Get()), S_OK);
    EXPECT_EQ(technics->put_ExportPoint(MakePoint(2, 2).Get()), S_OK);
    EXPECT_EQ(core_test::RecordOf(multi.Get()), before);
    for (const bool exportPoint : {false, true}) {
        // A non-null marker that is never dereferenced. It shows that the getter itself writes
        // null and does not merely leave the caller's pointer alone.
        auto* point = reinterpret_cast<IUxGePoint2d*>(0x1);
        EXPECT_EQ(exportPoint ? technics->get_ExportPoint(&point) : technics->get_ImportPoint(&point), S_OK);
        EXPECT_EQ(point, nullptr);
    }
    EXPECT_EQ(technics->get_ImportPoint(nullptr), E_POINTER);
}

TEST(MultiGraphicsEntity, TransformsMoveEveryGeometry) {
    const auto point = PointAt(1, 0);
    const auto line = Segment(1, 0, 2, 0);
    auto multi = MakeMulti({point, line});
    const auto entity = EntityOf(multi);
    const auto origin = MakePoint(0, 0);

    // A missing centre or a zero angle is a successful call without effect.
    EXPECT_EQ(entity->Rotate(nullptr, 90), S_OK);
    EXPECT_EQ(entity->Rotate(origin.Get(), 0), S_OK);
    // Values that are not finite are refused before any geometry is touched; the point is still
    // exactly at (1, 0) afterwards.
    EXPECT_EQ(entity->Move(std::nan(""), 0), E_INVALIDARG);
    EXPECT_EQ(entity->Scale(origin.Get(), 1, INFINITY), E_INVALIDARG);
    EXPECT_EQ(XyOf(point.Get()), (Xy{1, 0}));

    // A quarter turn takes the point from (1, 0) to (0, 1) and the segment's end from (2, 0) to
    // (0, 2). The tolerance is for rounding in the sine and cosine.
    ASSERT_EQ(entity->Rotate(origin.Get(), 90), S_OK);
    auto xy = XyOf(point.Get());
    EXPECT_NEAR(xy->x, 0, 1e-12);
    EXPECT_NEAR(xy->y, 1, 1e-12);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    line.As<IUxGeLineSeg2d>()->get(&x1, &y1, &x2, &y2);
    EXPECT_NEAR(x2, 0, 1e-12);
    EXPECT_NEAR(y2, 2, 1e-12);
    double angle = 0;
    // The entity adds up its turns and keeps the angle within one circle: 90 + 635 = 725, less two
    // full turns of 360, leaves 5. Had the turn without a centre counted, the result would be 95.
    entity->Rotate(origin.Get(), 635);
    entity->get_RotateAngle(&angle);
    EXPECT_DOUBLE_EQ(angle, 5);

    // The point stands at (cos 5°, sin 5°) after the turns. The move carries the origin to (10,
    // 20), which is then the centre of scaling, so only the cosine is doubled and only the sine is
    // tripled.
    entity->Move(10, 20);
    entity->Scale(MakePoint(10, 20).Get(), 2, 3);
    xy = XyOf(point.Get());
    EXPECT_NEAR(xy->x, 10 + 2 * std::cos(5 * std::numbers::pi / 180.0), 1e-9);
    EXPECT_NEAR(xy->y, 20 + 3 * std::sin(5 * std::numbers::pi / 180.0), 1e-9);
}

TEST(MultiGraphicsEntity, HitsAndRectanglesAskEachGeometry) {
    // The upper half of the circle of radius 5 about the origin, and a point far off.
    auto multi = MakeMulti({HalfCircle(0, 0, 5), PointAt(20, 20)});
    const auto entity = EntityOf(multi);
    struct HitCase {
        Xy at;
        double tol;
        VARIANT_BOOL hit;
    };
    // The point at (20, 20) is hit from 0.05 away with tolerance 0.1 but not from 0.5 away. The
    // arc's centre lies within the entity's bound yet 5 from the curve, so a test against the
    // bound alone would wrongly report a hit.
    for (const HitCase& c : {HitCase{{0, 5}, 0.01, VARIANT_TRUE}, HitCase{{20, 20.05}, 0.1, VARIANT_TRUE},
                             HitCase{{0, 0}, 0.1, VARIANT_FALSE}, HitCase{{20, 20.5}, 0.1, VARIANT_FALSE}}) {
        // 3 is neither VARIANT_TRUE nor VARIANT_FALSE, so an output left unwritten cannot pass for
        // an answer.
        VARIANT_BOOL hit = 3;
        EXPECT_EQ(entity->HitTest(MakePoint(c.at.x, c.at.y).Get(), c.tol, &hit), S_OK);
        EXPECT_EQ(hit, c.hit) << c.at.x << ", " << c.at.y;
    }
    struct RectangleCase {
        Box box;
        VARIANT_BOOL meets;
    };
    // The first box holds the arc's end at (5, 0). In the second, between x -1 and 1, the arc runs
    // at about y 4.9 to 5, well above the box's top at 2.
    const RectangleCase rectangles[] = {
        {{4, 6, -1, 1}, VARIANT_TRUE},     // across the arc's end
        {{-1, 1, 1, 2}, VARIANT_FALSE},    // inside the arc's bound, away from the arc
        {{19, 21, 19, 21}, VARIANT_TRUE},  // around the point
        {{30, 31, 30, 31}, VARIANT_FALSE},
    };
    for (const RectangleCase& c : rectangles) {
        auto rectangle = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
        rectangle->set(c.box.xmin, c.box.xmax, c.box.ymin, c.box.ymax);
        VARIANT_BOOL meets = 3;
        EXPECT_EQ(entity->IsIntersectRect(rectangle.Get(), &meets), S_OK);
        EXPECT_EQ(meets, c.meets) << c.box.xmin << ", " << c.box.ymin;
    }
    EXPECT_EQ(entity->HitTest(nullptr, 1, nullptr), E_POINTER);
    EXPECT_EQ(entity->IsIntersectRect(nullptr, nullptr), E_POINTER);
}

// --- copies

TEST(MultiGraphicsEntity, CopiesOwnTheirGeometriesAndShareTheLayer) {
    const auto square = Square(0, 0, 10);
    auto multi = MakeMulti({square, PointAt(3, 4)});
    const auto entity = EntityOf(multi);
    const auto layer = Make<IUxLayer>(CLSID_UxLayer);
    entity->put_Layer(layer.Get());
    entity->put_AlignPosition(6);
    multi.As<ITechnicsProp>()->put_ImportPointParam(1.5);

    com::ComPtr<IClone> made;
    ASSERT_EQ(multi.As<IClone>()->Clone(made.Put()), S_OK);
    const auto copy = made.As<IUxDbMultiGraphics>();
    const auto copied = GeometriesOf(copy.Get());
    ASSERT_EQ(copied.size(), 2u);
    // The copy has its own geometry objects, so editing one entity leaves the other alone. The
    // layer is the same object in both, while the attribute list is a separate one.
    EXPECT_NE(copied[0], square);
    EXPECT_EQ(ClassOf(copied[0].Get()), CLSID_UxGePolyline2d);
    EXPECT_EQ(XyOf(copied[1].Get()), (Xy{3, 4}));
    com::ComPtr<IUxLayer> copyLayer;
    com::ComPtr<IExternAttrib> ownList, copyList;
    copy.As<IUxDbEntity>()->get_Layer(copyLayer.Put());
    entity->get_UxAttribute(ownList.Put());
    copy.As<IUxDbEntity>()->get_UxAttribute(copyList.Put());
    EXPECT_EQ(copyLayer, layer);
    EXPECT_TRUE(copyList && copyList != ownList);
    EXPECT_EQ(core_test::RecordOf(copy.Get()), core_test::RecordOf(multi.Get()));

    // Clonefrom takes everything over from an entity of its own class, and nothing from others.
    auto target = MakeMulti({PointAt(9, 9)});
    // A source of a foreign class is ignored with S_OK, so the result does not tell whether
    // anything was taken over.
    EXPECT_EQ(target.As<IClone>()->Clonefrom(Make<IClone>(CLSID_UxGePoint2d).Get()), S_OK);
    EXPECT_EQ(GeometriesOf(target.Get()).size(), 1u);
    ASSERT_EQ(target.As<IClone>()->Clonefrom(multi.As<IClone>().Get()), S_OK);
    EXPECT_EQ(core_test::RecordOf(target.Get()), core_test::RecordOf(multi.Get()));
    // Clonefrom copies geometries as Clone does: the target must not end up holding the source's
    // own square.
    EXPECT_NE(GeometriesOf(target.Get())[0], square);
    EXPECT_EQ(multi.As<IClone>()->Clone(nullptr), E_POINTER);
}

// --- records

TEST(MultiGraphicsEntity, RecordOfGeometriesOfThreeClassesReadsBackInOrder) {
    // Three different classes, so reading has to create each geometry from its stored class name
    // and cannot assume one kind.
    auto multi = MakeMulti({Polyline({{0, 0}, {10, 0}, {10, 10}}), HalfCircle(0, 0, 5), PointAt(3, 4)});
    const auto entity = EntityOf(multi);
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(3);
    entity->put_FillMode(1);
    entity->put_OffsetCWCol(-2);
    multi.As<ITechnicsProp>()->put_bShowTechnics(VARIANT_TRUE);
    const Bytes record = core_test::RecordOf(multi.Get());
    const auto read = core_test::ReadBack(CLSID_UxDbMultiGraphics, record).As<IUxDbMultiGraphics>();
    ASSERT_TRUE(read);
    const auto geometries = GeometriesOf(read.Get());
    ASSERT_EQ(geometries.size(), 3u);
    EXPECT_EQ(ClassOf(geometries[0].Get()), CLSID_UxGePolyline2d);
    EXPECT_EQ(ClassOf(geometries[1].Get()), CLSID_UxGeCircArc2d);
    EXPECT_EQ(ClassOf(geometries[2].Get()), CLSID_UxGePoint2d);
    // Writing the entity just read must give the same bytes, which also covers the array, fill,
    // stagger and show values set above.
    EXPECT_EQ(core_test::RecordOf(read.Get()), record);
    core_test::ExpectTruncatedRecordsFail(MakeMulti({PointAt(1, 1)}).Get(), record);
}

// The record of an entity without geometries whose lead points are given, built the way the
// entity writes it: its own record with the two lead-point items replaced.
Bytes RecordWithLeadPoints(std::optional<Xy> leadIn, std::optional<Xy> leadOut) {
    auto multi = MakeMulti({});
    // Without an attribute list the record holds just its flag, which keeps the offsets below
    // fixed.
    multi.As<IUxDbEntity>()->put_UxAttribute(nullptr);
    const Bytes plain = core_test::RecordOf(multi.Get());
    // Count, direction, start parameter, show flag, attribute flag, two lead-point flags.
    const size_t head = 6 + 4 + 10 + 4 + 6;
    const size_t leadFlags = 6 + 6;
    auto stream = com::CreateMemoryStream();
    ux::RecordWriter writer(stream.Get());
    // The lead-in comes first, then the lead-out. A missing one leaves only its flag; a present
    // one adds its geometry kind and its nested record.
    for (const auto& lead : {leadIn, leadOut}) {
        writer.Presence(lead.has_value());
        if (!lead) continue;
        const auto point = MakePoint(lead->x, lead->y).As<IPersistObject>();
        writer.I4(UxPointEnt2dType).Nested([&](IStream* s) { return point->Write(s); });
    }
    const Bytes leads = com::ReadAllBytes(stream.Get());
    // Copied into a record sized up front: GCC 12 at -O3 misreads growing inserts and warns.
    Bytes record(plain.size() - leadFlags + leads.size());
    // Three pieces are joined: the first 30 bytes of the plain record, the new lead-point items in
    // place of the 12 bytes of empty flags, and the unchanged rest.
    auto out = std::copy(plain.begin(), plain.begin() + head, record.begin());
    out = std::copy(leads.begin(), leads.end(), out);
    std::copy(plain.begin() + head + leadFlags, plain.end(), out);
    return record;
}

TEST(MultiGraphicsEntity, LeadPointsOfARecordAreKeptAndFollowTheEntity) {
    const Bytes record = RecordWithLeadPoints(Xy{1, 2}, Xy{3, 4});
    const auto read = core_test::ReadBack(CLSID_UxDbMultiGraphics, record);
    // The getters never hand lead points out, so the record written again is the way to see that
    // they were kept.
    EXPECT_EQ(core_test::RecordOf(read.Get()), record);
    read.As<IUxDbEntity>()->Move(10, 20);
    // Moving by (10, 20) takes (1, 2) to (11, 22) and (3, 4) to (13, 24), though the entity has no
    // geometry of its own to move.
    EXPECT_EQ(core_test::RecordOf(read.Get()), RecordWithLeadPoints(Xy{11, 22}, Xy{13, 24}));
    com::ComPtr<IClone> copy;
    read.As<IClone>()->Clone(copy.Put());
    EXPECT_EQ(core_test::RecordOf(copy.Get()), RecordWithLeadPoints(Xy{11, 22}, Xy{13, 24}));

    // A lead point stored under another kind of geometry is a damaged record.
    Bytes damaged = RecordWithLeadPoints(Xy{1, 2}, std::nullopt);
    // Past the 30 bytes of the head lie the 6-byte flag and the 2-byte type word, so byte 38 is
    // the low byte of the stored geometry kind.
    damaged[30 + 6 + 2] = UxLine2dType;
    auto target = MakeMulti({PointAt(5, 5)});
    const Bytes before = core_test::RecordOf(target.Get());
    auto stream = com::CreateMemoryStream(damaged);
    EXPECT_EQ(target.As<IPersistObject>()->Read(stream.Get(), 1000), STG_E_DOCFILECORRUPT);
    // A failed read must leave the target whole: it still has its point at (5, 5) and all its
    // former values.
    EXPECT_EQ(core_test::RecordOf(target.Get()), before);
}

TEST(MultiGraphicsEntity, RecordsOfOlderWritersAndOfUnknownClasses) {
    // An older writer ends after the out-edge flag: the staggers keep their values.
    auto source = MakeMulti({PointAt(1, 1)});
    // The source stores 4 and the target starts at -9, so the -9 found after the read can come
    // neither from the record nor from a reset to zero.
    source.As<IUxDbEntity>()->put_OffsetCWRow(4);
    Bytes record = core_test::RecordOf(source.Get());
    const size_t staggersBlock = 3 + 10 + 10 + 3;
    // Cuts the last 26 bytes and puts 3 back, so the record ends early but in good form, unlike a
    // truncated one, and must be read to its last byte.
    record.resize(record.size() - staggersBlock);
    record.insert(record.end(), {0x11, 0x00, 0x01});
    auto target = MakeMulti({});
    target.As<IUxDbEntity>()->put_OffsetCWRow(-9);
    auto stream = com::CreateMemoryStream(record);
    ASSERT_EQ(target.As<IPersistObject>()->Read(stream.Get(), 1000), S_OK);
    EXPECT_EQ(com::StreamBytesLeft(stream.Get()), 0u);
    double stagger = 0;
    target.As<IUxDbEntity>()->get_OffsetCWRow(&stagger);
    EXPECT_EQ(stagger, -9);
    EXPECT_EQ(GeometriesOf(target.Get()).size(), 1u);

    // A geometry under a ProgID that names no geometry class of this library fails the read; the
    // record of the point it replaces follows.
    const Bytes point = core_test::RecordOf(MakeMulti({PointAt(1, 1)}).Get());
    // The length of the whole name item: type word, length and 17 UTF-16 units with the
    // terminator, 2 + 4 + 34 = 40 bytes.
    const size_t pointProgId = 2 + 4 + 2 * (std::char_traits<char>::length("Ux.UxGePoint2d.1") + 1);
    struct Case {
        const char16_t* progId;
        bool reads;
    };
    // The first case puts the right name back, which proves the splicing sound, so the others fail
    // because of the name alone. The last two name classes that do exist but are not geometries.
    for (const Case& c : {Case{u"Ux.UxGePoint2d.1", true}, Case{u"No.SuchClass.1", false},
                          Case{u"Ux.UxDbGroup.1", false}, Case{u"Ux.ExternAttrib.1", false}}) {
        auto out = com::CreateMemoryStream();
        ux::RecordWriter(out.Get()).Count(1).Bstr(com::Bstr(c.progId));
        Bytes record = com::ReadAllBytes(out.Get());
        // Skips the 6-byte count and the 40-byte name of the real record, both already written
        // above under the case's name.
        record.insert(record.end(), point.begin() + 6 + pointProgId, point.end());
        // Taken anew for each case, since the first one succeeds and replaces the target's
        // contents.
        const Bytes before = core_test::RecordOf(target.Get());
        auto in = com::CreateMemoryStream(record);
        const HRESULT hr = target.As<IPersistObject>()->Read(in.Get(), 1000);
        EXPECT_EQ(SUCCEEDED(hr), c.reads);
        if (!c.reads) {
            EXPECT_EQ(core_test::RecordOf(target.Get()), before);
        }
    }
}

}  // namespace
