/*
 * Turns core entities into import items, and vertex lists back into core curves.
 * CreateImportItemFromEntity converts a single entity; bare geometry from a set is first wrapped
 * by GraphicsOf in a fresh graphics entity so that it can take the same route.
 * ConvertGroupToGeoEntities gathers its members' items, each laid out over its member's own array,
 * into one cell, and AppendAtArrayCells then repeats that cell over the group's array. Null items
 * can pass between the converters and are dropped when cells are laid out. Nothing is remembered
 * between calls, though CreateTempImageFile leaves files on disk.
 */
#include "commands/formats/model/EntityItemConversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "commands/base/geometry/CoreGeometryAccess.h"
#include "commands/base/geometry/CurveConversions.h"
#include "commands/base/library/CoreCalls.h"
#include "commands/base/library/KestrixModule.h"
#include "commands/base/library/MachineEngraveInterface.h"
#include "commands/formats/model/BarcodeInterface.h"
#include "commands/formats/model/MarkTextInterface.h"
#include "core/base/DrawingCopies.h"
#include "core/interfaces/ArcInterfaces.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/CollectionInterfaces.h"
#include "core/interfaces/ExternAttribInterface.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/ObjectContracts.h"
#include "core/interfaces/TextEntityInterface.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"
#include "platform/ge/Polyline2d.h"

