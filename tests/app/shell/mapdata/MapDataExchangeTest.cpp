/*
 * Checks how a new drawing gets its layers and its logical origin, how that origin is found and
 * moved, how a colour is matched to a layer, how machining paths are cleared by colour, and how a
 * project path becomes a map name. The drawing tests share a fixture that creates a live
 * application object and works on the map it hands out. Most of them run SetUpNewMap first,
 * because the standard layers and the origin marker come from it; the others build a few layers by
 * hand to control order, type and colour. The marker is an ordinary point entity on the system
 * layer with code -100, so finding it is a search through layers and shapes.
 */
#include "app/shell/mapdata/MapDataExchange.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/shell/program/ProgramSettings.h"
#include "commands/machining/UxDbMachineEngrave.h"
#include "core/Ux.h"
#include "tests/commands/base/ProbeEntity.h"
#include "tests/core/CoreTestSupport.h"

namespace {

using core_test::Make;
using orvane::LayerColorByCode;

class MapData : public testing::Test {
protected:
    void SetUp() override {
        app_ = Make<IZvApplication>(CLSID_ZvApplication);
        ASSERT_TRUE(app_);
        app_->GetMap(map_.Put());
        ASSERT_TRUE(map_);
    }
    // Runs while app_ and map_ still hold their references; the members are released only after
    // this returns.
    void TearDown() override {
        VARIANT_BOOL done = VARIANT_FALSE;
        app_->ExitInstance(&done);
    }

    com::ComPtr<ILayerObjectTable> Layers() {
        com::ComPtr<ILayerObjectTable> layers;
        map_->get_LayerTable(layers.Put());
        return layers;
    }
    // Codes come back in table order, so comparing the vector checks the order of the layers as
    // well as which ones exist.
    std::vector<LONG> LayerCodes() {
        const auto layers = Layers();
        LONG count = 0;
        layers->GetCount(&count);
        std::vector<LONG> codes;
        for (LONG index = 0; index < count; ++index) {
            com::ComPtr<IUxLayer> layer;
            layers->GetLayer(index, layer.Put());
            LONG code = 0;
            layer->get_LayerCode(&code);
            codes.push_back(code);
        }
        return codes;
    }
    // The pointer starts empty and stays so unless the table puts a layer into it, so callers test
    // it where the layer may be absent.
    com::ComPtr<IUxLayer> Layer(LONG code) {
        com::ComPtr<IUxLayer> layer;
        Layers()->FindLayerByCode(code, layer.Put());
        return layer;
    }
    com::ComPtr<IUxSymbol> Symbol(IUxLayer* layer) {
        com::ComPtr<IUxSymbol> symbol;
        layer->get_Symbol(symbol.Put());
        return symbol;
    }
    // An entity on the layer with the geometry, added to the drawing.
    void AddEntity(IUxLayer* layer, IUxGeEntity2d* geometry) {
        auto entity = Make<IUxDbEntity>(CLSID_UxDbGraphics);
        entity->put_Geometry(geometry);
        Place(entity.Get(), layer);
    }
    // The layer is set before the entity enters the shape table. A failed ASSERT here returns from
    // this helper only; the calling test runs on with the failure recorded.
    void Place(IUxDbEntity* entity, IUxLayer* layer) {
        entity->put_Layer(layer);
        com::ComPtr<IUxDbObjectTable> shapes;
        map_->get_ShapeTable(shapes.Put());
        LONG id = -1;
        ASSERT_EQ(shapes->Add(entity, &id), S_OK);
    }
    com::ComPtr<IUxLayer> AddSystemLayer(LONG code) {
        auto layer = Make<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerType(UxSystemLayer);
        layer->put_LayerCode(code);
        Layers()->Add(layer.Get());
        return layer;
    }
    static com::ComPtr<IUxGeEntity2d> Point(double x, double y) {
        return core_test::MakePoint(x, y).As<IUxGeEntity2d>();
    }

