// The image entity, created by class identifier from libUx.so: its plain values, its outline,
// mirroring and turning the picture with the outline, hit tests, its picture's path and copies.
#include <functional>

#include "tests/core/model/entities/image/ImageEntityTestSupport.h"

namespace {

using namespace image_entity_test;
using namespace view_test;
using core_test::Bytes;
using core_test::MakePoint;
using core_test::RecordOf;

// --- creation and plain values

TEST(ImageEntity, IsCreatedByProgIdAndAnswersTheInterfacesOfAnImageEntity) {
    // The name with a version and the one without both lead to the class, while the way back gives
    // the one with the version.
    for (const char16_t* progId : {u"Ux.UxDbImage.1", u"Ux.UxDbImage"}) {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
        EXPECT_EQ(clsid, CLSID_UxDbImage);
    }
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_UxDbImage, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Ux.UxDbImage.1");
    // ProgIDFromCLSID allocates the string with the COM task allocator, and the caller has to free
    // it.
    CoTaskMemFree(progId);

    const auto image = MakeImage();
    for (const IID& iid :
         {IID_IUxDbImage, IID_IDispatch, IID_IClone, IID_IUxDbEntity, IID_IPersistObject, IID_IPersist}) {
        com::ComPtr<IUnknown> answer;
        EXPECT_EQ(image->QueryInterface(iid, answer.PutVoid()), S_OK);
    }
    // The manager is an object of its own, reached through GetDibManage and not by querying the
    // entity.
    for (const IID& iid : {IID_ITechnicsProp, IID_IUxDbGraphics, IID_IImageDibManage}) {
        com::ComPtr<IUnknown> answer;
        EXPECT_EQ(image->QueryInterface(iid, answer.PutVoid()), E_NOINTERFACE);
    }
    CLSID clsid{};
    EXPECT_EQ(image.As<IPersist>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_UxDbImage);
}

TEST(ImageEntity, StartsAsATenByTenOutlineWithoutAPicture) {
    const auto image = MakeImage();
    const auto entity = EntityOf(image);
    EXPECT_EQ(ValuesOf(image), kDefaults);
    // A new outline starts at its lower left corner, one made by put_Geometry at the upper left.
    // Both run clockwise and repeat the first point to close.
    EXPECT_EQ(Describe(OutlinePoints(entity.Get())), Describe({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}));
    EXPECT_EQ(BoundOf(entity.Get()), "0 10 0 10");
    com::ComPtr<IExternAttrib> attributes;
    entity->get_UxAttribute(attributes.Put());
    // A new entity has an attribute list with nothing in it, unlike one whose list was removed
    // with put_UxAttribute(nullptr).
    ASSERT_TRUE(attributes);
    LONG count = -1;
    attributes->get_Count(&count);
    EXPECT_EQ(count, 0);
    com::ComPtr<IUxLayer> layer;
    EXPECT_EQ(entity->get_Layer(layer.Put()), S_OK);
    EXPECT_FALSE(layer);
    LONG bits = -1;
    ManagerOf(image.Get())->GetImageBit(&bits);
    EXPECT_EQ(bits, 0);
    // The manager handed out is the entity's own, every time.
    EXPECT_EQ(ManagerOf(image.Get()), ManagerOf(image.Get()));
    // The angle set on the manager is read through the entity: one value with two ways to it.
    ManagerOf(image.Get())->put_RotateAngle(12.5);
    double angle = 0;
    entity->get_RotateAngle(&angle);
    EXPECT_EQ(angle, 12.5);
}

TEST(ImageEntity, RefusesNullResultPointers) {
    const auto image = MakeImage();
    const auto entity = EntityOf(image);
    // HitTest and IsIntersectRect get valid shapes, so the null result pointer is the only reason
    // to refuse. The calls run in the loop below, which names a failing one by its index, counted
    // from 0.
    const std::function<HRESULT()> calls[] = {
        [&] { return image->get_ImagePath(nullptr); },
        [&] { return image->GetDibManage(nullptr); },
        [&] { return image->get_DoubleDirect(nullptr); },
        [&] { return entity->get_type(nullptr); },
        [&] { return entity->get_Geometry(nullptr); },
        [&] { return entity->get_RotateAngle(nullptr); },
        [&] { return entity->get_FillGap(nullptr); },
        [&] { return entity->GetBound(nullptr); },
        [&] { return entity->HitTest(MakePoint(1, 1).Get(), 0, nullptr); },
        [&] { return entity->IsIntersectRect(MakeBound(0, 1, 0, 1).Get(), nullptr); },
        [&] { return entity->GetExtension(nullptr); },
        [&] { return entity->GetArrayBound(nullptr); },
        [&] { return entity->Next(com::Variant(), nullptr); },
        [&] { return image.As<IClone>()->Clone(nullptr); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(calls[i](), E_POINTER) << "call " << i;
}

TEST(ImageEntity, DoesNothingWhereTheContractAsksNothingOfIt) {
    const auto entity = EntityOf(MakeImage());
    com::ComPtr<ISet> set;
    // Success does not mean that a set was made: the pointer stays null, so a caller has to test
    // it as well as the result.
    EXPECT_EQ(entity->Convert2BaseEntity(set.Put()), S_OK);
    EXPECT_FALSE(set);
    // Starts as true so that the false below is known to have been written by Next.
    VARIANT_BOOL stepped = VARIANT_TRUE;
    EXPECT_EQ(entity->Next(com::Variant(), &stepped), S_OK);
    EXPECT_EQ(stepped, VARIANT_FALSE);
    EXPECT_EQ(entity->ShowProperty(nullptr), S_OK);
    EXPECT_EQ(entity->HideProperty(), S_OK);
    EXPECT_EQ(entity->Exit(), S_OK);
    // Draw2 answers S_OK even without a display or symbol, and the bound below shows that its
    // numbers left the outline alone.
    EXPECT_EQ(entity->Draw2(nullptr, nullptr, 0, 0, 0, 0, 30), S_OK);
    EXPECT_EQ(BoundOf(entity.Get()), "0 10 0 10");
}

// --- outline and transforms

struct OutlineCase {
    const char* name;
    std::function<com::ComPtr<IUxGeEntity2d>()> make;
    std::vector<Xy> outline;
};

TEST(ImageEntity, TakesTheClosedRectangleAroundTheGeometryItIsGiven) {
    // Only the bound of the given shape counts. The circle around (1, 2) with radius 3 gives x
    // -2..4 and y -1..5, listed clockwise from the upper left corner and back to it.
    const OutlineCase cases[] = {
        {"segment",
         [] { return MakeSegment(-5, -5, 5, 5).As<IUxGeEntity2d>(); },
         {{-5, 5}, {5, 5}, {5, -5}, {-5, -5}, {-5, 5}}},
        {"circle",
         [] { return MakeCircle(1, 2, 3).As<IUxGeEntity2d>(); },
         {{-2, 5}, {4, 5}, {4, -1}, {-2, -1}, {-2, 5}}},
        {"triangle",
         [] {
             return MakePolyline({{0, 0}, {8, 1}, {3, 6}}).As<IUxGeEntity2d>();
         },
         {{0, 6}, {8, 6}, {8, 0}, {0, 0}, {0, 6}}},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto entity = EntityOf(MakeImage());
        const auto given = c.make();
        ASSERT_EQ(entity->put_Geometry(given.Get()), S_OK);
        EXPECT_EQ(Describe(OutlinePoints(entity.Get())), Describe(c.outline));
        com::ComPtr<IUxGeEntity2d> kept;
        entity->get_Geometry(kept.Put());
        EXPECT_NE(kept.Get(), given.Get()) << "the given object is not kept";
        // Moving the caller's object afterwards would move the entity too if it had kept a
        // reference to that object.
        given->Move(100, 100);
        EXPECT_EQ(Describe(OutlinePoints(entity.Get())), Describe(c.outline));
    }
    const auto entity = EntityOf(MakeImage());
    // A null geometry is accepted without an error and leaves the outline as it was.
    EXPECT_EQ(entity->put_Geometry(nullptr), S_OK);
    EXPECT_EQ(BoundOf(entity.Get()), "0 10 0 10");
}

TEST(ImageEntity, MovesScalesAndTurnsItsOutlineWithTheAngleAddedAsItComes) {
    const auto image = MakeImage();
    const auto entity = EntityOf(image);
    EXPECT_EQ(entity->Move(5, -2), S_OK);
    EXPECT_EQ(BoundOf(entity.Get()), "5 15 -2 8");
    // The centre stays fixed: from (5, -2) the width 10 doubles to x 5..25 and the height 10
    // halves to y -2..3.
    EXPECT_EQ(entity->Scale(MakePoint(5, -2).Get(), 2, 0.5), S_OK);
    EXPECT_EQ(BoundOf(entity.Get()), "5 25 -2 3");
    EXPECT_EQ(entity->Scale(nullptr, 3, 3), S_OK);
    EXPECT_EQ(BoundOf(entity.Get()), "5 25 -2 3");

    // A missing centre or no angle changes nothing.
    EXPECT_EQ(entity->Rotate(nullptr, 30), S_OK);
    EXPECT_EQ(entity->Rotate(MakePoint(0, 0).Get(), 0), S_OK);
    double angle = -1;
    entity->get_RotateAngle(&angle);
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(BoundOf(entity.Get()), "5 25 -2 3");

    // A quarter turn about the lower left corner makes 20 x 5 into 5 x 20. The far corner (25, 3)
    // lies (20, 5) from the centre, turns to (-5, 20) and lands on (0, 18).
    EXPECT_EQ(entity->Rotate(MakePoint(5, -2).Get(), 90), S_OK);
    EXPECT_EQ(BoundOf(entity.Get()), "0 5 -2 18");
    EXPECT_EQ(entity->Rotate(MakePoint(5, -2).Get(), 30), S_OK);
    EXPECT_EQ(entity->Rotate(MakePoint(5, -2).Get(), 350), S_OK);
    entity->get_RotateAngle(&angle);
    // 90 + 30 + 350 is kept as 470, so users of the angle have to cope with values beyond a full
    // turn.
    EXPECT_DOUBLE_EQ(angle, 470) << "no normalisation";
    ManagerOf(image.Get())->get_RotateAngle(&angle);
    EXPECT_DOUBLE_EQ(angle, 470) << "the angle is the manager's";
    // An edge points both ways, so directions are compared within half a turn: 470 - 2 * 180 = 110
    // degrees.
    EXPECT_NEAR(LongEdgeDirection(entity.Get()), ReducedToHalfTurn(470), 1e-9);
}

struct MirrorCase {
    const char* name;
    double x1, y1, x2, y2;
    double angleBefore;
    bool upsideDown;  // MirrorHor toggled, else MirrorVer
};

// The picture is turned by its rotate angle after it is mirrored, so the angle must follow the
// outline for the picture to stay inside it: the long edge of a 20 x 10 outline keeps pointing
// the way the rotate angle says.
TEST(ImageEntity, MirrorsThePictureWithItsOutline) {
    // Mirroring in a line at angle a takes a direction d to 2a - d, so a horizontal line makes 30
    // degrees into -30. In these cases the lines nearer the horizontal turn the picture upside
    // down, while those at 45 degrees or steeper swap left and right. Which way the line is drawn
    // does not matter.
    const MirrorCase cases[] = {
        {"nearly horizontal", 0, 0, 10, 1, 0, true},
        {"diagonal", 0, 0, 1, 1, 0, false},
        {"vertical", 3, 0, 3, 5, 0, false},
        {"horizontal, turned picture", 0, 4, 5, 4, 30, true},
        {"horizontal drawn leftwards, turned picture", 5, 4, -5, 4, 30, true},
        {"vertical, turned picture", 3, 0, 3, -5, 30, false},
        {"steep, turned picture", 0, 0, 1, 4, -75, false},
        {"shallow, turned picture", 0, 0, -4, 1, 120, true},
    };
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = MakeImage();
        const auto entity = EntityOf(image);
        const auto manager = ManagerOf(image.Get());
        entity->put_Geometry(MakeBound(0, 20, 0, 10).As<IUxGeEntity2d>().Get());
        // Rotate turns the outline and adds to the angle, so the two agree before the mirroring. A
        // case with angle 0 leaves both untouched.
        entity->Rotate(MakePoint(10, 5).Get(), c.angleBefore);
        ASSERT_EQ(entity->mirror(MakeSegment(c.x1, c.y1, c.x2, c.y2).Get()), S_OK);
        EXPECT_EQ(Flag(manager.Get(), &IImageDibManage::get_MirrorHor), c.upsideDown ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(Flag(manager.Get(), &IImageDibManage::get_MirrorVer), c.upsideDown ? VARIANT_FALSE : VARIANT_TRUE);
        double angle = 0;
        entity->get_RotateAngle(&angle);
        // Unlike Rotate, mirror brings the angle back into the range -180 to 180.
        EXPECT_GE(angle, -180);
        EXPECT_LE(angle, 180);
        // The diagonal line takes the long edge from 0 to 90 degrees; an angle of 90 or -90 would
        // both match it, since they describe the same edge.
        EXPECT_NEAR(LongEdgeDirection(entity.Get()), ReducedToHalfTurn(angle), 1e-9);

        // Mirroring again in the same line gives the entity back.
        ASSERT_EQ(entity->mirror(MakeSegment(c.x1, c.y1, c.x2, c.y2).Get()), S_OK);
        EXPECT_EQ(Flag(manager.Get(), &IImageDibManage::get_MirrorHor), VARIANT_FALSE);
        EXPECT_EQ(Flag(manager.Get(), &IImageDibManage::get_MirrorVer), VARIANT_FALSE);
        entity->get_RotateAngle(&angle);
        EXPECT_NEAR(angle, c.angleBefore, 1e-9);
    }
    const auto entity = EntityOf(MakeImage());
    // A missing line is an error, whereas Scale and Rotate pass over a missing centre with S_OK.
    // The outline stays in either case.
    EXPECT_EQ(entity->mirror(nullptr), E_POINTER);
    EXPECT_EQ(BoundOf(entity.Get()), "0 10 0 10");
}

struct HitCase {
    const char* name;
    double x, y, tol;
    bool hit;
};

// A 20 x 10 outline around (10, 5), turned about its centre.
void ExpectHits(double turn, std::initializer_list<HitCase> cases) {
    const auto entity = EntityOf(MakeImage());
    entity->put_Geometry(MakeBound(0, 20, 0, 10).As<IUxGeEntity2d>().Get());
    entity->Rotate(MakePoint(10, 5).Get(), turn);
    for (const HitCase& c : cases) {
        // 5 is neither VARIANT_TRUE nor VARIANT_FALSE, so a hit test that writes no answer fails
        // whichever one is expected.
        VARIANT_BOOL hit = 5;
        EXPECT_EQ(entity->HitTest(MakePoint(c.x, c.y).Get(), c.tol, &hit), S_OK);
        EXPECT_EQ(hit, c.hit ? VARIANT_TRUE : VARIANT_FALSE) << "turned " << turn << ": " << c.name;
    }
}

TEST(ImageEntity, HitTestsThePointTurnedBackIntoTheUprightOutline) {
    // A point exactly on the edge at x = 20 misses with tolerance 0. The tolerance widens the
    // outline: 0.4 reaches 20.4 and misses the point at 20.5, while 0.6 reaches 20.6 and hits it.
    ExpectHits(0, {{"centre", 10, 5, 0, true},
                   {"near a corner", 19.9, 9.9, 0, true},
                   {"on the edge, no tolerance", 20, 5, 0, false},
                   {"outside by 0.5, tolerance 0.4", 20.5, 5, 0.4, false},
                   {"outside by 0.5, tolerance 0.6", 20.5, 5, 0.6, true},
                   {"below", 10, -0.5, 0.4, false}});
    // Turned back by 90 degrees, (10, 14.5) becomes (19.5, 5), just inside the edge at 20. (10,
    // 15.5) becomes (20.5, 5) and hits only with a tolerance above 0.5.
    ExpectHits(90, {{"centre", 10, 5, 0, true},
                    {"near the far end", 10, 14.5, 0, true},
                    {"beyond the far end", 10, 15.5, 0, false},
                    {"beyond the far end, tolerance 1", 10, 15.5, 1, true},
                    {"where the upright outline was", 19, 5, 0, false}});
    const double c = std::cos(45 * kDegree), s = std::sin(45 * kDegree);
    // Half the length is 10 and half the height 5. A point 9 along the long axis is inside; one 7
    // along the short axis is outside by 2, which a tolerance of 2.5 covers.
    ExpectHits(45, {{"along the long axis", 10 + 9 * c, 5 + 9 * s, 0, true},
                    {"along the short axis, inside the bound but outside the outline", 10 - 7 * s, 5 + 7 * c, 0, false},
                    {"along the short axis, tolerance 2.5", 10 - 7 * s, 5 + 7 * c, 2.5, true}});

    // The centre of the bound hits however the angle was set.
    const auto image = MakeImage();
    // The default outline is centred on (5, 5), and turning the tested point about that centre
    // leaves it where it is.
    EntityOf(image)->put_RotateAngle(90);
    VARIANT_BOOL hit = VARIANT_FALSE;
    EXPECT_EQ(EntityOf(image)->HitTest(MakePoint(5, 5).Get(), 0, &hit), S_OK);
    EXPECT_EQ(hit, VARIANT_TRUE);
    // The variable still holds true from the call before, so the false below shows that the answer
    // is reset even when the point is missing.
    EXPECT_EQ(EntityOf(image)->HitTest(nullptr, 0, &hit), E_POINTER);
    EXPECT_EQ(hit, VARIANT_FALSE);
}

TEST(ImageEntity, IntersectsRectanglesThatMeetItsBound) {
    struct Case {
        double x1, x2, y1, y2;
        bool meets;
    };
    const auto entity = EntityOf(MakeImage());
    // Touching counts: the rectangle that starts at x = 10 shares just an edge with the 10 x 10
    // outline and meets it, the one at 10.5 does not. The second case encloses the outline without
    // crossing its edges.
    for (const Case& c : {Case{2, 3, 2, 3, true}, Case{-5, 15, -5, 15, true}, Case{10, 12, 4, 5, true},
                          Case{10.5, 12, 4, 5, false}, Case{-3, -1, 0, 10, false}}) {
        VARIANT_BOOL meets = 5;
        EXPECT_EQ(entity->IsIntersectRect(MakeBound(c.x1, c.x2, c.y1, c.y2).Get(), &meets), S_OK);
        EXPECT_EQ(meets, c.meets ? VARIANT_TRUE : VARIANT_FALSE) << c.x1 << " " << c.x2 << " " << c.y1 << " " << c.y2;
    }
}

TEST(ImageEntity, ExtendsOverItsArrayCopies) {
    const auto entity = EntityOf(MakeImage());
    entity->put_Geometry(MakeBound(0, 10, 0, 5).As<IUxGeEntity2d>().Get());
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(2);
    entity->put_Column(3);
    entity->put_ColumnOffset(2);
    entity->put_RowOffset(1);
    entity->put_OffsetCWRow(3);
    entity->put_OffsetCWCol(-1);
    // The two getters have the same signature, so one loop calls them through member pointers and
    // expects the same bound from both.
    for (auto get : {&IUxDbEntity::GetArrayBound, &IUxDbEntity::GetExtension}) {
        com::ComPtr<IUxGeBound2d> bound;
        ASSERT_EQ((entity.Get()->*get)(bound.Put()), S_OK);
        double x1, x2, y1, y2;
        bound->get(&x1, &x2, &y1, &y2);
        EXPECT_EQ(x1, 0);
        // Three columns 10 wide with gaps of 2 reach 3 * 10 + 2 * 2 = 34, and the sideways shift
        // of the second row by OffsetCWRow adds 3.
        EXPECT_EQ(x2, 37);
        // OffsetCWCol moves a column down by 1. With three columns the bottom is -1 and not -2, so
        // the shift does not add up from column to column.
        EXPECT_EQ(y1, -1);
        // Two rows 5 high with a gap of 1 reach 2 * 5 + 1 = 11; the unshifted first column keeps
        // the top there.
        EXPECT_EQ(y2, 11);
    }
    // GetBound stays with the single outline, so code that needs the room taken by the copies has
    // to ask for the array bound.
    EXPECT_EQ(BoundOf(entity.Get()), "0 10 0 5");
}

// --- the picture's path

TEST(ImageEntity, LoadsThePictureWhenItsPathIsSet) {
    testing_support::TempFolder folder;
    const auto image = MakeImage();
    // The file to load is saved from a picture with known pixels, so the loaded colours can be
    // checked exactly.
    SetPicture(image.Get(), kColourPicture);
    const auto file = folder / "source.bmp";
    VARIANT_BOOL written = VARIANT_FALSE;
    ManagerOf(image.Get())->SaveFile(com::Bstr::FromUtf8(file.string()), VARIANT_FALSE, 0, 0, &written);
    ASSERT_EQ(written, VARIANT_TRUE);

    const auto loaded = MakeImage();
    ASSERT_EQ(loaded->put_ImagePath(com::Bstr::FromUtf8(file.string())), S_OK);
    EXPECT_EQ(ValuesOf(loaded).path, com::Bstr::FromUtf8(file.string()).View());
    EXPECT_EQ(ColoursHeld(loaded.Get(), folder), kColourPicture.Shown());

    // A path that cannot be read is kept, and leaves the entity without a picture.
    const auto missing = folder / "missing.png";
    // The entity still holds the picture loaded above, so the zero size shows that a failed load
    // drops the old one. The result is S_OK all the same; a caller learns of the failure from the
    // manager.
    ASSERT_EQ(loaded->put_ImagePath(com::Bstr::FromUtf8(missing.string())), S_OK);
    EXPECT_EQ(ValuesOf(loaded).path, com::Bstr::FromUtf8(missing.string()).View());
    LONG width = -1, height = -1;
    ManagerOf(loaded.Get())->GetImageSize(&width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
}

// --- copies
TEST(ImageEntity, ClonesCopyEveryValueThePictureAndItsTurnAndShareTheLayer) {
    const auto original = MakeFullImage();
    // Nothing is drawn here, so the layer needs no symbols and serves only as an object to
    // recognise again.
    const com::ComPtr<IUxLayer> layer = com::MakeObject<FakeLayer>(nullptr, nullptr);
    EntityOf(original)->put_Layer(layer.Get());
    com::ComPtr<IClone> made;
    ASSERT_EQ(original.As<IClone>()->Clone(made.Put()), S_OK);
    const auto copy = made.As<IUxDbImage>();
    ASSERT_TRUE(copy);

    const auto into = MakeImage();
    ASSERT_EQ(into.As<IClone>()->Clonefrom(original.As<IClone>().Get()), S_OK);
    // Clone makes a new entity and Clonefrom overwrites an existing one; both have to end in the
    // same state, so they share the checks.
    for (const auto& [name, image] : {std::pair{"Clone", copy}, std::pair{"Clonefrom", into}}) {
        SCOPED_TRACE(name);
        // Equal records cover the values, outline, attributes and picture. The layer is not part
        // of a record and is compared separately below.
        EXPECT_EQ(RecordOf(image.Get()), RecordOf(original.Get()));
        double angle = 0;
        EntityOf(image)->get_RotateAngle(&angle);
        EXPECT_EQ(angle, 45) << "the turn is copied with the picture";
        com::ComPtr<IUxLayer> shared;
        EntityOf(image)->get_Layer(shared.Put());
        EXPECT_EQ(shared, layer);
        com::ComPtr<IUxGeEntity2d> geometry, originalGeometry;
        EntityOf(image)->get_Geometry(geometry.Put());
        EntityOf(original)->get_Geometry(originalGeometry.Put());
        // Equal content has to sit in different objects; a shared outline, list or manager would
        // let a change to the copy reach the original.
        EXPECT_NE(geometry, originalGeometry);
        com::ComPtr<IExternAttrib> attributes, originalAttributes;
        EntityOf(image)->get_UxAttribute(attributes.Put());
        EntityOf(original)->get_UxAttribute(originalAttributes.Put());
        EXPECT_NE(attributes, originalAttributes);
        EXPECT_NE(ManagerOf(image.Get()), ManagerOf(original.Get()));
    }

    // The copies are independent of the original.
    const Bytes before = RecordOf(original.Get());
    // The copy loses its picture and its outline moves, so data shared with the original would
    // show in the original's record.
    ManagerOf(copy.Get())->Clear();
    EntityOf(copy)->Move(3, 3);
    EXPECT_EQ(RecordOf(original.Get()), before);

    // Without an attribute list the copy has none.
    const auto bare = MakeImage();
    EntityOf(bare)->put_UxAttribute(nullptr);
    ASSERT_EQ(bare.As<IClone>()->Clone(made.Put()), S_OK);
    com::ComPtr<IExternAttrib> none;
    made.As<IUxDbEntity>()->get_UxAttribute(none.Put());
    EXPECT_FALSE(none);
}

TEST(ImageEntity, ClonefromASourceOfAnotherClassChangesNothing) {
    const auto image = MakeFullImage();
    const Bytes before = RecordOf(image.Get());
    const auto clone = image.As<IClone>();
    EXPECT_EQ(clone->Clonefrom(nullptr), S_OK);
    // The polyline and the attribute list also offer IClone, so the interface alone does not tell
    // an image entity from other sources. A source of the wrong class is passed over with S_OK.
    EXPECT_EQ(clone->Clonefrom(MakePolyline({{0, 0}, {1, 1}}).As<IClone>().Get()), S_OK);
    EXPECT_EQ(clone->Clonefrom(Make<IClone>(CLSID_ExternAttrib).Get()), S_OK);
    // Copying from itself must leave everything in place, which would fail if the old values were
    // cleared before the source was read.
    EXPECT_EQ(clone->Clonefrom(clone.Get()), S_OK);
    EXPECT_EQ(RecordOf(image.Get()), before);
}

}  // namespace