namespace kestrix {

namespace {

// An array past the bound of copies: its counts (%1 x %2) and the bound (%3).
constexpr int kArrayPastTheBoundText = 1759;

// A run of vertices of one kind, which begins with the last vertex of the run before it.
com::ComPtr<IUxGeCurve2d> RunToCurve(const PathVertices& vertices, size_t first, size_t last, int16_t kind) {
    // Both ends are inclusive, so a straight run from 0 to 1 adds two points and makes one
    // segment. For kind 1 the vertices are added in order as the points of the Bezier chain.
    if (kind == 0) {
        auto polyline = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
        for (size_t k = first; k <= last; ++k) Call(polyline, &IUxGePolyline2d::Add, vertices[k].x, vertices[k].y);
        return As<IUxGeCurve2d>(polyline.Get());
    }
    if (kind == 1) {
        auto chain = CreateCoreObject<IUxGeBezier>(CLSID_UxGeBezier);
        for (size_t k = first; k <= last; ++k) Call(chain, &IUxGeBezier::Add, vertices[k].x, vertices[k].y);
        return As<IUxGeCurve2d>(chain.Get());
    }
    // A run of another kind has no curve; ConvertVertexListToCurve leaves it out and keeps the
    // other runs.
    return nullptr;
}

ge::Point2d CoordinatesOrigin(IUxGePoint2d* point) { return Coordinates(point); }

struct Box {
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

Box BoxOf(IUxGeBound2d* bound) {
    Box b;
    Call(bound, &IUxGeBound2d::get, &b.xMin, &b.xMax, &b.yMin, &b.yMax);
    return b;
}

// The signed area the core gives the geometry; 0 for one that is no curve.
double CoreCurveArea(IUxGeEntity2d* geometry) {
    const auto curve = com::ComPtr<IUxGeEntity2d>(geometry).As<IUxGeCurve2d>();
    if (!curve) return 0.0;
    double area = 0.0;
    VARIANT_BOOL valid = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::area, &area, &valid);
    return area;
}

// The start point and direction flag from the entity's technics properties.
void ReadMachiningStart(IUxDbEntity* entity, IUxGeCurve2d* curve, MachiningStart& start) {
    const auto technics = QueryCore<ITechnicsProp>(com::ComPtr<IUxDbEntity>(entity));
    double param = 0.0;
    Call(technics, &ITechnicsProp::get_ImportPointParam, &param);
    com::ComPtr<IUxGePoint2d> point;
    // Called directly and not through Call, so a failure here raises nothing: without a point the
    // start keeps the values it already had.
    curve->GetPointByParam(param, point.Put());
    if (!point) return;
    const ge::Point2d p = CoordinatesOrigin(point.Get());
    start.importPointX = p.x;
    start.importPointY = p.y;
    VARIANT_BOOL along = VARIANT_FALSE;
    Call(technics, &ITechnicsProp::get_OutPrintDir, &along);
    start.alongLine = along != VARIANT_FALSE ? 1 : 0;
    VARIANT_BOOL closed = VARIANT_FALSE;
    Call(curve, &IUxGeCurve2d::isClosed, nullptr, &closed);
    // An open curve counts as having a start in every case. A closed one does so only when its
    // parameter is not 0: a closed contour with parameter 0 gives false, with parameter 0.25 true.
    start.startSet = closed == VARIANT_FALSE || param != 0.0;
}

// Only circular and elliptical arcs are asked for their sense; every other kind answers false and
// keeps its direction flag.
bool IsClockwiseArc(IUxGeEntity2d* geometry, UXGEOTYPE kind) {
    VARIANT_BOOL clockwise = VARIANT_FALSE;
    if (kind == UxCircArc2dType)
        Call(As<IUxGeCircArc2d>(geometry), &IUxGeCircArc2d::get_isClockWise, &clockwise);
    else if (kind == UxEllipArc2dType)
        Call(As<IUxGeEllipArc2d>(geometry), &IUxGeEllipArc2d::get_isClockWise, &clockwise);
    return clockwise != VARIANT_FALSE;
}

// The fallback for a curve that CoreCurveToAcGe cannot convert directly: the core breaks it into
// points by `step`, and the polyline through them is converted instead. Null when the core hands
// out no points.
std::unique_ptr<ge::Curve2d> DensifiedPolyline(IUxGeCurve2d* curve, double step) {
    com::ComPtr<IUxGePoint2dArray> points;
    Call(curve, &IUxGeCurve2d::Densify, step, VARIANT_TRUE, points.Put());
    if (!points) return nullptr;
    auto polyline = CreateCoreObject<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    Call(polyline, &IUxGePolyline2d::setWithPointArray, points.Get());
    return CoreCurveToAcGe(As<IUxGeEntity2d>(polyline.Get()));
}

// Picks the item class by the kind of geometry: a Bezier chain becomes a vertex list, other curves
// a curve item, a point a curve item of one vertex, and the rest null. `entity` is needed only for
// its technics properties, which give the machining start.
std::unique_ptr<GeoEntity> ItemOfGeometry(IUxDbEntity* entity, IUxGeEntity2d* geometry, double step) {
    const UXGEOTYPE kind = KindOf(geometry);
    if (kind == UxBezierCurve2dType) {
        const auto chain = As<IUxGeBezier>(geometry);
        // The first vertex gets kind 0 and the others kind 1. Four points thus carry the kinds 0,
        // 1, 1, 1, which ConvertVertexListToCurve reads back as one Bezier run over vertices 0 to
        // 3, as it takes the first run's kind from vertex 1.
        auto item = std::make_unique<GeoVertexListEntity>();
        for (const ge::Point2d& p : BezierPoints(chain.Get()))
            item->vertices.push_back(Vertex{p.x, p.y, 0.0, static_cast<int16_t>(item->vertices.empty() ? 0 : 1)});
        ReadMachiningStart(entity, As<IUxGeCurve2d>(geometry).Get(), *item);
        return item;
    }
    // This relies on the order of the UXGEOTYPE values: a kind inserted between these two would be
    // treated as a curve and must offer IUxGeCurve2d.
    if (kind >= UxLine2dType && kind <= UxCompositeCurve2dType) {
        const auto curve = As<IUxGeCurve2d>(geometry);
        auto converted = CoreCurveToAcGe(com::ComPtr<IUxGeEntity2d>(geometry));
        if (!converted) converted = DensifiedPolyline(curve.Get(), step);
        auto item = std::make_unique<GeoCurveEntity>(std::move(converted));
        ReadMachiningStart(entity, curve.Get(), *item);
        // Must follow ReadMachiningStart, because it inverts the flag stored there: a clockwise
        // arc whose print direction is on was given 1 and ends with 0.
        if (IsClockwiseArc(geometry, kind)) item->alongLine = item->alongLine ? 0 : 1;
        return item;
    }
    if (kind == UxPointEnt2dType) {
        const ge::Point2d p = Coordinates(As<IUxGePoint2d>(geometry).Get());
        // A point has no length to start along, so it is held as a polyline of one vertex with a
        // fixed direction flag, and the technics properties are not read.
        auto item = std::make_unique<GeoCurveEntity>(std::make_unique<ge::Polyline2d>(std::vector<ge::Point2d>{p}));
        item->alongLine = 1;
        return item;
    }
    return nullptr;
}

// The item converter takes entities and reads their technics properties, which bare geometry does
// not have. The new entity supplies both, with its technics data initialised here and not taken
// from the entity the geometry came from.
com::ComPtr<IUxDbEntity> GraphicsOf(IUxGeEntity2d* geometry) {
    auto graphics = CreateCoreObject<IUxDbEntity>(CLSID_UxDbGraphics);
    Call(graphics, &IUxDbEntity::put_Geometry, geometry);
    Call(QueryCore<ITechnicsProp>(graphics), &ITechnicsProp::InitTechnicsData);
    return graphics;
}

// Null both for an empty place in the set and for an object that is not geometry, so callers can
// skip either with one test.
com::ComPtr<IUxGeEntity2d> GeometryAt(ISet* set, LONG index) {
    com::ComPtr<IUnknown> entry;
    Call(set, &ISet::GetAt, index, entry.Put());
    return entry ? entry.As<IUxGeEntity2d>() : nullptr;
}

void AddRecord(GeoEntity& item, const char* key, const std::string& value) { item.SetParam("GROUPATT", key, value); }

// Writes a fixed five decimals, so 2.5 becomes "2.50000" and 0 becomes "0.00000".
std::string Fixed5(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.5f", value);
    return text;
}

}  // namespace

com::ComPtr<IUxGeCurve2d> ConvertVertexListToCurve(const GeoVertexListEntity& item) {
    const PathVertices& vertices = item.vertices;
    // One vertex makes no segment, and the line below reads vertices[1], so shorter lists have to
    // leave here.
    if (vertices.size() < 2) return nullptr;
    std::vector<com::ComPtr<IUxGeCurve2d>> runs;
    size_t runStart = 0;
    int16_t runKind = vertices[1].kind;
    // The loop runs one step past the last vertex so that the final run is closed by the same code
    // as the others. With the kinds 0, 0, 1, 1, 1 the change at k = 2 closes the straight run 0 to
    // 1, and k = 5 closes the Bezier run 1 to 4.
    for (size_t k = 2; k <= vertices.size(); ++k) {
        // The size test has to come first: at k == size there is no vertex to read.
        if (k < vertices.size() && vertices[k].kind == runKind) continue;
        if (auto curve = RunToCurve(vertices, runStart, k - 1, runKind)) runs.push_back(std::move(curve));
        if (k == vertices.size()) break;
        // The next run starts at the vertex that ended this one, which keeps the curves joined.
        // Starting at k would lose the segment between the two.
        runStart = k - 1;
        runKind = vertices[k].kind;
    }
    if (runs.empty()) return nullptr;
    if (runs.size() == 1) return runs.front();
    auto composite = CreateCoreObject<IUxGeCompositeCurve2d>(CLSID_UxGeCompositeCurve2d);
    for (const auto& run : runs) AddMember(composite.Get(), run.Get());
    NormalizeComposite(composite.Get());
    return As<IUxGeCurve2d>(composite.Get());
}

// A null entity is answered with false.
bool IsBarcode(IUxDbEntity* entity) {
    const com::ComPtr<IUxDbEntity> held(entity);
    return entity && (held.As<IUxDbBarCode>() || held.As<IUxDb2DBarCode>());
}

std::unique_ptr<GeoEntity> CreateImportItemFromEntity(IUxDbEntity* entity, double step) {
    if (!entity) return nullptr;
    const bool machineEngrave = static_cast<bool>(com::ComPtr<IUxDbEntity>(entity).As<IUxDbMachineEngrave>());
    UXDBTYPE type{};
    Call(entity, &IUxDbEntity::get_type, &type);
    // Text has no item of its own: callers turn it into outline curves first and convert each of
    // those.
    if (type == UxDbTextType) return nullptr;

    std::unique_ptr<GeoEntity> item;
    if (type == UxDbImageType) {
        com::Bstr path;
        Call(QueryCore<IUxDbImage>(com::ComPtr<IUxDbEntity>(entity)), &IUxDbImage::get_ImagePath, path.Out());
        // The outline turns with the picture (UxDbImage::Rotate), and the view draws the turned
        // picture into the outline's bound: the saved picture is engraved into the same box.
        com::ComPtr<IUxGeBound2d> bound;
        Call(entity, &IUxDbEntity::GetBound, bound.Put());
        // The item starts with the path stored in the entity. Callers that save the picture to a
        // new file set imageFile afterwards.
        item = std::make_unique<GeoImageEntity>(path.Utf8());
        if (bound) {
            const Box box = BoxOf(bound.Get());
            item->SetBounds(box.xMin, box.xMax, box.yMin, box.yMax);
        }
        return item;
    }
    // A machine-engrave entity is converted by its geometry even when its type code is a different
    // one.
    if (type == UxDbGeometryType || machineEngrave) {
        com::ComPtr<IUxGeEntity2d> geometry;
        Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
        if (!geometry) return nullptr;
        item = ItemOfGeometry(entity, geometry.Get(), step);
        if (!item) return nullptr;
        // Taken from the core geometry and not from the item, so a curve that had to be densified
        // still has the area of the exact curve.
        item->enclosedArea = CoreCurveArea(geometry.Get());
    } else if (type == UxDbGroupType) {
        // Groups yield many items and go through ConvertGroupToGeoEntities.
        return nullptr;
    } else {
        // The item gets a clone because items are changed later: AppendAtArrayCells switches off
        // the array flag of the entity an item holds, which on the original would alter the
        // drawing.
        com::ComPtr<IClone> copy;
        Call(QueryCore<IClone>(com::ComPtr<IUxDbEntity>(entity)), &IClone::Clone, copy.Put());
        item = std::make_unique<GeoObjectEntity>(QueryCore<IUxDbEntity>(copy));
    }
    // Reached by geometry and object items alike; the picture branch has set its bounds and
    // returned. Without a bound the item keeps the bounds it was made with.
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxDbEntity::GetBound, bound.Put());
    if (bound) {
        const Box box = BoxOf(bound.Get());
        item->SetBounds(box.xMin, box.xMax, box.yMin, box.yMax);
    }
    return item;
}

