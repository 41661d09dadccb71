/*
 * Measures import items and draws them through core display objects. The item's kind selects the
 * route: curves and vertex lists are converted to core geometry, object items use the entity they
 * hold, and images use their stored box. Measuring and drawing share the same conversions, so the
 * box describes the geometry that is painted. A caller needs the union of the boxes first, to
 * build the display that the painting then takes.
 */
#include "commands/formats/PreviewPainting.h"

#include <algorithm>

#include "commands/base/library/CoreCalls.h"
#include "commands/formats/model/EntityItemConversion.h"
#include "core/interfaces/BoundInterfaces.h"
#include "core/interfaces/ImageInterfaces.h"
#include "core/interfaces/SymbolInterface.h"
#include "core/interfaces/UxIdentifiers.h"
#include "platform/com/Bstr.h"

namespace kestrix {

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

void DrawEntity(IUxDbEntity* entity, IDisplay* display, IUxSymbol* symbol) {
    Call(entity, &IUxDbEntity::Draw, display, symbol, 0.0, 0.0);
}

// Drawing is a call on entities, so bare geometry is wrapped in a temporary graphics entity. Null
// geometry, from an item that converts to nothing, is skipped.
void DrawGeometry(IUxGeEntity2d* geometry, IDisplay* display, IUxSymbol* symbol) {
    if (!geometry) return;
    auto entity = CreateCoreObject<IUxDbEntity>(CLSID_UxDbGraphics);
    Call(entity, &IUxDbEntity::put_Geometry, geometry);
    DrawEntity(entity.Get(), display, symbol);
}

void SetColours(IUxSymbol* symbol, int32_t colour) {
    Call(symbol, &IUxSymbol::put_PointColor, static_cast<OLE_COLOR>(colour));
    Call(symbol, &IUxSymbol::put_LineColor, static_cast<OLE_COLOR>(colour));
}

// The cast is unchecked: callers must have tested for kGeoVertexListItem first.
com::ComPtr<IUxGeEntity2d> VertexListGeometry(const GeoEntity& item) {
    const auto curve = ConvertVertexListToCurve(static_cast<const GeoVertexListEntity&>(item));
    return curve ? QueryCore<IUxGeEntity2d>(curve) : nullptr;
}

// A missing bound gives an empty optional and not a box of zeros, which a union would take for a
// real point at the origin.
std::optional<PreviewBound> BoundOf(IUxGeBound2d* bound) {
    if (!bound) return std::nullopt;
    PreviewBound box;
    Call(bound, &IUxGeBound2d::get, &box.xmin, &box.xmax, &box.ymin, &box.ymax);
    return box;
}

std::optional<PreviewBound> GeometryBound(IUxGeEntity2d* geometry) {
    if (!geometry) return std::nullopt;
    com::ComPtr<IUxGeBound2d> bound;
    Call(geometry, &IUxGeEntity2d::boundBlock, bound.Put());
    return BoundOf(bound.Get());
}

}  // namespace

// Each downcast relies on itemKind matching the item's class, so a new kind needs its own case
// here and in PaintPreviewItems; until then it has no box and is not drawn.
std::optional<PreviewBound> PreviewItemBound(const GeoEntity& item) {
    switch (item.itemKind) {
    case kGeoImageItem:
        return PreviewBound{item.xMin, item.xMax, item.yMin, item.yMax};
    case kGeoCurveItem:
        return GeometryBound(AcGeCurveToCore(static_cast<const GeoCurveEntity*>(&item), 1).Get());
    case kGeoVertexListItem:
        return GeometryBound(VertexListGeometry(item).Get());
    case kGeoObjectItem: {
        const auto& entity = static_cast<const GeoObjectEntity&>(item).dbEntity;
        if (!entity) return std::nullopt;
        com::ComPtr<IUxGeBound2d> bound;
        Call(entity, &IUxDbEntity::GetBound, bound.Put());
        return BoundOf(bound.Get());
    }
    default:
        return std::nullopt;
    }
}

