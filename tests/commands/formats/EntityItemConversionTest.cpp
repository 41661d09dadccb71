/*
 * Checks the conversions between the program's entities and the items that importers work with.
 * Vertex lists become curves, and entities become curve, vertex list or image items chosen by
 * their geometry. Further tests cover the records written for an entity, the position of an array
 * cell and the naming of temporary image files. Small builders make the entities through their COM
 * interfaces, and each test converts one and looks at the item's kind before it casts to the
 * matching type.
 */
#include "commands/formats/model/EntityItemConversion.h"

#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <string>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "core/Ux.h"
#include "platform/com/Bstr.h"
#include "platform/ge/Polyline2d.h"
#include "tests/commands/base/CoreCurves.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace kestrix;
using namespace kestrix_test;

// Places the vertices on the parabola y = x * x at x = 0, 1, 2 and so on, so each has its own
// position and an end point tells which vertex it is: the sixth is (5, 25).
GeoVertexListEntity VertexList(std::vector<int16_t> kinds) {
    VertexArray vertices;
    double x = 0;
    for (int16_t kind : kinds) vertices.push_back(Vertex{x, x * x, 0, kind}), x += 1;
    return GeoVertexListEntity(std::move(vertices));
}

TEST(VertexListToCurve, RunsOfOneKindBecomeOneCurveEach) {
    // A change of kind starts a new curve: 0 0, then 1 1 1, then 0 give a polyline, a Bezier curve
    // and a polyline. The last run has a single vertex and still becomes a curve. The composite
    // runs from the first vertex to the last.
    const auto mixed = ConvertVertexListToCurve(VertexList({0, 0, 1, 1, 1, 0}));
    ASSERT_TRUE(mixed);
    const auto composite = mixed.As<IUxGeCompositeCurve2d>();
    ASSERT_TRUE(composite);
    EXPECT_EQ(Kinds(composite.Get()),
              (std::vector<UXGEOTYPE>{UxPolyline2dType, UxBezierCurve2dType, UxPolyline2dType}));
    EXPECT_EQ(Start(mixed.Get()), (kestrix_test::XY{0, 0}));
    EXPECT_EQ(End(mixed.Get()), (kestrix_test::XY{5, 25}));

    // The kind of the first vertex does not open a run of its own. The list 1 0 0 0 gives one
    // plain polyline with its four points, not a composite.
    const auto straight = ConvertVertexListToCurve(VertexList({1, 0, 0, 0}));
    ASSERT_TRUE(straight);
    EXPECT_EQ(Kind(straight.Get()), UxPolyline2dType);
    EXPECT_EQ(PolylinePoints(straight.Get()).size(), 4u);

    // One vertex spans nothing, so the result is empty rather than a degenerate curve.
    EXPECT_FALSE(ConvertVertexListToCurve(VertexList({0})));
}

// Builds a graphics entity around the geometry and sets its direction flag once the technics data
// has been initialised. VARIANT_TRUE is -1 and not 1, hence the explicit choice instead of passing
// the bool on.
com::ComPtr<IUxDbEntity> GraphicsWith(IUxGeEntity2d* geometry, bool alongLine = true) {
    auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
    entity->put_Geometry(geometry);
    const auto technics = entity.As<ITechnicsProp>();
    technics->InitTechnicsData();
    technics->put_OutPrintDir(alongLine ? VARIANT_TRUE : VARIANT_FALSE);
    return entity;
}

// The entity's own flag is on in both rounds. The counterclockwise arc keeps it as 1 and the
// clockwise one turns it into 0, so the item's flag depends on the arc's sense as well as on the
// entity.
TEST(ItemFromEntity, ClockwiseArcsInvertTheDirectionFlag) {
    for (const bool clockwise : {false, true}) {
        const auto entity = GraphicsWith(Arc({0, 0}, 2, 0, 1.5, clockwise).Get());
        const auto item = CreateImportItemFromEntity(entity.Get(), 0.1);
        ASSERT_TRUE(item);
        ASSERT_EQ(item->itemKind, kGeoCurveItem);
        EXPECT_EQ(static_cast<GeoCurveEntity&>(*item).alongLine, clockwise ? 0 : 1);
        EXPECT_FALSE(item->BoundsUnset());
    }
}