void ConvertMachineEngraveToGeoEntities(GeoEntityList& items, IUxDbEntity* entity, double step) {
    com::ComPtr<IUxGeEntity2d> geometry;
    Call(entity, &IUxDbEntity::get_Geometry, geometry.Put());
    // An entity without geometry yields nothing at all; its technics set is not even asked for.
    if (!geometry) return;
    com::ComPtr<IDispatch> setObject;
    Call(QueryCore<IUxDbMachineEngrave>(com::ComPtr<IUxDbEntity>(entity)), &IUxDbMachineEngrave::GetTechnicGeometrySet,
         setObject.Put());
    // A missing set, or an object that is no ISet, leaves the count at 0 and so takes the same way
    // as an empty set: the entity's own contour becomes the single item.
    const auto set = setObject ? setObject.As<ISet>() : nullptr;
    LONG count = 0;
    if (set) Call(set, &ISet::get_Count, &count);
    if (count == 0) {
        items.push_back(CreateImportItemFromEntity(entity, step));
        return;
    }
    // The paths hold the lead lines around the contour, so they are open: the contour lends them
    // its area, which nesting sorts by, and they keep the entry their leads were made for.
    const double contourArea = CoreCurveArea(geometry.Get());
    for (LONG k = 0; k < count; ++k) {
        const auto member = GeometryAt(set.Get(), k);
        if (!member) continue;
        // The temporary graphics entity lives until the end of this statement, long enough for the
        // conversion. Its pointer must not be kept beyond it.
        auto item = CreateImportItemFromEntity(GraphicsOf(member.Get()).Get(), step);
        // The cast fails for a null item and for item classes without a machining start; these are
        // appended without the lead mark and keep the area they have.
        if (auto* start = dynamic_cast<MachiningStart*>(item.get())) {
            start->leadPath = true;
            // Replaces the area that the converter has just computed from the path itself.
            item->enclosedArea = contourArea;
        }
        items.push_back(std::move(item));
    }
}