std::optional<PreviewBound> PreviewItemsBound(const GeoEntityList& items) {
    std::optional<PreviewBound> all;
    for (const auto& item : items) {
        if (!item) continue;
        const auto box = PreviewItemBound(*item);
        if (!box) continue;
        // The first box found is the starting value, since starting from zeros would pull the
        // origin into the union. X ranges 10 to 20 and 15 to 40 give 10 to 40.
        if (!all) {
            all = box;
            continue;
        }
        all->xmin = std::min(all->xmin, box->xmin);
        all->xmax = std::max(all->xmax, box->xmax);
        all->ymin = std::min(all->ymin, box->ymin);
        all->ymax = std::max(all->ymax, box->ymax);
    }
    return all;
}

// The margin is added on both sides of each axis: an x range of 0 to 200 with a floor of 1 gives
// dx = 11 and a visible range of -11 to 211.
com::ComPtr<IDisplay> MakePreviewDisplay(const PreviewFrame& frame, const PreviewBound& bound, double marginFloor) {
    // The floor keeps a bound of one point or one straight line from giving a window of no size.
    const double dx = (bound.xmax - bound.xmin) * 0.05 + marginFloor;
    const double dy = (bound.ymax - bound.ymin) * 0.05 + marginFloor;
    auto display = CreateCoreObject<IDisplay>(CLSID_Display);
    com::ComPtr<IDisplayTransformation> transform;
    Call(display, &IDisplay::get_DisplayTransform, transform.Put());
    Call(transform, &IDisplayTransformation::SetFrame, frame.left, frame.right, frame.top, frame.bottom);
    Call(transform, &IDisplayTransformation::SetVisibleBounds, bound.xmin - dx, bound.xmax + dx, bound.ymin - dy,
         bound.ymax + dy);
    return display;
}

// One symbol serves the whole list, so a case that draws in the item's colour must set it before
// drawing. An error raised by a core call ends the loop, leaving later items undrawn.
void PaintPreviewItems(const GeoEntityList& items, IDisplay* display) {
    auto symbol = CreateCoreObject<IUxSymbol>(CLSID_UxSymbol);
    for (const auto& item : items) {
        if (!item) continue;
        switch (item->itemKind) {
        case kGeoCurveItem: {
            const auto geometry = AcGeCurveToCore(static_cast<const GeoCurveEntity*>(item.get()), 1);
            // The mask compares only the low 24 bits, so 0xFFFFFF and -1 both become 0, while
            // 0x00FF00 is kept.
            SetColours(symbol.Get(), (item->colourKey & kWhite) == kWhite ? 0 : item->colourKey);
            DrawGeometry(geometry.Get(), display, symbol.Get());
            break;
        }
        case kGeoVertexListItem:
            SetColours(symbol.Get(), item->colourKey);
            DrawGeometry(VertexListGeometry(*item).Get(), display, symbol.Get());
            break;
        case kGeoObjectItem:
            SetColours(symbol.Get(), item->colourKey);
            if (auto& entity = static_cast<const GeoObjectEntity&>(*item).dbEntity)
                DrawEntity(entity.Get(), display, symbol.Get());
            break;
        case kGeoImageItem: {
            // The image's stored box becomes the geometry of a temporary image entity, which
            // places the picture; the path goes in through the entity's image interface.
            auto bound = CreateCoreObject<IUxGeBound2d>(CLSID_UxGeBound2d);
            Call(bound, &IUxGeBound2d::set, item->xMin, item->xMax, item->yMin, item->yMax);
            auto entity = CreateCoreObject<IUxDbEntity>(CLSID_UxDbImage);
            Call(QueryCore<IUxDbImage>(entity), &IUxDbImage::put_ImagePath,
                 com::Bstr::FromUtf8(static_cast<const GeoImageEntity&>(*item).imageFile).Get());
            Call(entity, &IUxDbEntity::put_Geometry, QueryCore<IUxGeEntity2d>(bound).Get());
            DrawEntity(entity.Get(), display, symbol.Get());
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace kestrix
