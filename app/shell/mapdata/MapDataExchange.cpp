/*
 * Prepares a new drawing's layers and origin marker in the core, and later finds, moves or clears
 * things in it. SetUpNewMap builds the standard layers and the locked system layer, on which it
 * places the marker point. FindLogicalOrigin and SetLogicalOrigin find that point again by layer
 * type and code, not by a kept ID, so nothing is remembered here between calls. The marker search
 * and the clearing of machining paths share one walk over the drawing order, VisitDrawnEntities.
 * MapNameFromProject works on text alone and needs no drawing.
 */
#include "app/shell/mapdata/MapDataExchange.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/shell/program/ProgramSettings.h"
#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "core/interfaces/ViewInterfaces.h"
#include "shell/settings/NumberText.h"

namespace shell {}

namespace orvane {

using namespace ::shell;

// The core calls follow the interface wrappers' convention that the command library spells out.
using kestrix::Call;
using kestrix::CreateCoreObject;
using kestrix::QueryCore;

namespace {

// One row of the standard colours. The value is 0x00BBGGRR, so 0x0000FF at code 30 is red and
// 0xFF0000 at code 20 is blue.
struct LayerColor {
    int16_t code;
    gdi::COLORREF color;
};

// Searched by code, so the order of rows does not matter. The row for code 0 answers look-ups
// only: SetUpNewMap starts at layer 10.
constexpr LayerColor kLayerColors[] = {
    {0, 0xC0C0C0},   {10, 0x000000},  {20, 0xFF0000},  {30, 0x0000FF},  {40, 0x00FF00},
    {50, 0xC080FF},  {60, 0x00FFFF},  {70, 0xFFFF00},  {80, 0x356699},  {90, 0x008000},
    {100, 0xC08080}, {110, 0x800080}, {120, 0xC08000}, {130, 0x0080FF}, {140, 0xFDD995},
    {150, 0x808080}, {160, 0x7F0000}, {170, 0x007F7F}, {180, 0x8000FF}, {190, 0x808000},
    {200, 0x0FFF87}, {210, 0x33CCCC}, {220, 0x990099}, {230, 0xFF99CC}, {240, 0xFF9999},
};
constexpr gdi::COLORREF kOtherLayerColor = 0x800000;

// The system layer's marker colour (blue) and the point size of every standard layer.
constexpr gdi::COLORREF kLogicalOriginColor = 0xFF0000;
constexpr double kLayerPointSize = 3.0;

// 3 × 255²: no colour lies this far from another, so a layer at that distance is never chosen.
constexpr long kFarthestColorDistance = 195075;

com::ComPtr<IUxMap> MapOf(IZvApplication* application) {
    com::ComPtr<IUxMap> map;
    Call(application, &IZvApplication::GetMap, map.Put());
    return map;
}

com::ComPtr<IUxSymbol> SymbolOf(IUxLayer* layer) {
    com::ComPtr<IUxSymbol> symbol;
    Call(layer, &IUxLayer::get_Symbol, symbol.Put());
    return symbol;
}

// A feature of the standard layers is that line and point share one colour; FindNearestColorLayer
// and ClearTechnicGeometry later compare the line colour.
com::ComPtr<IUxLayer> MakeLayer(LONG code, gdi::COLORREF color) {
    auto layer = CreateCoreObject<IUxLayer>(CLSID_UxLayer);
    Call(layer, &IUxLayer::put_LayerCode, code);
    const auto symbol = SymbolOf(layer.Get());
    Call(symbol, &IUxSymbol::put_LineColor, color);
    Call(symbol, &IUxSymbol::put_PointColor, color);
    Call(symbol, &IUxSymbol::put_PointSize, kLayerPointSize);
    return layer;
}

// Type and code together are what FindLogicalOriginPoint looks for; changing either here without
// changing it there would make the marker unfindable.
com::ComPtr<IUxLayer> MakeLogicalOriginLayer() {
    auto layer = CreateCoreObject<IUxLayer>(CLSID_UxLayer);
    Call(layer, &IUxLayer::put_LayerType, UxSystemLayer);
    const auto symbol = SymbolOf(layer.Get());
    Call(symbol, &IUxSymbol::put_PointColor, kLogicalOriginColor);
    Call(layer, &IUxLayer::put_Select, VARIANT_FALSE);
    Call(symbol, &IUxSymbol::put_RasterMode, SymR2_COPYPEN);
    Call(symbol, &IUxSymbol::put_PointSize, kLayerPointSize);
    Call(layer, &IUxLayer::put_Lock, VARIANT_TRUE);
    Call(layer, &IUxLayer::put_LayerCode, LONG{kLogicalOriginLayerCode});
    return layer;
}

// A coordinate of the stored logical origin. An infinity or NaN ("1e999", "nan") is no position
// on any table, and a marker there would be written back as such at the next shut-down.
double StoredOriginCoordinate(std::string_view key) {
    // A missing entry reads as "0", so a machine without a stored origin gets its marker at the
    // table's zero.
    const double value = ParseDouble(ReadProfileString("MachineControl", key, "0"));
    return std::isfinite(value) ? value : 0.0;
}

// Builds the marker from the inside out: the point, then the entity that carries it as geometry
// and names its layer, and last the entry in the map's shape table.
void AddLogicalOriginMarker(IUxMap* map, IUxLayer* systemLayer) {
    auto point = CreateCoreObject<IUxGePoint2d>(CLSID_UxGePoint2d);
    Call(point, &IUxGePoint2d::set, StoredOriginCoordinate("LogicOrgPositionX"),
         StoredOriginCoordinate("LogicOrgPositionY"));
    auto entity = CreateCoreObject<IUxDbEntity>(CLSID_UxDbGraphics);
    Call(entity, &IUxDbEntity::put_Geometry, QueryCore<IUxGeEntity2d>(point).Get());
    Call(entity, &IUxDbEntity::put_Layer, systemLayer);
    com::ComPtr<IUxDbObjectTable> shapes;
    Call(map, &IUxMap::get_ShapeTable, shapes.Put());
    LONG id = -1;
    Call(shapes, &IUxDbObjectTable::Add, entity.Get(), &id);
}

// What a visit receives. The layer is never null there, and its type has already been read from
// the core.
struct DrawnEntity {
    com::ComPtr<IUxDbEntity> entity;
    com::ComPtr<IUxLayer> layer;
    UxLayerType layerType = UxUnkownLayer;
};

// Calls `visit` with each entity of the drawing order that has a layer, until it answers true.
// IDs without an entity and entities without a layer are passed over.
template <class Visit>
void VisitDrawnEntities(IZvApplication* application, Visit&& visit) {
    const auto map = MapOf(application);
    com::ComPtr<ISysObjectTable> system;
    com::ComPtr<IUxDbObjectTable> shapes;
    Call(map, &IUxMap::get_SystemTable, system.Put());
    Call(map, &IUxMap::get_ShapeTable, shapes.Put());
    // The system table supplies the IDs in drawing order and the shape table turns each into its
    // entity. The count is taken once, before the loop, so a visit must not add or remove
    // entities.
    LONG count = 0;
    Call(system, &ISysObjectTable::get_Count, &count);
    for (LONG index = 0; index < count; ++index) {
        LONG id = -1;
        Call(system, &ISysObjectTable::GetID, index, &id);
        // Declared inside the loop so that each entity starts with empty pointers and an unknown
        // layer type, with nothing left from the one before.
        DrawnEntity drawn;
        Call(shapes, &IUxDbObjectTable::FindObject, id, drawn.entity.Put());
        if (!drawn.entity) continue;
        Call(drawn.entity, &IUxDbEntity::get_Layer, drawn.layer.Put());
        if (!drawn.layer) continue;
        Call(drawn.layer, &IUxLayer::get_LayerType, &drawn.layerType);
        if (visit(drawn)) return;
    }
}

// The entity's geometry as the interface I. Null when the entity has no geometry or the geometry
// is of another kind, so callers test the result.
template <class I>
com::ComPtr<I> GeometryAs(IUxDbEntity* entity) {
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    return geometry ? geometry.As<I>() : nullptr;
}

// The marker's point: the geometry of the first entity, in drawing order, on a system layer with
// code -100 whose geometry is a point.
com::ComPtr<IUxGePoint2d> FindLogicalOriginPoint(IZvApplication* application) {
    com::ComPtr<IUxGePoint2d> point;
    VisitDrawnEntities(application, [&](const DrawnEntity& drawn) {
        if (drawn.layerType != UxSystemLayer) return false;
        LONG code = 0;
        Call(drawn.layer, &IUxLayer::get_LayerCode, &code);
        if (code != kLogicalOriginLayerCode) return false;
        // An entity on the marker's layer that is not a point leaves this null, and the null
        // answer lets the walk go on to the next entity.
        point = GeometryAs<IUxGePoint2d>(drawn.entity.Get());
        return static_cast<bool>(point);
    });
    return point;
}

// Squared distance over red, green and blue. The square drops the sign of each difference, and no
// root is taken because only the order of distances matters. 0x0000F0 against 0x0000FF gives 15² =
// 225.
long ColorDistance(gdi::COLORREF a, gdi::COLORREF b) {
    const auto square = [](int d) { return long{d} * d; };
    return square(gdi::GetRValue(a) - gdi::GetRValue(b)) + square(gdi::GetGValue(a) - gdi::GetGValue(b)) +
           square(gdi::GetBValue(a) - gdi::GetBValue(b));
}

}  // namespace

// Only exact codes match: 30 gives 0x0000FF, while 25 falls between two rows and gives 0x800000.
gdi::COLORREF LayerColorByCode(int16_t code) {
    const auto* row = std::find_if(std::begin(kLayerColors), std::end(kLayerColors),
                                   [code](const LayerColor& entry) { return entry.code == code; });
    return row != std::end(kLayerColors) ? row->color : kOtherLayerColor;
}

void SetUpNewMap(IZvApplication* application) {
    const auto map = MapOf(application);
    VARIANT_BOOL renewed = VARIANT_FALSE;
    Call(map, &IUxMap::NewDocument, &renewed);
    com::ComPtr<ILayerObjectTable> layers;
    Call(map, &IUxMap::get_LayerTable, layers.Put());
    // Both ends are included: 10 to 240 in steps of 10 makes 24 layers.
    for (int32_t code = kFirstLayerCode; code <= kLastLayerCode; code += kLayerCodeStep) {
        const auto layer = MakeLayer(code, LayerColorByCode(static_cast<int16_t>(code)));
        Call(layers, &ILayerObjectTable::Add, layer.Get());
    }
    // The current layer is looked up by code in the table, so it can only be set after the loop
    // has added layer 10.
    com::ComPtr<IUxLayer> current;
    Call(layers, &ILayerObjectTable::FindLayerByCode, LONG{kFirstLayerCode}, current.Put());
    Call(map, &IUxMap::put_CurrentLayer, current.Get());

    const auto systemLayer = MakeLogicalOriginLayer();
    Call(layers, &ILayerObjectTable::Add, systemLayer.Get());
    AddLogicalOriginMarker(map.Get(), systemLayer.Get());

    com::ComPtr<IUxView> view;
    com::ComPtr<IBackGround> background;
    Call(application, &IZvApplication::GetActiveView, view.Put());
    Call(view, &IUxView::GetBackGround, background.Put());
    Call(background, &IBackGround::SetOrignPosition, 0.0, 0.0);
}

int FindLogicalOrigin(IZvApplication* application, double* x, double* y) {
    const auto point = FindLogicalOriginPoint(application);
    if (!point) return 0;
    // Both coordinates are read into locals first: if the second call raises, the caller's outputs
    // are still untouched.
    double foundX = 0, foundY = 0;
    Call(point, &IUxGePoint2d::get_X, &foundX);
    Call(point, &IUxGePoint2d::get_Y, &foundY);
    *x = foundX;
    *y = foundY;
    return 1;
}

int SetLogicalOrigin(IZvApplication* application, double x, double y) {
    const auto point = FindLogicalOriginPoint(application);
    if (!point) return 0;
    Call(point, &IUxGePoint2d::put_X, x);
    Call(point, &IUxGePoint2d::put_Y, y);
    return 1;
}

com::ComPtr<IUxLayer> FindNearestColorLayer(IUxMap* map, gdi::COLORREF color) {
    com::ComPtr<ILayerObjectTable> layers;
    Call(map, &IUxMap::get_LayerTable, layers.Put());
    LONG count = 0;
    Call(layers, &ILayerObjectTable::GetCount, &count);
    com::ComPtr<IUxLayer> nearest;
    long best = kFarthestColorDistance;
    for (LONG index = 0; index < count; ++index) {
        com::ComPtr<IUxLayer> layer;
        Call(layers, &ILayerObjectTable::GetLayer, index, layer.Put());
        UxLayerType type = UxUnkownLayer;
        Call(layer, &IUxLayer::get_LayerType, &type);
        // System layers are passed over, so the origin marker's layer is never offered as a match,
        // however near its colour.
        if (type != UxFeatureLayer) continue;
        OLE_COLOR lineColor = 0;
        Call(SymbolOf(layer.Get()), &IUxSymbol::get_LineColor, &lineColor);
        const long distance = ColorDistance(lineColor, color);
        // Strictly nearer, so of two layers at the same distance the earlier one in the table
        // stays. With the standard layers, 0x0000F0 first takes layer 10 at 240² = 57600, then
        // layer 30 at 225, which nothing later beats.
        if (distance < best) {
            best = distance;
            nearest = std::move(layer);
        }
    }
    return nearest;
}

int ClearTechnicGeometry(IZvApplication* application, gdi::COLORREF color) {
    int cleared = 0;
    VisitDrawnEntities(application, [&](const DrawnEntity& drawn) {
        if (drawn.layerType != UxFeatureLayer) return false;
        OLE_COLOR lineColor = 0;
        Call(SymbolOf(drawn.layer.Get()), &IUxSymbol::get_LineColor, &lineColor);
        // The colour must match exactly here, unlike in FindNearestColorLayer: a near shade is
        // left alone.
        if (lineColor != color) return false;
        const auto machining = drawn.entity.As<IUxDbMachineEngrave>();
        // Both conditions are needed: an entity that offers no machining interface has no paths to
        // empty, and one whose geometry is not a curve keeps its paths.
        if (!machining || !GeometryAs<IUxGeCurve2d>(drawn.entity.Get())) return false;
        com::ComPtr<IDispatch> paths;
        Call(machining, &IUxDbMachineEngrave::GetTechnicGeometrySet, paths.Put());
        Call(QueryCore<ISet>(paths), &ISet::RemoveAll);
        cleared = 1;
        // False even after a clearing, since true would end the walk at the first match and leave
        // the other entities' paths in place.
        return false;
    });
    return cleared;
}

// "C:\jobs\part.uxp" has its last separator at 7, so the name starts at 8 and the result is
// "C:\jobs\PART.MAP". A name with another ending is only upper-cased: "part.dxf" gives "PART.DXF".
std::string MapNameFromProject(std::string_view projectPath) {
    const size_t separator = projectPath.find_last_of("/\\");
    const size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
    std::string name(projectPath.substr(nameStart));
    // Letters outside ASCII keep their case, as the Windows code page's upper-casing left them.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    constexpr std::string_view kProjectExtension = ".UXP";
    // The name is already upper-cased, so one comparison covers any case of the ending. The length
    // test comes first because the subtraction would wrap around for a shorter name.
    if (name.size() >= kProjectExtension.size() &&
        name.compare(name.size() - kProjectExtension.size(), kProjectExtension.size(), kProjectExtension) == 0) {
        name.replace(name.size() - kProjectExtension.size(), kProjectExtension.size(), ".MAP");
    }
    return std::string(projectPath.substr(0, nameStart)) + name;
}

}  // namespace orvane