TEST(ItemFromEntity, ByKindOfGeometry) {
    // A Bezier curve comes back as its four control points in a vertex list, the first of kind 0
    // and the last of kind 1.
    const auto bezier =
        CreateImportItemFromEntity(GraphicsWith(Bezier({{0, 0}, {1, 1}, {2, 1}, {3, 0}}).Get()).Get(), 0.1);
    ASSERT_TRUE(bezier);
    ASSERT_EQ(bezier->itemKind, kGeoVertexListItem);
    const auto& vertices = static_cast<GeoVertexListEntity&>(*bezier).vertices;
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0].kind, 0);
    EXPECT_EQ(vertices[3].kind, 1);

    // The square runs clockwise and has its flag off, and the item's flag is 0 too: unlike an arc,
    // a polyline does not invert it. Only a nonzero area is asked for, so the sign of the area is
    // left open.
    const auto square = Polyline({{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}});
    const auto curve = CreateImportItemFromEntity(GraphicsWith(square.Get(), false).Get(), 0.1);
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->itemKind, kGeoCurveItem);
    EXPECT_EQ(static_cast<GeoCurveEntity&>(*curve).alongLine, 0);
    EXPECT_NE(curve->enclosedArea, 0.0);

    // A point has no item kind of its own. It becomes a curve item whose polyline holds that
    // single point.
    const auto point = CreateImportItemFromEntity(GraphicsWith(Point({3, 4}).As<IUxGeEntity2d>().Get()).Get(), 0.1);
    ASSERT_TRUE(point);
    ASSERT_EQ(point->itemKind, kGeoCurveItem);
    const auto& onePoint = static_cast<GeoCurveEntity&>(*point);
    ASSERT_EQ(onePoint.geoCurve->type(), ge::EntityId::kPolyline2d);
    EXPECT_EQ(static_cast<const ge::Polyline2d&>(*onePoint.geoCurve).points().size(), 1u);
    EXPECT_EQ(onePoint.alongLine, 1);

    // A null entity and a group both give an empty result, so callers have to test the item before
    // they use it.
    EXPECT_FALSE(CreateImportItemFromEntity(nullptr, 0.1));
    EXPECT_FALSE(CreateImportItemFromEntity(Make<IUxDbEntity>(CLSID_UxDbGroup).Get(), 0.1));
}

TEST(ItemFromEntity, AMachineEngraveEntityGivesOneItemPerPathGeometryOrItsOwn) {
    const auto entity = com::MakeObject<UxDbMachineEngrave>();
    entity->put_Geometry(Polyline({{0, 0}, {0, 2}, {2, 2}, {2, 0}, {0, 0}}).As<IUxGeEntity2d>().Get());
    GeoEntityList items;
    // The path set is still empty here, so the entity's own square supplies the one item.
    ConvertMachineEngraveToGeoEntities(items, entity.Get(), 0.1);
    EXPECT_EQ(items.size(), 1u);
    com::ComPtr<IDispatch> path;
    entity->GetTechnicGeometrySet(path.Put());
    // The set handed out is the entity's own and not a copy, so what is added here counts in the
    // next conversion.
    path.As<ISet>()->Add(Line({1, -1}, {1, 0}).Get());
    path.As<ISet>()->Add(Polyline({{1, 0}, {2, 0}, {2, 2}}).Get());
    GeoEntityList pathItems;
    ConvertMachineEngraveToGeoEntities(pathItems, entity.Get(), 0.1);
    // Two path geometries give two items. The square is no longer among them, or there would be
    // three.
    EXPECT_EQ(pathItems.size(), 2u);
    FreeGeoEntityList(items);
    FreeGeoEntityList(pathItems);
}

TEST(ItemRecords, NonArrayEntityGetsSingleCellRecords) {
    const auto entity = GraphicsWith(Line({0, 0}, {1, 1}).Get());
    auto attributes = Make<IExternAttrib>(CLSID_ExternAttrib);
    attributes->SetAttrib(com::Bstr::FromUtf8("Power").Get(), com::Bstr::FromUtf8("55").Get());
    entity->put_UxAttribute(attributes.Get());
    // A row offset is set although the entity is no array. It is still written to the records,
    // beside one row and one column.
    entity->put_RowOffset(2.5);
    GeoCurveEntity item;
    EXPECT_EQ(EntityRecordWriter(entity.Get(), item, 17), 1);
    ASSERT_EQ(item.GetParamCount(), 8);
    std::string group, key, value;
    // The order of the records is pinned along with their text. The id 17 is the last argument of
    // the call, the attribute name "Power" is written in capitals, and distances have five
    // decimals.
    const std::vector<std::array<std::string, 3>> expected{{"MACHINE_DATA", "GEO_OID", "17"},
                                                           {"MACHINE_DATA", "POWER", "55"},
                                                           {"GROUPATT", "GROUP_ROWS", "1"},
                                                           {"GROUPATT", "GROUP_COLUMNS", "1"},
                                                           {"GROUPATT", "GROUP_ROWSPACE", "2.50000"},
                                                           {"GROUPATT", "GROUP_COLUMNSPACE", "0.00000"},
                                                           {"GROUPATT", "GROUP_ROWCWSPACE", "0.00000"},
                                                           {"GROUPATT", "GROUP_COLUMNCWSPACE", "0.00000"}};
    for (int k = 0; k < 8; ++k) {
        item.GetParamAt(k, group, key, value);
        EXPECT_EQ((std::array<std::string, 3>{group, key, value}), expected[k]) << k;
    }
}

