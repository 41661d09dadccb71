#include "commands/draw/ZoomCommands.h"

#include <optional>

#include "commands/base/CommandHelpers.h"
#include "commands/base/DrawingAccess.h"
#include "commands/base/geometry/CoreGeometryAccess.h"
#include "core/interfaces/FeedbackInterfaces.h"
#include "core/interfaces/PolylineInterfaces.h"
#include "core/interfaces/UxIdentifiers.h"

namespace kestrix {

namespace {

// A box dragged no further than this many pixels either way counts as a click.
constexpr double kClickPixels = 4.0;
// The zoom-in click keeps 0.65 of the window, half of it on each side of the point.
constexpr double kClickHalfExtent = 0.325;
constexpr double kSmallestWindow = 0.01;
constexpr double kZoomOutEdge = 0.125;
constexpr double kLargestWindow = 10000.0;
constexpr double kWholeMargin = 0.05;
constexpr double kDegenerate = 1e-14;
constexpr OLE_COLOR kPanLineColour = 0xC80C0C;

MapWindow WindowOfBound(IUxGeBound2d* bound) {
    MapWindow window;
    Call(bound, &IUxGeBound2d::get, &window.x1, &window.x2, &window.y1, &window.y2);
    return window;
}

// The box the operator drags, when it is wider or higher than a click.
std::optional<MapWindow> DraggedBox(IZvApplication* app) {
    auto rubber = CreateCoreObject<IRubberEnvelope>(CLSID_RubberEnvelope);
    com::ComPtr<IUxGeBound2d> box;
    Call(rubber, &IRubberEnvelope::TrackNew, DisplayOf(app).Get(), nullptr, box.Put());
    if (!box) return std::nullopt;
    double pixelsPerUnit = 0;
    Call(TransformationOf(app), &IDisplayTransformation::ToPoints, 1.0, &pixelsPerUnit);
    const double clickLength = kClickPixels / pixelsPerUnit;
    const MapWindow window = WindowOfBound(box.Get());
    if (window.Width() > clickLength || window.Height() > clickLength) return window;
    return std::nullopt;
}

// Whether a selected object shows: the selection's extent counts only those (an object without a
// layer too), and of a selection whose layers were all hidden since it would be a box at the
// origin.
bool SelectionShows(IZvApplication* app, ISelection* selection) {
    const auto shapes = ShapeTableOf(app);
    for (const LONG id : SelectedIds(selection)) {
        const auto entity = FindEntity(shapes.Get(), id);
        if (!entity) continue;
        const auto layer = LayerOf(entity.Get());
        if (!layer || FlagsOf(layer.Get()).visible) return true;
    }
    return false;
}

// The selection's extent while it holds an object that shows, else the drawing's bound; none
// without one.
com::ComPtr<IUxGeBound2d> BoxToShowWhole(IZvApplication* app) {
    const auto selection = SelectionOf(app);
    LONG count = 0;
    Call(selection, &ISelection::get_Count, &count);
    com::ComPtr<IUxGeBound2d> box;
    if (count > 0 && SelectionShows(app, selection.Get()))
        Call(selection, &ISelection::GetExtension, box.Put());
    else
        Call(MapOf(app), &IUxMap::GetBound, box.Put());
    return box;
}

// A drawing whose objects all lie on hidden or system layers is not worth fitting.
bool HasVisibleFeatureObject(IZvApplication* app) {
    return AnyOnFeatureLayer(app,
                             [](const com::ComPtr<IUxDbEntity>&, const LayerFlags& flags) { return flags.visible; });
}

}  // namespace

MapWindow FittedWindowOf(IZvApplication* app) {
    MapWindow window;
    Call(TransformationOf(app), &IDisplayTransformation::GetFittedBounds, &window.x1, &window.x2, &window.y1,
         &window.y2);
    return window;
}

void ShowWindow(IZvApplication* app, const MapWindow& window) {
    Call(TransformationOf(app), &IDisplayTransformation::SetVisibleBounds, window.x1, window.x2, window.y1, window.y2);
    RefreshView(app);
}

void RefreshView(IZvApplication* app) { Call(ViewOf(app), &IUxView::Refresh); }

MapWindow ScaleWindowAbout(const MapWindow& window, double x, double y, double k) {
    return {x - k * (x - window.x1), x + k * (window.x2 - x), y - k * (y - window.y1), y + k * (window.y2 - y)};
}

HRESULT ZoomInCmd::OnMouseDownBody(LONG button, LONG, LONG X, LONG Y) {
    IZvApplication* app = application_.Get();
    if (button != 0 || !app) return S_OK;
    std::optional<MapWindow> window = DraggedBox(app);
    if (!window) {
        double mx = 0, my = 0;
        Call(TransformationOf(app), &IDisplayTransformation::ToMapPoint, X, Y, &mx, &my);
        const MapWindow shown = FittedWindowOf(app);
        const double halfWidth = kClickHalfExtent * shown.Width();
        const double halfHeight = kClickHalfExtent * shown.Height();
        window = MapWindow{mx - halfWidth, mx + halfWidth, my - halfHeight, my + halfHeight};
    }
    if (window->Width() > kSmallestWindow && window->Height() > kSmallestWindow) ShowWindow(app, *window);
    return S_OK;
}

HRESULT MovePanCmd::OnMouseDownBody(LONG button, LONG, LONG, LONG) {
    IZvApplication* app = application_.Get();
    if (button != 0 || !app) return S_OK;
    auto rubber = CreateCoreObject<IRubberLine>(CLSID_RubberLine);
    Call(rubber, &IRubberLine::put_SimpleLine, VARIANT_TRUE);
    auto symbol = CreateCoreObject<IUxSymbol>(CLSID_UxSymbol);
    Call(symbol, &IUxSymbol::put_LineColor, kPanLineColour);
    com::ComPtr<IUxGePolyline2d> line;
    Call(rubber, &IRubberLine::TrackNew, DisplayOf(app).Get(), symbol.Get(), line.Put());
    if (!line) return S_OK;
    const auto points = PolylinePoints(line.Get());
    if (points.size() < 2) return S_OK;
    const double dx = points[1].x - points[0].x;
    const double dy = points[1].y - points[0].y;
    const MapWindow shown = FittedWindowOf(app);
    ShowWindow(app, {shown.x1 - dx, shown.x2 - dx, shown.y1 - dy, shown.y2 - dy});
    return S_OK;
}

HRESULT ZoomOutScaleCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const MapWindow shown = FittedWindowOf(app);
    const double mx = kZoomOutEdge * shown.Width();
    const double my = kZoomOutEdge * shown.Height();
    const MapWindow window{shown.x1 - mx, shown.x2 + mx, shown.y1 - my, shown.y2 + my};
    if (window.Width() < kLargestWindow && window.Height() < kLargestWindow) ShowWindow(app, window);
    return S_OK;
}

HRESULT ZoomWholeCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    const auto box = BoxToShowWhole(app);
    if (!box || !HasVisibleFeatureObject(app)) return S_OK;
    const MapWindow extent = WindowOfBound(box.Get());
    double w = extent.Width();
    double h = extent.Height();
    // A line or a point has no extent across: the other direction, or one unit, stands in.
    if (w < kDegenerate) w = h;
    if (h < kDegenerate) h = w;
    if (w < kDegenerate) w = 1.0;
    if (h < kDegenerate) h = 1.0;
    const double mx = kWholeMargin * w;
    const double my = kWholeMargin * h;
    ShowWindow(app, {extent.x1 - mx, extent.x2 + mx, extent.y1 - my, extent.y2 + my});
    return S_OK;
}

HRESULT ZoomWholeTableCmd::OnClickBody() {
    IZvApplication* app = application_.Get();
    if (!app) return S_OK;
    ZoomToTable(app);
    RefreshView(app);
    return S_OK;
}

}  // namespace kestrix