void ConvertCurveSetToGeoEntities(GeoEntityList& items, ISet* curves, double step) {
    LONG count = 0;
    // A null set counts as empty, so a text or barcode without outlines appends nothing.
    if (curves) Call(curves, &ISet::get_Count, &count);
    for (LONG k = 0; k < count; ++k) {
        com::ComPtr<IUnknown> entry;
        Call(curves, &ISet::GetAt, k, entry.Put());
        if (!entry) continue;
        com::ComPtr<IUxGeEntity2d> geometry = entry.As<IUxGeEntity2d>();
        // An entry may be bare geometry or an entity that carries some. For the latter the
        // geometry is fetched and wrapped anew, so the member's own technics and array settings do
        // not reach the item.
        if (!geometry) {
            if (const auto member = entry.As<IUxDbEntity>()) Call(member, &IUxDbEntity::get_Geometry, geometry.Put());
        }
        if (geometry) items.push_back(CreateImportItemFromEntity(GraphicsOf(geometry.Get()).Get(), step));
    }
}

int32_t EntityRecordWriter(IUxDbEntity* entity, GeoEntity& item, int32_t objectId) {
    item.SetParam("MACHINE_DATA", "GEO_OID", std::to_string(objectId));
    com::ComPtr<IExternAttrib> attributes;
    Call(entity, &IUxDbEntity::get_UxAttribute, attributes.Put());
    if (attributes) {
        LONG count = 0;
        Call(attributes, &IExternAttrib::get_Count, &count);
        for (LONG k = 0; k < count; ++k) {
            com::Bstr name, value;
            Call(attributes, &IExternAttrib::GetAttrib, k, name.Out(), value.Out());
            item.SetParam("MACHINE_DATA", name.Utf8(), value.Utf8());
        }
    }
    // The array values are read whether or not the entity is an array; the flag only decides below
    // which counts are written.
    VARIANT_BOOL isArray = VARIANT_FALSE;
    LONG rows = 1, columns = 1;
    double rowSpace = 0, columnSpace = 0, rowShift = 0, columnShift = 0;
    Call(entity, &IUxDbEntity::get_IsArray, &isArray);
    Call(entity, &IUxDbEntity::get_Row, &rows);
    Call(entity, &IUxDbEntity::get_Column, &columns);
    Call(entity, &IUxDbEntity::get_RowOffset, &rowSpace);
    Call(entity, &IUxDbEntity::get_ColumnOffset, &columnSpace);
    Call(entity, &IUxDbEntity::get_OffsetCWRow, &rowShift);
    Call(entity, &IUxDbEntity::get_OffsetCWCol, &columnShift);
    const bool array = isArray != VARIANT_FALSE;
    // Counts are forced to 1 when the flag is off, while the spacings are written as stored. An
    // entity with the flag off, 3 rows and a row offset of 2.5 records GROUP_ROWS "1" and
    // GROUP_ROWSPACE "2.50000".
    AddRecord(item, "GROUP_ROWS", array ? std::to_string(rows) : "1");
    AddRecord(item, "GROUP_COLUMNS", array ? std::to_string(columns) : "1");
    AddRecord(item, "GROUP_ROWSPACE", Fixed5(rowSpace));
    AddRecord(item, "GROUP_COLUMNSPACE", Fixed5(columnSpace));
    AddRecord(item, "GROUP_ROWCWSPACE", Fixed5(rowShift));
    AddRecord(item, "GROUP_COLUMNCWSPACE", Fixed5(columnShift));
    return 1;
}

