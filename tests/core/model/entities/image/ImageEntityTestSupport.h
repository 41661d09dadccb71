/*
 * Builds image entities, loads them with small known pictures and turns their state into plain
 * values, strings and points that tests can compare. A Picture goes in through SetPicture, which
 * makes a DIB, drops its header and hands the rows to the manager; ColoursHeld brings it back by
 * way of a bitmap file, ready to be set against Picture::Shown. Scalar properties travel together
 * in EntityValues, with kDefaults as the reference set. The geometry helpers build on
 * OutlinePoints and fold directions into a half turn, so that an edge compares equal whichever end
 * it starts from.
 */
#pragma once
// Helpers for the image entity's tests: entities and pictures made by class identifier from
// libUx.so, their values read back, outlines measured, and a layer that hands out two symbols.
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "tests/core/model/entities/FakeLayer.h"
#include "tests/core/model/entities/image/DibTestSupport.h"
#include "tests/core/model/view/ViewTestSupport.h"
#include "tests/support/TempFolder.h"

namespace image_entity_test {

using namespace view_test;
using core_test::Bytes;
using entity_test::FakeLayer;
using Colours = std::vector<std::uint32_t>;

// One degree in radians: multiplying turns degrees into radians, dividing does the reverse, so (pi
// / 2) / kDegree is 90.
inline constexpr double kDegree = std::numbers::pi / 180.0;

inline com::ComPtr<IUxDbImage> MakeImage() { return Make<IUxDbImage>(CLSID_UxDbImage); }
inline com::ComPtr<IUxDbEntity> EntityOf(const com::ComPtr<IUxDbImage>& image) { return image.As<IUxDbEntity>(); }
// Uses EXPECT because a function that returns a value cannot hold an ASSERT; after a failure the
// caller still receives whatever the pointer holds.
inline com::ComPtr<IImageDibManage> ManagerOf(IUxDbImage* image) {
    com::ComPtr<IImageDibManage> manager;
    EXPECT_EQ(image->GetDibManage(manager.Put()), S_OK);
    return manager;
}

// --- pictures

// A picture given by its raw pixel values row by row from the top: 0xRRGGBB for 24 bits, a grey
// level for 8 bits, 0 (black) or 1 (white) for 1 bit, as the manager builds them from rows.
struct Picture {
    const char* name;
    int width, height, bits;
    Colours pixels;
    // The colours the picture shows, 0xRRGGBB row by row from the top.
    Colours Shown() const {
        Colours shown;
        // Repeats a grey level in all three channels: 100 is 0x64, and 0x64 * 0x010101 gives
        // 0x646464. For 1 bit, any non-zero value shows as white.
        for (std::uint32_t v : pixels) shown.push_back(bits == 24 ? v : bits == 8 ? v * 0x010101u : v ? 0xFFFFFFu : 0);
        return shown;
    }
};

inline const Picture kColourPicture{"24 bits", 3, 2, 24, {0xFF0000, 0x00FF00, 0x0000FF, 0x646464, 0xFFFFFF, 0x808000}};
// No width here fills a DIB row exactly, so row padding is exercised at each depth: 9 bytes of
// colour pad to 12, 5 grey bytes to 8, and 9 single bits take 2 bytes that pad to 4. The first
// entry is copied from kColourPicture, which must stay defined above.
inline const Picture kPictures[] = {
    kColourPicture,
    {"8 bits", 5, 3, 8, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 255}},
    {"1 bit", 9, 2, 1, {1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
};

inline com::Variant ByteArray(const Bytes& bytes) {
    com::Variant value;
    value.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    value.vt = VT_ARRAY | VT_UI1;
    void* data = nullptr;
    SafeArrayAccessData(value.parray, &data);
    // The array has one dimension and its elements lie together, so one copy between access and
    // unaccess fills it.
    std::memcpy(data, bytes.data(), bytes.size());
    SafeArrayUnaccessData(value.parray);
    return value;
}

// Returns void because ASSERT requires it; a failure leaves this helper only, and the calling test
// runs on unless it checks for it.
inline void SetPicture(IUxDbImage* image, const Picture& picture) {
    const Bytes dib = dib_test::MakeDib(picture.width, picture.height, picture.bits, picture.pixels);
    // Cuts off the 40-byte info header. No palette is passed to MakeDib, and what follows the
    // header is handed over as the rows, while size and depth go as separate arguments.
    const Bytes rows(dib.begin() + 40, dib.end());
    ASSERT_EQ(ManagerOf(image)->ConstructDib(picture.width, picture.height, static_cast<SHORT>(picture.bits),
                                             ByteArray(rows)),
              S_OK);
}

// The unprocessed picture the manager holds, as the colours it shows.
inline Colours ColoursHeld(IUxDbImage* image, const testing_support::TempFolder& folder) {
    const auto file = folder / "held.bmp";
    VARIANT_BOOL written = VARIANT_FALSE;
    EXPECT_EQ(ManagerOf(image)->SaveFile(com::Bstr::FromUtf8(file.string()), VARIANT_FALSE, 0, 0, &written), S_OK);
    // Success of the call and success of writing are reported apart. If nothing was written the
    // result is empty, which cannot equal the colours of a picture that has pixels.
    if (!written) return {};
    const Bytes bytes = dib_test::ReadBytes(file);
    // A bitmap file starts with a 14-byte file header; the packed DIB that ColoursOf reads comes
    // after it.
    return dib_test::ColoursOf(Bytes(bytes.begin() + 14, bytes.end()));
}

// --- the entity's values

struct EntityValues {
    UXDBTYPE type;
    short alignPosition;
    VARIANT_BOOL lockScale, output, isArray, fill, outEdge, doubleDirect;
    LONG rows, columns, fillMode;
    double rotateAngle, rowOffset, columnOffset, fillAngle, fillGap, offsetCWRow, offsetCWCol;
    std::u16string path;
    // Compares member by member, the doubles exactly and without tolerance.
    friend bool operator==(const EntityValues&, const EntityValues&) = default;
};

inline EntityValues ValuesOf(const com::ComPtr<IUxDbImage>& image) {
    const auto entity = EntityOf(image);
    // Zeroed first because the getters' results are not checked: one that leaves its argument
    // untouched yields zero instead of an indeterminate value.
    EntityValues v{};
    entity->get_type(&v.type);
    entity->get_AlignPosition(&v.alignPosition);
    entity->get_LockScale(&v.lockScale);
    entity->get_Output(&v.output);
    entity->get_IsArray(&v.isArray);
    entity->get_bFill(&v.fill);
    entity->get_OutEdge(&v.outEdge);
    image->get_DoubleDirect(&v.doubleDirect);
    entity->get_Row(&v.rows);
    entity->get_Column(&v.columns);
    entity->get_FillMode(&v.fillMode);
    entity->get_RotateAngle(&v.rotateAngle);
    entity->get_RowOffset(&v.rowOffset);
    entity->get_ColumnOffset(&v.columnOffset);
    entity->get_FillAngle(&v.fillAngle);
    entity->get_FillGap(&v.fillGap);
    entity->get_OffsetCWRow(&v.offsetCWRow);
    entity->get_OffsetCWCol(&v.offsetCWCol);
    com::Bstr path;
    image->get_ImagePath(path.Out());
    v.path = std::u16string(path.View());
    return v;
}

// Filled by position, so the order must follow the members of EntityValues. The flags read
// lockScale and output on, isArray and fill off, outEdge and doubleDirect on; of the seven doubles
// only fillGap is not zero.
inline const EntityValues kDefaults{UxDbImageType,
                                    3,
                                    VARIANT_TRUE,
                                    VARIANT_TRUE,
                                    VARIANT_FALSE,
                                    VARIANT_FALSE,
                                    VARIANT_TRUE,
                                    VARIANT_TRUE,
                                    1,
                                    1,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    1.0,
                                    0,
                                    0,
                                    u""};

// An entity with every value set away from its default, a picture and an attribute list.
inline com::ComPtr<IUxDbImage> MakeFullImage(const Picture& picture = kColourPicture) {
    auto image = MakeImage();
    SetPicture(image.Get(), picture);
    const auto entity = EntityOf(image);
    const auto manager = ManagerOf(image.Get());
    // The settings made through the manager have no place in EntityValues, so ValuesOf does not
    // show them; a test has to read them from the manager, the flags for instance with Flag.
    manager->put_bReverseColor(VARIANT_TRUE);
    manager->put_MirrorHor(VARIANT_TRUE);
    manager->put_Bright(20);
    manager->put_Contrast(-10);
    manager->put_ImageType(1);
    manager->put_DPI(300);
    manager->put_DitherMode(3);
    entity->put_RotateAngle(45);
    image->put_DoubleDirect(VARIANT_FALSE);
    entity->put_Output(VARIANT_FALSE);
    entity->put_AlignPosition(5);
    entity->put_LockScale(VARIANT_FALSE);
    entity->put_bFill(VARIANT_TRUE);
    entity->put_FillMode(7);
    entity->put_IsArray(VARIANT_TRUE);
    entity->put_Row(2);
    entity->put_Column(3);
    entity->put_ColumnOffset(1.5);
    entity->put_RowOffset(2.5);
    entity->put_FillAngle(30);
    entity->put_FillGap(0.2);
    entity->put_OutEdge(VARIANT_FALSE);
    entity->put_OffsetCWRow(4);
    entity->put_OffsetCWCol(-1);
    com::ComPtr<IExternAttrib> attributes;
    entity->get_UxAttribute(attributes.Put());
    // The attribute is set on the list the entity hands out, and the list is not put back
    // afterwards.
    attributes->SetAttrib(com::Bstr(u"SPEED"), com::Bstr(u"300"));
    entity->put_Geometry(MakeBound(-2, 18, 1, 11).As<IUxGeEntity2d>().Get());
    return image;
}

// --- geometry

inline std::vector<Xy> OutlinePoints(IUxDbEntity* entity) {
    com::ComPtr<IUxGeEntity2d> geometry;
    entity->get_Geometry(geometry.Put());
    const auto polyline = geometry.As<IUxGePolyline2d>();
    std::vector<Xy> points;
    LONG count = 0;
    // A geometry that is not a polyline, or one that cannot count its fit points, gives an empty
    // list and no test failure.
    if (!polyline || FAILED(polyline->numFitPoints(&count))) return points;
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IUxGePoint2d> point;
        polyline->fitPointAt(i, point.Put());
        Xy xy{};
        point->get(&xy.x, &xy.y);
        points.push_back(xy);
    }
    return points;
}

inline std::string Describe(const std::vector<Xy>& points) {
    std::string text;
    for (const Xy& p : points) text += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return text;
}

// Gives the bound as "x1 x2 y1 y2", for example "-2 18 1 11". Six significant digits hide rounding
// noise, so 0.30000000000000004 prints as 0.3. A call that succeeds without a bound gives "none".
inline std::string BoundOf(IUxDbEntity* entity) {
    com::ComPtr<IUxGeBound2d> bound;
    EXPECT_EQ(entity->GetBound(bound.Put()), S_OK);
    if (!bound) return "none";
    double x1, x2, y1, y2;
    bound->get(&x1, &x2, &y1, &y2);
    char text[128];
    std::snprintf(text, sizeof text, "%.6g %.6g %.6g %.6g", x1, x2, y1, y2);
    return text;
}

// The direction of the outline's longer edge in degrees, reduced into [0, 180).
inline double LongEdgeDirection(IUxDbEntity* entity) {
    // The first three points are read without a check, so the entity must have a polyline outline
    // of at least three fit points.
    const auto p = OutlinePoints(entity);
    const auto length = [](Xy a, Xy b) { return std::hypot(b.x - a.x, b.y - a.y); };
    // Two neighbouring edges are enough for a rectangle, whose opposite edges are equal. With
    // equal lengths the second edge is taken.
    const bool firstLonger = length(p[0], p[1]) > length(p[1], p[2]);
    const Xy a = firstLonger ? p[0] : p[1], b = firstLonger ? p[1] : p[2];
    // atan2 may be negative and fmod keeps the sign, so a full turn is added first: -135 becomes
    // 225 and then 45.
    const double direction = std::fmod(std::atan2(b.y - a.y, b.x - a.x) / kDegree + 360.0, 180.0);
    // An edge a hair below horizontal would come out just under 180; it is snapped to 0 so that it
    // matches a level edge.
    return direction > 180.0 - 1e-9 ? 0.0 : direction;
}

inline double ReducedToHalfTurn(double degrees) {
    // The inner fmod leaves a value between -180 and 180, and the added half turn makes it
    // positive before the outer one: -30 gives 150, 225 gives 45. The snap to 0 below matches
    // LongEdgeDirection, so the two results can be compared.
    const double reduced = std::fmod(std::fmod(degrees, 180.0) + 180.0, 180.0);
    return reduced > 180.0 - 1e-9 ? 0.0 : reduced;
}

// Takes the getter as a member pointer, so one helper serves each VARIANT_BOOL property of the
// manager. The call's result is ignored and the value starts at 0, that is VARIANT_FALSE.
inline VARIANT_BOOL Flag(IImageDibManage* manager, HRESULT (IImageDibManage::*get)(VARIANT_BOOL*)) {
    VARIANT_BOOL value = 0;
    (manager->*get)(&value);
    return value;
}

}  // namespace image_entity_test
