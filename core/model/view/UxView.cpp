#include "core/model/view/UxView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/ArrayGrid.h"
#include "core/base/DrawingCopies.h"
#include "core/geometry/BoxUnion.h"
#include "core/interfaces/CommandInterfaces.h"
#include "core/interfaces/DeviceHandles.h"
#include "core/model/drawing/BackGround.h"
#include "core/model/drawing/Display.h"
#include "core/model/view/Selection.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Runtime.h"
#include "platform/gdi/DeviceContext.h"

namespace ux {

namespace {

// How far, in device pixels, an entity may draw beyond its box (its pen, its marks), so that a
// redraw clipped to part of the window still draws every entity that reaches into it.
constexpr double kReachBeyondBox = 16;

// What one run of painting needs to know about every entity it draws.
struct PaintRun {
    IDisplay* display = nullptr;
    Box fitted;
    // The part of the map the context's clip shows, when it is clipped to part of its image.
    bool clipped = false;
    Box clip;
    double resolution = 0;  // map units per device unit
    int skippedSmall = 0;
};

bool Meets(const Box& a, const Box& b) {
    return !(a.xMax < b.xMin || a.xMin > b.xMax || a.yMax < b.yMin || a.yMin > b.yMax);
}

// Narrows the run to the context's clip when it leaves out part of the image.
void ClipRun(PaintRun& run, gdi::DeviceContext* dc, IDisplayTransformation* transformation) {
    gdi::RECT clip;
    if (!dc || dc->GetClipBox(&clip) == gdi::RGN_ERROR) return;
    if (clip == gdi::RECT{0, 0, dc->GetDeviceCaps(gdi::HORZRES), dc->GetDeviceCaps(gdi::VERTRES)}) return;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    transformation->ToMapPoint(clip.left, clip.top, &x1, &y1);
    transformation->ToMapPoint(clip.right, clip.bottom, &x2, &y2);
    const double reach = kReachBeyondBox * run.resolution;
    run.clipped = true;
    run.clip =
        Box{std::min(x1, x2) - reach, std::max(x1, x2) + reach, std::min(y1, y2) - reach, std::max(y1, y2) + reach};
}

// The style an entity is drawn in: its own in copy (0, 0), the array symbol in the others.
struct CopyStyle {
    double x = 0;
    double y = 0;
    IUxSymbol* arraySymbol = nullptr;  // null for copy (0, 0)
};

bool IsPointOrComposite(IUxDbEntity* entity) {
    UXDBTYPE type = UxDbGeometryType;
    entity->get_type(&type);
    if (type == UxDbMultiGeoType || type == UxDbGroupType) return true;
    com::ComPtr<IUxGeEntity2d> geometry;
    entity->get_Geometry(geometry.Put());
    UXGEOTYPE geometryType = UxPolyline2dType;
    return geometry && SUCCEEDED(geometry->get_type(&geometryType)) && geometryType == UxPointEnt2dType;
}

// Array copies show no start-point marks: the geometry entity hides them while its start
// parameter is negative.
void DrawArrayCopy(IUxDbEntity* entity, IDisplay* display, const CopyStyle& style) {
    UXDBTYPE type = UxDbImageType;
    entity->get_type(&type);
    com::ComPtr<ITechnicsProp> technics;
    if (type == UxDbGeometryType) entity->QueryInterface(ITechnicsProp::iid, technics.PutVoid());
    double param = 0;
    if (technics) {
        technics->get_ImportPointParam(&param);
        technics->put_ImportPointParam(-1.0);
    }
    entity->Draw(display, style.arraySymbol, style.x, style.y);
    if (technics) technics->put_ImportPointParam(param);
}

// Where an entity's box puts it in a run.
struct Placement {
    bool seen = false;   // it reaches into the clip
    bool small = false;  // under a pixel both ways
};

// Culls by the bound: false for an entity that neither shows nor changes the thinning count, which
// its layer then need not be asked about.
bool Place(const PaintRun& run, IUxDbEntity* entity, IUxDbEntityExtent* extent, const CopyStyle& style,
           Placement* placement) {
    Box box;
    if (extent ? extent->GetArrayExtent(&box.xMin, &box.xMax, &box.yMin, &box.yMax) != S_OK
               : !ReadArrayExtent(entity, &box)) {
        return false;
    }
    box = Box{box.xMin + style.x, box.xMax + style.x, box.yMin + style.y, box.yMax + style.y};
    if (!Meets(box, run.fitted)) return false;
    placement->seen = !run.clipped || Meets(box, run.clip);
    placement->small = run.resolution > 0 && (box.xMax - box.xMin) / run.resolution < 1.0 &&
                       (box.yMax - box.yMin) / run.resolution < 1.0;
    // Out of the clip, only what the count does matters: an entity of some size leaves a count of
    // 0 as it is, whether or not it is a point or composite.
    return placement->seen || placement->small || run.skippedSmall != 0;
}

// Thins runs of sub-pixel entities (three of every four are left out) and draws the rest that
// reach into the clip. The thinning counts as in a redraw of the whole view, so that a clipped
// redraw draws the same entities there as a whole one.
void DrawEntity(PaintRun& run, IUxDbEntity* entity, const Placement& placement, const CopyStyle& style) {
    // An entity of some size in the drawing's own copy, with no run of small ones being counted,
    // is drawn alike whatever its kind: the kind is asked for only where it matters.
    if (!placement.small && run.skippedSmall == 0 && !style.arraySymbol) {
        if (placement.seen) entity->Draw(run.display, nullptr, style.x, style.y);
        return;
    }
    if (IsPointOrComposite(entity)) {
        if (placement.seen) entity->Draw(run.display, style.arraySymbol, style.x, style.y);
        return;
    }
    if (run.skippedSmall < 3 && placement.small) {
        ++run.skippedSmall;
        return;
    }
    run.skippedSmall = 0;
    if (!placement.seen) return;
    if (style.arraySymbol) {
        DrawArrayCopy(entity, run.display, style);
    } else {
        entity->Draw(run.display, nullptr, style.x, style.y);
    }
}

// Draws the entities of one copy of the drawing in their order, on the visible layers.
class CopyPainter final : public IUxEntityVisitor {
public:
    // Leaves out the sorted IDs of `skipped` (the selection draws those itself).
    CopyPainter(PaintRun& run, const CopyStyle& style, const std::vector<LONG>* skipped, bool systemLayersShown)
        : run_(run), style_(style), skipped_(skipped), systemLayersShown_(systemLayersShown) {}