    // Declared before map_, so it is destroyed after it: the map reference goes first, then the
    // application.
    com::ComPtr<IZvApplication> app_;
    com::ComPtr<IUxMap> map_;
};

// Colours are COLORREF values with blue in the high byte: 0x356699 is red 0x99, green 0x66, blue
// 0x35. Code 15 lies between two standard codes and is not rounded to either; like 250 and -100 it
// falls through to 0x800000.
TEST(LayerColorByCode, GivesTheStandardColoursAndDarkBlueOtherwise) {
    const struct {
        int16_t code;
        gdi::COLORREF color;
    } cases[] = {{0, 0xC0C0C0},   {10, 0x000000},  {20, 0xFF0000},  {80, 0x356699}, {140, 0xFDD995},
                 {200, 0x0FFF87}, {240, 0xFF9999}, {250, 0x800000}, {15, 0x800000}, {-100, 0x800000}};
    for (const auto& c : cases) EXPECT_EQ(LayerColorByCode(c.code), c.color) << c.code;
}

TEST_F(MapData, NewMapHasTheStandardLayersThenTheSystemLayer) {
    orvane::SetUpNewMap(app_.Get());
    std::vector<LONG> expected;
    // Gives the 24 codes 10, 20, ... 240; with -100 appended the table must hold exactly 25
    // layers.
    for (LONG code = 10; code <= 240; code += 10) expected.push_back(code);
    expected.push_back(-100);
    EXPECT_EQ(LayerCodes(), expected);

    com::ComPtr<IUxLayer> current;
    map_->get_CurrentLayer(current.Put());
    // Compares object pointers, so the current layer must be the very object the table returns for
    // code 10, not an equal copy.
    EXPECT_EQ(current.Get(), Layer(10).Get());

    const auto layer130 = Symbol(Layer(130).Get());
    // Starting values differ from the expected ones, so a getter that writes nothing fails the
    // test. 0x0080FF is red 255, green 128, blue 0.
    OLE_COLOR line = 0, point = 0;
    double size = 0;
    layer130->get_LineColor(&line);
    layer130->get_PointColor(&point);
    layer130->get_PointSize(&size);
    EXPECT_EQ(line, 0x0080FFu);
    EXPECT_EQ(point, 0x0080FFu);
    EXPECT_EQ(size, 3.0);
}

TEST_F(MapData, NewMapSystemLayerIsLockedUnselectableAndBlue) {
    orvane::SetUpNewMap(app_.Get());
    const auto system = Layer(-100);
    ASSERT_TRUE(system);
    UxLayerType type = UxUnkownLayer;
    // Both flags start at the opposite of what is expected, so an unwritten result cannot pass.
    VARIANT_BOOL select = VARIANT_TRUE, locked = VARIANT_FALSE;
    system->get_LayerType(&type);
    system->get_Select(&select);
    system->get_Lock(&locked);
    EXPECT_EQ(type, UxSystemLayer);
    EXPECT_FALSE(select);
    EXPECT_TRUE(locked);
    const auto symbol = Symbol(system.Get());
    OLE_COLOR color = 0;
    SymbolRasterOpCode mode = SymR2_BLACK;
    double size = 0;
    symbol->get_PointColor(&color);
    symbol->get_RasterMode(&mode);
    symbol->get_PointSize(&size);
    EXPECT_EQ(color, 0xFF0000u);
    EXPECT_EQ(mode, SymR2_COPYPEN);
    EXPECT_EQ(size, 3.0);
}

TEST_F(MapData, NewMapPlacesTheOriginFromTheSettingsAndResetsTheTable) {
    struct Case {
        const char* x;
        const char* y;
        double expectedX, expectedY;
    };
    // Text that is no number, and a number no table can hold, read as 0.
    const Case cases[] = {{"12.5", "-7.25", 12.5, -7.25}, {"abc", "3", 0, 3}, {"1e999", "nan", 0, 0}};
    com::ComPtr<IUxView> view;
    com::ComPtr<IBackGround> background;
    app_->GetActiveView(view.Put());
    view->GetBackGround(background.Put());
    // The same map is set up again for each case. The search takes the first marker point, so
    // reading (0, 3) in the second case instead of (12.5, -7.25) shows that the earlier marker
    // does not stay in front. That case also shows the coordinates are read separately: a bad x
    // leaves y at 3.
    for (const Case& c : cases) {
        orvane::WriteProfileString("MachineControl", "LogicOrgPositionX", c.x);
        orvane::WriteProfileString("MachineControl", "LogicOrgPositionY", c.y);
        // Moves the table origin away from zero first; otherwise the zeros read below would not
        // prove a reset.
        background->SetOrignPosition(5, 6);
        orvane::SetUpNewMap(app_.Get());
        double x = -1, y = -1;
        ASSERT_EQ(orvane::FindLogicalOrigin(app_.Get(), &x, &y), 1) << c.x;
        EXPECT_EQ(x, c.expectedX) << c.x;
        EXPECT_EQ(y, c.expectedY) << c.y;
        double ox = -1, oy = -1;
        background->GetOrignPosition(&ox, &oy);
        EXPECT_EQ(ox, 0);
        EXPECT_EQ(oy, 0);
    }
}

TEST_F(MapData, NewMapWritesMissingOriginKeysBackWithZero) {
    orvane::SetUpNewMap(app_.Get());
    // The default "none" would come back if the key were absent, so "0" can only have been written
    // by the set-up.
    EXPECT_EQ(orvane::ReadProfileString("MachineControl", "LogicOrgPositionX", "none"), "0");
    EXPECT_EQ(orvane::ReadProfileString("MachineControl", "LogicOrgPositionY", "none"), "0");
    double x = -1, y = -1;
    EXPECT_EQ(orvane::FindLogicalOrigin(app_.Get(), &x, &y), 1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST_F(MapData, SetLogicalOriginMovesTheMarker) {
    orvane::SetUpNewMap(app_.Get());
    EXPECT_EQ(orvane::SetLogicalOrigin(app_.Get(), 40.5, -3), 1);
    double x = 0, y = 0;
    ASSERT_EQ(orvane::FindLogicalOrigin(app_.Get(), &x, &y), 1);
    EXPECT_EQ(x, 40.5);
    EXPECT_EQ(y, -3);
}

TEST_F(MapData, WithoutAMarkerNothingIsFoundOrSet) {
    // An empty drawing, and one whose only -100 entity is no point.
    double x = 7, y = 8;
    EXPECT_EQ(orvane::FindLogicalOrigin(app_.Get(), &x, &y), 0);
    const auto system = AddSystemLayer(-100);
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(0, 0, 1, 1);
    AddEntity(system.Get(), line.As<IUxGeEntity2d>().Get());
    EXPECT_EQ(orvane::FindLogicalOrigin(app_.Get(), &x, &y), 0);
    // Setting the origin only moves a marker that exists. With none it returns 0 and creates
    // nothing.
    EXPECT_EQ(orvane::SetLogicalOrigin(app_.Get(), 1, 2), 0);
    // A failed search leaves the caller's variables as they were, so 7 and 8 survive both
    // attempts.
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
}

TEST_F(MapData, TheMarkerIsTheFirstPointOnASystemLayerMinus100) {
    // A point on another system layer and one on a feature layer come first and are passed over.
    AddEntity(AddSystemLayer(-200).Get(), Point(1, 1).Get());
    // This layer has the right code but is never given the system type. Code and type must both
    // match, or the point (2, 2) would be taken for the marker.
    auto feature = Make<IUxLayer>(CLSID_UxLayer);
    feature->put_LayerCode(-100);
    Layers()->Add(feature.Get());
    AddEntity(feature.Get(), Point(2, 2).Get());
    const auto system = AddSystemLayer(-100);
    AddEntity(system.Get(), Point(3, 3).Get());
    AddEntity(system.Get(), Point(4, 4).Get());
    double x = 0, y = 0;
    ASSERT_EQ(orvane::FindLogicalOrigin(app_.Get(), &x, &y), 1);
    // Both (3, 3) and (4, 4) qualify; the one added to the shapes first wins.
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 3);
}

struct NearestCase {
    gdi::COLORREF color;
    LONG code;
};

// Adds the parameter interface alone, because MapData already derives from testing::Test and
// testing::TestWithParam would bring in that base a second time.
class NearestLayer : public MapData, public testing::WithParamInterface<NearestCase> {};

TEST_P(NearestLayer, OfTheStandardLayers) {
    orvane::SetUpNewMap(app_.Get());
    // Distance is the sum of the squared channel differences. For white against layer 140 that is
    // 106² + 38² + 2² = 11236 + 1444 + 4 = 12684.
    const auto layer = orvane::FindNearestColorLayer(map_.Get(), GetParam().color);
    ASSERT_TRUE(layer);
    LONG code = 0;
    layer->get_LayerCode(&code);
    EXPECT_EQ(code, GetParam().code);
}

// White lies 12684 from layer 140's (149, 217, 253); a near-red is nearest layer 30's red; blue
// itself is layer 20's, not the blue system layer's, which holds no drawing.
INSTANTIATE_TEST_SUITE_P(MapData, NearestLayer,
                         testing::Values(NearestCase{0x000000, 10}, NearestCase{0xFFFFFF, 140},
                                         NearestCase{0x0000F0, 30}, NearestCase{0xFF0000, 20}));

TEST_F(MapData, NearestLayerKeepsTheEarlierOfTwoAndNeverTakesTheFarthest) {
    const auto add = [&](LONG code, OLE_COLOR color, UxLayerType type) {
        auto layer = Make<IUxLayer>(CLSID_UxLayer);
        layer->put_LayerCode(code);
        layer->put_LayerType(type);
        Symbol(layer.Get())->put_LineColor(color);
        Layers()->Add(layer.Get());
    };
    add(1, 0x000000, UxFeatureLayer);
    // Black and white are as far apart as two colours can be, 3 × 255² = 195075. A layer has to be
    // nearer than that to be chosen, so the result is null although a feature layer exists.
    EXPECT_FALSE(orvane::FindNearestColorLayer(map_.Get(), 0xFFFFFF));
    add(2, 0x101010, UxSystemLayer);
    add(3, 0x202020, UxFeatureLayer);
    add(4, 0x202020, UxFeatureLayer);
    // Layers 3 and 4 each differ by 1 in every channel, a distance of 3, while black is at 3 × 31²
    // = 2883. A later layer must be strictly nearer to replace the one held, so the tie stays with
    // layer 3.
    const auto layer = orvane::FindNearestColorLayer(map_.Get(), 0x1F1F1F);
    ASSERT_TRUE(layer);
    LONG code = 0;
    layer->get_LayerCode(&code);
    EXPECT_EQ(code, 3);
}

TEST_F(MapData, ClearTechnicGeometryEmptiesThePathsOfMachiningCurvesOfTheColour) {
    orvane::SetUpNewMap(app_.Get());
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(0, 0, 10, 0);
    const auto curve = line.As<IUxGeEntity2d>();
    struct Placed {
        com::ComPtr<kestrix_test::EngraveProbe> probe;
        LONG pathsLeft;
    };
    // Each probe starts with two paths, the count still expected where nothing is cleared. The
    // returned record keeps a reference, so the probe can be inspected after the call.
    const auto place = [&](LONG layerCode, IUxGeEntity2d* geometry, LONG pathsLeft) {
        auto probe = com::MakeObject<kestrix_test::EngraveProbe>(2);
        probe->put_Geometry(geometry);
        Place(probe->DefaultInterface(), Layer(layerCode).Get());
        return Placed{probe, pathsLeft};
    };
    // Black is layer 10's line colour; layer 20 is blue; a point is no curve.
    const Placed placed[] = {place(10, curve.Get(), 0), place(20, curve.Get(), 2), place(10, Point(1, 1).Get(), 2),
                             place(10, curve.Get(), 0)};
    // Two entities match, yet the result is 1: it tells that something was cleared, not how many.
    EXPECT_EQ(orvane::ClearTechnicGeometry(app_.Get(), 0x000000), 1);
    for (const Placed& p : placed) {
        com::ComPtr<IDispatch> paths;
        p.probe->GetTechnicGeometrySet(paths.Put());
        LONG count = -1;
        paths.As<ISet>()->get_Count(&count);
        EXPECT_EQ(count, p.pathsLeft);
    }
    // The curves lie on the black and the blue layer only, so green matches none and the result is
    // 0.
    EXPECT_EQ(orvane::ClearTechnicGeometry(app_.Get(), 0x00FF00), 0);
}

TEST_F(MapData, ClearTechnicGeometryEmptiesTheMachineEngraveEntitysPath) {
    orvane::SetUpNewMap(app_.Get());
    auto line = Make<IUxGeLineSeg2d>(CLSID_UxGeLineSeg2d);
    line->set(0, 0, 10, 0);
    const auto entity = com::MakeObject<kestrix::UxDbMachineEngrave>();
    entity->put_Geometry(line.As<IUxGeEntity2d>().Get());
    // The set is fetched before the clearing and counted through the same pointer afterwards. The
    // entity must therefore empty its set in place; swapping in a new one would leave the count
    // here at 1.
    com::ComPtr<IDispatch> paths;
    entity->GetTechnicGeometrySet(paths.Put());
    paths.As<ISet>()->Add(line.Get());
    Place(entity.Get(), Layer(10).Get());
    EXPECT_EQ(orvane::ClearTechnicGeometry(app_.Get(), 0x000000), 1);
    LONG count = -1;
    paths.As<ISet>()->get_Count(&count);
    EXPECT_EQ(count, 0);
}

// Only the part after the last slash or backslash changes, so a folder named x.uxp.d keeps its
// case. A final .uxp in any case becomes .MAP; another ending is merely upper-cased, and in
// a.uxp.bak the inner .uxp does not count. A path that ends in a separator has no file name and
// comes back as it was.
TEST(MapNameFromProject, UpperCasesTheFileNameAndMakesItsProjectExtensionMap) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/w/Jobs/a.uxp", "/w/Jobs/A.MAP"},
        {"/w/x.uxp.d/b.uxp", "/w/x.uxp.d/B.MAP"},
        {"/w/jobs/Part.UxP", "/w/jobs/PART.MAP"},
        {"/w/jobs/part.dxf", "/w/jobs/PART.DXF"},
        {"/w/jobs/a.uxp.bak", "/w/jobs/A.UXP.BAK"},
        {"C:\\W\\a.uxp", "C:\\W\\A.MAP"},
        {"a.uxp", "A.MAP"},
        {"/w/jobs/", "/w/jobs/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(orvane::MapNameFromProject(c.path), c.name) << c.path;
}

}  // namespace