ArrayLayout ArrayLayoutOf(IUxDbEntity* entity, bool expand) {
    ArrayLayout layout;
    VARIANT_BOOL isArray = VARIANT_FALSE;
    Call(entity, &IUxDbEntity::get_IsArray, &isArray);
    // The default layout is one cell with no size or gaps, so ArrayCellPosition gives exactly the
    // base point for it.
    if (isArray == VARIANT_FALSE || !expand) return layout;
    LONG rows = 1, columns = 1;
    Call(entity, &IUxDbEntity::get_Row, &rows);
    Call(entity, &IUxDbEntity::get_Column, &columns);
    // Every copy is a whole set of items: an array past the bound that the drawing's copies keep
    // is refused, never cut short.
    const ux::ArrayCopies copies = ux::ArrayCopiesMade(rows, columns, ux::CopiesOfOneCell(entity));
    if (copies.outlined) RefuseCopies(entity);
    // From here on the counts made by ArrayCopiesMade apply, not the raw row and column
    // properties.
    layout.rows = copies.rows;
    layout.columns = copies.columns;
    com::ComPtr<IUxGeBound2d> bound;
    Call(entity, &IUxDbEntity::GetBound, bound.Put());
    // Without a bound, width and height stay 0 and the cells are spaced by the gaps alone.
    if (bound) {
        Call(bound, &IUxGeBound2d::GetWidth, &layout.width);
        Call(bound, &IUxGeBound2d::GetHeight, &layout.height);
    }
    Call(entity, &IUxDbEntity::get_RowOffset, &layout.rowGap);
    Call(entity, &IUxDbEntity::get_ColumnOffset, &layout.columnGap);
    Call(entity, &IUxDbEntity::get_OffsetCWRow, &layout.oddRowShift);
    Call(entity, &IUxDbEntity::get_OffsetCWCol, &layout.oddColumnShift);
    return layout;
}