    void Visit(LONG id, IUxDbEntity* entity, IUxDbEntityExtent* extent) override {
        if (!entity || (skipped_ && std::binary_search(skipped_->begin(), skipped_->end(), id))) return;
        // Most entities of a clipped redraw lie outside the clip: their layers are asked only
        // until a feature has been seen.
        Placement placement;
        const bool placed = Place(run_, entity, extent, style_, &placement);
        if (!placed && sawFeature_) return;
        com::ComPtr<IUxLayer> layer;
        entity->get_Layer(layer.Put());
        if (!layer) return;
        // Neighbours in the drawing order mostly share a layer.
        if (layer.Get() != lastLayer_) {
            lastLayer_ = layer.Get();
            UxLayerType type = UxUnkownLayer;
            VARIANT_BOOL visible = VARIANT_FALSE;
            layer->get_LayerType(&type);
            layer->get_Visible(&visible);
            feature_ = type == UxFeatureLayer;
            drawn_ = visible && (feature_ || systemLayersShown_);
        }
        sawFeature_ = sawFeature_ || feature_;
        if (drawn_ && placed) DrawEntity(run_, entity, placement, style_);
    }

    bool SawFeature() const { return sawFeature_; }

private:
    PaintRun& run_;
    const CopyStyle& style_;
    const std::vector<LONG>* skipped_;
    bool systemLayersShown_;
    IUxLayer* lastLayer_ = nullptr;
    bool feature_ = false;
    bool drawn_ = false;
    bool sawFeature_ = false;
};

// Gathers the entries of a walk, to be looked at before any is drawn.
class EntryCollector final : public IUxEntityVisitor {
public:
    struct Entry {
        LONG id;
        IUxDbEntity* entity;
        IUxDbEntityExtent* extent;
    };
    void Visit(LONG id, IUxDbEntity* entity, IUxDbEntityExtent* extent) override {
        entries.push_back({id, entity, extent});
    }
    std::vector<Entry> entries;
};

// Paints a redraw clipped to part of the window with the entities the table's index of boxes
// finds there. False, painting nothing, where only a walk of the whole order paints what a whole
// redraw would: the table cannot answer, or an entity found is under a pixel, whose thinning
// counts the sub-pixel entities outside the clip too.
bool PaintClipped(IUxDrawingOrderNear* near, const PaintRun& run, IUxEntityVisitor& painter) {
    EntryCollector found;
    if (!near->WalkNear(run.clip.xMin, run.clip.xMax, run.clip.yMin, run.clip.yMax, found)) return false;
    for (const EntryCollector::Entry& entry : found.entries) {
        Placement placement;
        if (entry.entity && Place(run, entry.entity, entry.extent, CopyStyle{}, &placement) && placement.small)
            return false;
    }
    for (const EntryCollector::Entry& entry : found.entries) painter.Visit(entry.id, entry.entity, entry.extent);
    return true;
}

void DrawOutline(IDisplay* display, IUxSymbol* symbol, const Box& box, double x, double y) {
    auto line = com::CreateInstance<IUxGePolyline2d>(CLSID_UxGePolyline2d);
    if (!line) return;
    const double corners[][2] = {
        {box.xMin, box.yMin}, {box.xMax, box.yMin}, {box.xMax, box.yMax}, {box.xMin, box.yMax}, {box.xMin, box.yMin}};
    for (const auto& corner : corners) line->Add(x + corner[0], y + corner[1]);
    display->DrawPolyline(line.Get(), symbol, nullptr, 0, 0);
}

}  // namespace

UxView::UxView()
    : sinks_(IID_IUxViewEvent), display_(com::MakeObject<Display>().Get()),
      selection_(com::MakeObject<Selection>().Get()), background_(com::MakeObject<BackGround>()) {}

template <class Call>
void UxView::Fire(Call&& call) {
    com::FireAll<IUxViewEvent>(sinks_, call);
}

HRESULT UxView::Draw(OLE_HANDLE nHdc) {
    return com::GuardCall([&] {
        DrawContents(nHdc, Target::Screen);
        return S_OK;
    });
}

HRESULT UxView::Refresh() {
    return com::GuardCall([&] {
        OLE_HANDLE hdc = 0;
        if (FAILED(display_->GetWndDC(&hdc)) || !hdc) return S_OK;
        DrawContents(hdc, Target::Screen);
        display_->ReleaseWndDC(hdc);
        return S_OK;
    });
}

HRESULT UxView::Print(OLE_HANDLE ndc) {
    return com::GuardCall([&] {
        DrawContents(ndc, Target::Printer);
        return S_OK;
    });
}

void UxView::DrawContents(OLE_HANDLE hdc, Target target) {
    const bool screen = target == Target::Screen;
    OLE_HANDLE window = 0;
    display_->get_hWnd(&window);
    if (screen && !window) return;
    // The context belongs to this paint only: the display gets its own back afterwards.
    OLE_HANDLE previous = 0;
    display_->get_hdc(&previous);
    display_->put_hdc(hdc);
    struct Restore {
        IDisplay* display;
        OLE_HANDLE hdc;
        ~Restore() { display->put_hdc(hdc); }
    } restore{display_.Get(), previous};
    com::ComPtr<IDisplayTransformation> transformation;
    display_->get_DisplayTransform(transformation.Put());
    LONG x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    transformation->GetFrame(&x1, &x2, &y1, &y2);
    OLE_COLOR colour = 0xFFFFFF;
    background_->get_BackGroundColor(&colour);
    if (gdi::DeviceContext* dc = ToDeviceContext(hdc)) {
        dc->FillRect(gdi::RECT{x1, y1, x2, y2}, gdi::CreateSolidBrush(colour));
    }
    if (screen) {
        background_->Draw(display_.Get());
        Fire([&](IUxViewEvent* sink) { return sink->BeforeRefresh(hdc); });
    }
    // A drawing past the bound of copies, counted as the output counts it (over every object's
    // arrays and the job's together), shows each of its arrays by its outline, the selection's
    // too: the output refuses it, and drawing every copy took as long as the counts are large.
    com::ComPtr<IUxMap> map;
    if (application_) application_->GetMap(map.Put());
    const bool pastBound = map && CountDrawingCopies(map.Get()).Past();
    const auto outlines = display_.As<IDisplayArrayOutlines>();
    struct OutlineArrays {
        IDisplayArrayOutlines* outlines;
        ~OutlineArrays() {
            if (outlines) outlines->put_OutlinesArrays(VARIANT_FALSE);
        }
    } outlineArrays{outlines.Get()};
    if (outlines) outlines->put_OutlinesArrays(pastBound ? VARIANT_TRUE : VARIANT_FALSE);
    {
        // The entities' lines are drawn together, band by band of the image, when the last is in.
        gdi::DeviceContext* dc = ToDeviceContext(hdc);
        if (dc) dc->BeginLineBatch();
        struct EndBatch {
            gdi::DeviceContext* dc;
            ~EndBatch() {
                if (dc) dc->EndLineBatch();
            }
        } endBatch{dc};
        DrawEntities(hdc, map.Get(), pastBound);
    }
    if (!screen) return;
    selection_->Refresh(display_.Get());
    com::ComPtr<ICommandManager> commands;
    if (application_) application_->GetCommandManager(commands.Put());
    com::ComPtr<ITool> tool;
    if (commands) commands->get_CurrentTool(tool.Put());
    if (tool) tool->Refresh(hdc);
    Fire([&](IUxViewEvent* sink) { return sink->AfterRefresh(hdc); });
    background_->DrawLaserMarker(display_.Get());
}

void UxView::DrawEntities(OLE_HANDLE hdc, IUxMap* map, bool pastBound) {
    if (!map) return;
    com::ComPtr<ISysObjectTable> system;
    map->get_SystemTable(system.Put());
    LONG count = 0;
    if (system) system->get_Count(&count);
    if (count == 0) return;
    const auto walk = system.As<IUxDrawingOrderWalk>();
    const auto near = system.As<IUxDrawingOrderNear>();
    ArrayGrid grid;
    map->GetArrayOffsetCfg(&grid.rows, &grid.columns, &grid.rowOffset, &grid.columnOffset, &grid.offsetCWRow,
                           &grid.offsetCWCol);
    // A drawing without an extent shows nothing. Only copies of an array need the extent's size,
    // and working it out visits every entity: a single copy asks only whether there is one.
    Box extent;
    if (walk && grid.rows <= 1 && grid.columns <= 1) {
        if (!walk->HasExtent()) return;
    } else {
        com::ComPtr<IUxGeBound2d> mapBound;
        map->GetBound(mapBound.Put());
        if (!SUCCEEDED(ReadBox(mapBound.Get(), &extent))) return;
    }
    VARIANT_BOOL simple = VARIANT_FALSE;
    map->get_IsSimpleDrawArray(&simple);
    com::ComPtr<ISystemEnvironment> environment;
    application_->GetSystemEnvironment(environment.Put());
    com::ComPtr<IUxSymbol> simpleSymbol, arraySymbol;
    if (environment) {
        environment->GetSimpleDrawArraySymbol(simpleSymbol.Put());
        environment->GetArraySymbol(arraySymbol.Put());
    }

    PaintRun run;
    run.display = display_.Get();
    com::ComPtr<IDisplayTransformation> transformation;
    display_->get_DisplayTransform(transformation.Put());
    transformation->GetFittedBounds(&run.fitted.xMin, &run.fitted.xMax, &run.fitted.yMin, &run.fitted.yMax);
    double pointsPerUnit = 0;
    transformation->ToPoints(1.0, &pointsPerUnit);
    run.resolution = pointsPerUnit != 0 ? 1.0 / pointsPerUnit : 0;
    ClipRun(run, ToDeviceContext(hdc), transformation.Get());

    // Sorted once, looked up for every entity of the first copy.
    std::vector<LONG> selected;
    LONG selectedCount = 0;
    selection_->get_Count(&selectedCount);
    for (LONG i = 0; i < selectedCount; ++i) {
        LONG id = -1;
        selection_->GetSelect(i, &id);
        selected.push_back(id);
    }
    std::sort(selected.begin(), selected.end());
    bool content = !selected.empty();

    const double width = extent.xMax - extent.xMin;
    const double height = extent.yMax - extent.yMin;
    // The map's array of a drawing past the bound of copies is drawn as its outline around the
    // first copy, not copy by copy: its counts may be anything a file holds.
    const bool mapArray = grid.rows > 1 || grid.columns > 1;
    const bool outlined = mapArray && pastBound;
    const LONG rows = outlined ? 1 : grid.rows;
    const LONG columns = outlined ? 1 : grid.columns;
    if (outlined) {
        Box whole = extent;
        grid.Widen(whole.xMin, whole.xMax, whole.yMin, whole.yMax);
        DrawOutline(display_.Get(), simpleSymbol.Get(), whole, 0, 0);
    }
    for (LONG i = 0; i < rows; ++i) {
        for (LONG j = 0; j < columns; ++j) {
            const bool first = i == 0 && j == 0;
            const ArrayGrid::Offset offset = grid.CopyOffset(width, height, i, j);
            CopyStyle style;
            style.x = offset.dx;
            style.y = offset.dy;
            style.arraySymbol = first ? nullptr : arraySymbol.Get();
            if (first || !simple) {
                CopyPainter painter(run, style, first ? &selected : nullptr, first && !systemLayersHidden_);
                const bool single = rows <= 1 && columns <= 1;
                if (walk) {
                    if (!single || !run.clipped || !near || !PaintClipped(near.Get(), run, painter))
                        walk->Walk(painter);
                } else {
                    for (LONG index = 0; index < count; ++index) {
                        LONG id = -1;
                        system->GetID(index, &id);
                        com::ComPtr<IUxDbEntity> entity;
                        system->GetObject(id, entity.Put());
                        painter.Visit(id, entity.Get(), nullptr);
                    }
                }
                content = content || painter.SawFeature();
            }
            if (simple && !first && content) DrawOutline(display_.Get(), simpleSymbol.Get(), extent, style.x, style.y);
        }
    }
}

HRESULT UxView::PartRefresh(double XMin, double XMax, double YMin, double YMax) {
    OLE_HANDLE handle = 0;
    display_->get_hWnd(&handle);
    DrawingWindow* window = ToDrawingWindow(handle);
    if (!window) return S_OK;
    com::ComPtr<IDisplayTransformation> transformation;
    display_->get_DisplayTransform(transformation.Put());
    double ax = 0, ay = 0, bx = 0, by = 0;
    transformation->FromMapPoint(XMin, YMin, &ax, &ay);
    transformation->FromMapPoint(XMax, YMax, &bx, &by);
    const auto left = static_cast<int32_t>(std::min(ax, bx) - 8);
    const auto right = static_cast<int32_t>(std::max(ax, bx) + 8);
    const auto top = static_cast<int32_t>(std::min(ay, by) - 8);
    const auto bottom = static_cast<int32_t>(std::max(ay, by) + 8);
    window->InvalidateRect(left, top, right, bottom);
    return S_OK;
}

HRESULT UxView::get_Display(IDisplay** pVal) { return display_.CopyTo(pVal); }
HRESULT UxView::get_Selection(ISelection** pVal) { return selection_.CopyTo(pVal); }
HRESULT UxView::GetBackGround(IBackGround** pVal) { return com::ComPtr<IBackGround>(background_).CopyTo(pVal); }

HRESULT UxView::get_IsDrawSystemLayer(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = systemLayersHidden_ ? 0 : 1;
    return S_OK;
}

HRESULT UxView::put_IsDrawSystemLayer(VARIANT_BOOL newVal) {
    systemLayersHidden_ = newVal == 0;
    return S_OK;
}

HRESULT UxView::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    return com::EnumConnectionPointsIn(this, {&sinks_}, ppEnum);
}

HRESULT UxView::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    return com::FindConnectionPointIn(this, {&sinks_}, riid, ppCP);
}

HRESULT UxView::SetApplication(IZvApplication* application) {
    application_ = application;
    LinkApplication(selection_.Get(), application);
    return S_OK;
}

}  // namespace ux