TEST(GroupCells, OddRowsAndColumnsShift) {
    // Two rows and three columns. Cell (1, 2) lies at x = 2 * (10 + 1) + 0.5 = 22.5, where the 0.5
    // is the shift of the odd row, and at y = 1 * (5 + 1) = 6. Cell (0, 0) has no shift and falls
    // on the base point.
    ArrayLayout layout{2, 3, 10, 5, 1, 1, 0.5, 0};
    const ge::Point2d cell = ArrayCellPosition(layout, 1, 2, 0, 0);
    EXPECT_DOUBLE_EQ(cell.x, 22.5);
    EXPECT_DOUBLE_EQ(cell.y, 6);
    const ge::Point2d based = ArrayCellPosition(layout, 0, 0, 3, 4);
    EXPECT_DOUBLE_EQ(based.x, 3);
    EXPECT_DOUBLE_EQ(based.y, 4);
}

// An image entity of a 4 x 2 picture on the box (0, 4) x (0, 2), turned by 90° about its centre
// as the rotate tool turns it: the outline turns with the picture, to (1, 3) x (-1, 3).
com::ComPtr<IUxDbEntity> TurnedImage(const std::string& file) {
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    EXPECT_TRUE(picture.save(QString::fromStdString(file), "BMP"));
    auto entity = Make<IUxDbEntity>(CLSID_UxDbImage);
    auto bound = Make<IUxGeBound2d>(CLSID_UxGeBound2d);
    // The order is both x limits and then both y limits, not corner by corner; Box4 follows the
    // same order.
    bound->set(0, 4, 0, 2);
    entity->put_Geometry(bound.As<IUxGeEntity2d>().Get());
    const auto image = entity.As<IUxDbImage>();
    image->put_ImagePath(com::Bstr::FromUtf8(file).Get());
    auto centre = Make<IUxGePoint2d>(CLSID_UxGePoint2d);
    centre->put_X(2);
    centre->put_Y(1);
    // The centre (2, 1) stays and the half sizes 2 and 1 change places: x runs over 2 - 1 to 2 + 1
    // and y over 1 - 2 to 1 + 2.
    entity->Rotate(centre.Get(), 90);  // degrees, as the tools pass them
    return entity;
}

struct Box4 {
    double x1, x2, y1, y2;
};
Box4 GeometryBox(IUxDbEntity* entity) {
    com::ComPtr<IUxGeEntity2d> geometry;
    entity->get_Geometry(geometry.Put());
    com::ComPtr<IUxGeBound2d> bound;
    geometry->boundBlock(bound.Put());
    Box4 b{};
    bound->get(&b.x1, &b.x2, &b.y1, &b.y2);
    return b;
}

// The item takes the box the view draws the turned picture into, the turned outline's; it was
// turned once more by the picture's angle, which put a picture turned by 90° into the unturned box.
TEST(ItemFromEntity, TurnedImageTakesTheTurnedOutlinesBoxAndLeavesTheEntityAlone) {
    testing_support::TempFolder folder;
    const auto entity = TurnedImage((folder / "pic.bmp").string());
    const auto item = CreateImportItemFromEntity(entity.Get(), 0.1);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->itemKind, kGeoImageItem);
    EXPECT_NEAR(item->xMin, 1, 1e-9);
    EXPECT_NEAR(item->xMax, 3, 1e-9);
    EXPECT_NEAR(item->yMin, -1, 1e-9);
    EXPECT_NEAR(item->yMax, 3, 1e-9);
    // Reads the entity's box again after the conversion. A conversion that turned the entity's own
    // geometry would change the drawing it was taken from.
    const Box4 after = GeometryBox(entity.Get());
    EXPECT_NEAR(after.x1, 1, 1e-9);
    EXPECT_NEAR(after.x2, 3, 1e-9);
    EXPECT_NEAR(after.y1, -1, 1e-9);
    EXPECT_NEAR(after.y2, 3, 1e-9);
}

TEST(TempImages, NeverOverwriteAFileThere) {
    testing_support::TempFolder folder;
    const std::string source = (folder / "drawing.uxp").string();
    std::set<std::string> made;
    // Source and number are the same in each call, so three different names show that a name
    // already given out is not used again. The plain name, with the number right after _TempImage,
    // is among them.
    for (int k = 0; k < 3; ++k) made.insert(CreateTempImageFile(source, 2));
    EXPECT_EQ(made.size(), 3u);
    EXPECT_TRUE(made.count((folder / "drawing_TempImage2.bmp").string()));
    // A folder that does not exist gives an empty string, which callers must take as failure and
    // not as a path.
    EXPECT_EQ(CreateTempImageFile((folder / "missing" / "x.uxp").string(), 0), "");
}

}  // namespace