// This function never returns normally. ArrayLayoutOf relies on that, since it would go on to fill
// the layout with the refused counts. The counts are read again here only for the message.
void RefuseCopies(IUxDbEntity* entity) {
    LONG rows = 1, columns = 1;
    Call(entity, &IUxDbEntity::get_Row, &rows);
    Call(entity, &IUxDbEntity::get_Column, &columns);
    throw com::ComError(
        E_INVALIDARG, IID_IUxDbEntity,
        ux::FilledText(LibraryString(kArrayPastTheBoundText),
                       {std::to_string(rows), std::to_string(columns), ux::GroupedCount(ux::kMostDrawingCopies)}));
}

void AppendAtArrayCells(GeoEntityList& items, GeoEntityList& made, const ArrayLayout& layout, double baseX,
                        double baseY) {
    // Nulls go first, because the loop below dereferences every item and the reservation counts
    // made.size() for each cell.
    std::erase_if(made, [](const auto& item) { return !item; });
    // Room for all the copies at once (grown a copy at a time, a million of them were moved a
    // dozen times over), but never less than doubling, as many small arrays follow each other.
    if (layout.rows > 0 && layout.columns > 0) {
        // The factors are widened before they are multiplied: 50000 rows by 50000 columns make
        // 2500000000 cells, more than an int32_t can hold.
        const size_t needed =
            items.size() + static_cast<size_t>(layout.rows) * static_cast<size_t>(layout.columns) * made.size();
        if (needed > items.capacity()) items.reserve(std::max(needed, 2 * items.capacity()));
    }
    for (int32_t r = 0; r < layout.rows; ++r) {
        for (int32_t c = 0; c < layout.columns; ++c) {
            const ge::Point2d at = ArrayCellPosition(layout, r, c, baseX, baseY);
            // The originals may be moved away only in the last cell, as every earlier cell copies
            // from them. An array of 2 by 3 cells therefore makes 5 copies of each item and uses
            // the item itself for the sixth.
            const bool last = r == layout.rows - 1 && c == layout.columns - 1;
            for (auto& item : made) {
                std::unique_ptr<GeoEntity> placed = last ? std::move(item) : CopyOfItem(*item);
                if (!placed) continue;
                // The cell position is a shift from where the item lies now, not a place to put
                // it, so items keep their positions relative to one another.
                placed->Translate(at.x, at.y);
                // The cloned entity still carries the array flag of its source, and each placed
                // item would stand for a whole array again. With a single cell the flag is left
                // alone, so an array that was not expanded remains one. The product is formed in
                // 64 bits to avoid overflow.
                if (layout.rows * int64_t{layout.columns} > 1 && placed->itemKind == kGeoObjectItem) {
                    if (const auto& entity = static_cast<GeoObjectEntity&>(*placed).dbEntity)
                        Call(entity, &IUxDbEntity::put_IsArray, VARIANT_FALSE);
                }
                items.push_back(std::move(placed));
            }
        }
    }
    // After the last cell the list holds only emptied pointers. With a count of 0 the loops place
    // nothing and the items are discarded here.
    made.clear();
}

// A cell's pitch is its size plus the gap; odd rows are also shifted in x and odd columns in y.
// With width 10, column gap 2, height 4, row gap 1, odd row shift 5 and base 0, row 1 and column 2
// lie at x = 2 * 12 + 5 = 29 and y = 1 * 5 = 5.
ge::Point2d ArrayCellPosition(const ArrayLayout& layout, int32_t row, int32_t column, double baseX, double baseY) {
    const double x = column * (layout.width + layout.columnGap) + (row % 2 ? layout.oddRowShift : 0.0) + baseX;
    const double y = row * (layout.height + layout.rowGap) + (column % 2 ? layout.oddColumnShift : 0.0) + baseY;
    return {x, y};
}

std::string CreateTempImageFile(const std::string& sourcePath, int32_t index) {
    namespace fs = std::filesystem;
    const fs::path source(sourcePath);
    // A bare file name has no parent path, so the current folder is used.
    const fs::path folder = source.parent_path().empty() ? fs::path(".") : source.parent_path();
    // For "jobs/plate.uxp" and index 3 the first name tried is "jobs/plate_TempImage3.bmp", then
    // "jobs/plate_TempImage3_1.bmp", and so on up to "_9999".
    const std::string stem = source.stem().string() + "_TempImage" + std::to_string(index);
    for (int n = 0; n < 10000; ++n) {
        const fs::path candidate = folder / (n == 0 ? stem + ".bmp" : stem + "_" + std::to_string(n) + ".bmp");
        // O_CREAT with O_EXCL tests for the name and creates the file in one step, so two callers
        // cannot both get the same name. A separate test for existence would leave a gap between
        // the two.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            // The empty file stays behind to hold the name; the caller saves the picture over it
            // by path.
            return candidate.string();
        }
        // Only a name already taken is worth another try. Other errors, such as a folder that
        // cannot be written to, would most likely meet every further name too.
        if (errno != EEXIST) return {};
    }
    return {};
}

namespace {

// The items of one member of a group that is no group, at the group's origin, once.
void ConvertGroupMember(GeoEntityList& made, IUxDbEntity* member, LONG index, const std::string& sourcePath) {
    // Equal to kDrawingItemStep in DrawingItems.h. Changing only one of them would convert
    // entities inside and outside groups with different steps.
    constexpr double kStep = 0.05;
    UXDBTYPE type{};
    Call(member, &IUxDbEntity::get_type, &type);
    const bool machineEngrave = static_cast<bool>(com::ComPtr<IUxDbEntity>(member).As<IUxDbMachineEngrave>());
    if (type == UxDbBarCodeType || type == UxDbMultiGeoType) return;
    // Comes before the picture, text and outline cases, so the interface outranks the type code
    // for these.
    if (machineEngrave) return ConvertMachineEngraveToGeoEntities(made, member, kStep);
    // The picture is written to a file of its own; the member is never changed.
    std::string pictureFile;
    if (type == UxDbImageType) {
        pictureFile = CreateTempImageFile(sourcePath, index);
        // A picture that gets no file is left out of the group, while the other members are still
        // converted.
        if (pictureFile.empty()) return;
        com::ComPtr<IImageDibManage> picture;
        Call(QueryCore<IUxDbImage>(com::ComPtr<IUxDbEntity>(member)), &IUxDbImage::GetDibManage, picture.Put());
        VARIANT_BOOL saved = VARIANT_FALSE;
        Call(picture, &IImageDibManage::SaveFile, com::Bstr::FromUtf8(pictureFile).Get(), VARIANT_TRUE, 0.0, 0.0,
             &saved);
    }
    // Text, mark text and barcodes are turned into their outline curves.
    const bool exploded = static_cast<bool>(com::ComPtr<IUxDbEntity>(member).As<IUxDbMarkText>()) || IsBarcode(member);
    // Mark text and barcodes are known by their interfaces, plain text by its type code. The first
    // two are exploded with Convert2BaseEntity, the last through Convert2Curves.
    if (type == UxDbTextType || exploded) {
        com::ComPtr<ISet> curves;
        if (exploded)
            Call(member, &IUxDbEntity::Convert2BaseEntity, curves.Put());
        else
            Call(QueryCore<IUxDbText>(com::ComPtr<IUxDbEntity>(member)), &IUxDbText::Convert2Curves, curves.Put());
        LONG n = 0;
        if (curves) Call(curves, &ISet::get_Count, &n);
        for (LONG k = 0; k < n; ++k)
            if (auto g = GeometryAt(curves.Get(), k))
                made.push_back(CreateImportItemFromEntity(GraphicsOf(g.Get()).Get(), kStep));
        return;
    }
    made.push_back(CreateImportItemFromEntity(member, kStep));
    // Only a picture has a file name here. The item just appended may be null, so it is tested
    // before its kind is read.
    if (!pictureFile.empty() && made.back() && made.back()->itemKind == kGeoImageItem)
        static_cast<GeoImageEntity&>(*made.back()).imageFile = pictureFile;
}

}  // namespace

// Each array is laid out once: a member group lays out its own array in the recursion, at every
// cell of this group; any other member is converted once and copied to its cells.
void ConvertGroupToGeoEntities(GeoEntityList& items, IUxDbEntity* group, int32_t colour, int32_t objectId,
                               const std::string& sourcePath, double baseX, double baseY, int32_t expand) {
    const auto members = QueryCore<IUxDbGroup>(com::ComPtr<IUxDbEntity>(group));
    LONG count = 0;
    Call(members, &IUxDbGroup::GetCount, &count);
    // Checked even when the group's own array is not expanded, because the arrays of its members
    // are laid out regardless of `expand`.
    if (ux::CopiesOfOneCell(group) > ux::kMostDrawingCopies) RefuseCopies(group);
    const ArrayLayout groupLayout = ArrayLayoutOf(group, expand != 0);
    // Holds the items of one cell at the group's origin. The base point is applied only at the
    // end, so it is not added twice for nested groups.
    GeoEntityList cell;
    for (LONG m = 0; m < count; ++m) {
        com::ComPtr<IUxDbEntity> member;
        Call(members, &IUxDbGroup::GetObject, m, member.Put());
        if (!member) continue;
        UXDBTYPE type{};
        Call(member, &IUxDbEntity::get_type, &type);
        // A group that also offers the machine-engrave interface is no group here;
        // ConvertGroupMember converts it by its paths.
        if (type == UxDbGroupType && !member.As<IUxDbMachineEngrave>()) {
            // The inner group adds its items to this cell with base 0 and with its array expanded,
            // even if the outer `expand` is 0. Colour and object id are handed down, so nested
            // items carry those of the outermost call.
            ConvertGroupToGeoEntities(cell, member.Get(), colour, objectId, sourcePath, 0.0, 0.0, 1);
            continue;
        }
        GeoEntityList made;
        ConvertGroupMember(made, member.Get(), m, sourcePath);
        for (auto& item : made) {
            // Colour and records are set before the layout, once per converted item and not once
            // per cell. Nulls are skipped here and removed by AppendAtArrayCells.
            if (!item) continue;
            item->colourKey = colour;
            EntityRecordWriter(member.Get(), *item, objectId);
        }
        AppendAtArrayCells(cell, made, ArrayLayoutOf(member.Get(), true), 0.0, 0.0);
    }
    // Repeats the finished cell over the group's array. If one member yields one item and is an
    // array of 2 by 1 in a group of 1 by 3, the cell holds 2 items and 6 are appended; with
    // `expand` 0 only 2 are.
    AppendAtArrayCells(items, cell, groupLayout, baseX, baseY);
}

}  // namespace kestrix
